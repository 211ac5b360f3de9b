#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include "colour_views/SpotLibraryListBox.h"
#include "library_store/SpotColorLibrary.h"

// A library list driven as a user drives it: its rows read, a row picked, its library renamed
// in place.
namespace LibraryListDriving {

inline QStringList rowTexts(const SpotLibraryListBox& list) {
  QStringList texts;
  for (int row = 0; row < list.count(); ++row) texts << list.item(row)->text();
  return texts;
}

// The row of the file, or -1.
inline int rowOf(const SpotLibraryListBox& list, const QString& file) {
  for (int row = 0; row < list.count(); ++row) {
    if (SpotColorLibrary::SameFile(list.fileAt(row), file)) return row;
  }
  return -1;
}

// The pick a refill makes again a moment later.
inline bool waitForPick(const SpotLibraryListBox& list) {
  return QTest::qWaitFor([&] { return list.selectedRow() >= 0; }, 2000);
}

inline void doublePress(SpotLibraryListBox& list) {
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.currentItem()).center());
}

// The open cell editor, or none (an editor that closed lingers until it is deleted later).
inline QLineEdit* openEditor(const SpotLibraryListBox& list) {
  for (QLineEdit* editor : list.findChildren<QLineEdit*>()) {
    if (editor->isVisible()) return editor;
  }
  return nullptr;
}

// Renames the selected row: a double press on it, the name typed over the old one, Return.
inline void typeName(SpotLibraryListBox& list, const QString& name) {
  doublePress(list);
  QLineEdit* editor = openEditor(list);
  ASSERT_NE(editor, nullptr) << "no edit started";
  editor->selectAll();
  QTest::keyClicks(editor, name);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the edit ends once the key has reached the editor
}

}  // namespace LibraryListDriving
