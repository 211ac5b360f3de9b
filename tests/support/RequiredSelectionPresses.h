#pragma once

#include <QAbstractItemView>
#include <QTest>
#include <gtest/gtest.h>

// The presses a user may make to clear a list's selection: below its rows, with and without
// Control, and a Control-press on its selected row. A list that requires a selection keeps the
// one it has through each.
namespace RequiredSelectionPresses {

inline void expectKept(QAbstractItemView& list, const char* name) {
  SCOPED_TRACE(name);
  ASSERT_TRUE(list.model() && list.model()->rowCount() > 0) << "a list with rows";
  if (!list.selectionModel()->hasSelection()) list.setCurrentIndex(list.model()->index(0, 0));
  const QModelIndexList before = list.selectionModel()->selectedRows();
  ASSERT_FALSE(before.isEmpty());
  const QRect last = list.visualRect(list.model()->index(list.model()->rowCount() - 1, 0));
  ASSERT_LT(last.bottom() + 5, list.viewport()->height()) << "room below the rows";
  const QPoint below(last.center().x(), last.bottom() + 5);
  const QPoint onSelected = list.visualRect(before.first()).center();
  const struct {
    const char* press;
    QPoint at;
    Qt::KeyboardModifiers modifiers;
  } presses[] = {{"below", below, {}}, {"Control below", below, Qt::ControlModifier}, {"Control on it", onSelected, Qt::ControlModifier}};
  for (const auto& press : presses) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, press.modifiers, press.at);
    EXPECT_EQ(list.selectionModel()->selectedRows(), before) << press.press;
  }
}

}  // namespace RequiredSelectionPresses
