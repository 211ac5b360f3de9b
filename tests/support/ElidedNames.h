#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QHash>
#include <QStringList>
#include <QToolTip>
#include <functional>
#include <gtest/gtest.h>

#include "support/ReadableTexts.h"

// How a list that cuts long names shows its rows: each name is drawn whole where it fits its row,
// else cut with an ellipsis after a part of its start, followed by an end of the name that holds
// its last word; no two rows of different names read alike; and each row's tooltip is the whole
// name.
namespace ElidedNames {

struct Row {
  QString name;
  bool fits;       // the row has room for the whole name
  int index = -1;  // the list's row; -1: the row's place among those checked
};

// `draw` paints the rows as the list does; by default the list's viewport renders itself (a list
// that lays its rows from kept pictures draws them afresh instead, for their texts to be seen).
inline void expectReadable(QAbstractItemView& view, const QList<Row>& rows,
                           std::function<void(QPaintDevice&)> draw = {}) {
  // Drawn once, from the top: a text drawn again comes from the kept shapes, which the recorder
  // does not see as text. Every row must be on show.
  view.scrollToTop();
  ReadableTexts::TextRecorder recorder(view.viewport()->size());
  if (draw) draw(recorder);
  else view.viewport()->render(&recorder);
  QStringList drawn;
  for (const ReadableTexts::DrawnText& text : recorder.texts()) drawn << text.text;
  QHash<QString, QString> shown;  // text drawn -> the name it stands for
  for (int row = 0; row < rows.size(); ++row) {
    const QString& name = rows[row].name;
    const QModelIndex index = view.model()->index(rows[row].index < 0 ? row : rows[row].index, 0);
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(view.viewport()->rect().contains(view.visualRect(index)))
        << "the row is not on show";
    const QString lastWord = name.section(QLatin1Char(' '), -1);
    QString found = drawn.contains(name) ? name : QString();
    for (const QString& text : drawn) {
      const QString end = text.section(QChar(0x2026), 1);
      if (found.isEmpty() && end.startsWith(QLatin1Char(' ')) && end.endsWith(QLatin1Char(' ') + lastWord) &&
          name.endsWith(end) && name.startsWith(text.section(QChar(0x2026), 0, 0)))
        found = text;
    }
    EXPECT_EQ(found == name, rows[row].fits) << "drawn: " << drawn.join(" | ").toStdString();
    EXPECT_FALSE(found.isEmpty()) << "drawn: " << drawn.join(" | ").toStdString();
    EXPECT_TRUE(!shown.contains(found) || shown.value(found) == name) << found.toStdString();  // apart
    shown.insert(found, name);

    const QRect rect = view.visualRect(index);
    QHelpEvent tip(QEvent::ToolTip, rect.center(), view.viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(view.viewport(), &tip);
    EXPECT_EQ(QToolTip::text(), name);
    QToolTip::hideText();
  }
}

}  // namespace ElidedNames
