/*
 * Drives the metadata editor with clicks, key presses and its owner's calls, then checks cell
 * texts, signals, selection, focus and painted pixels. Most tests share one editor shown in SetUp,
 * whose BlockEdit hook returns a flag that a test can flip at any moment. Helpers click a cell,
 * find the open in-place editor among the viewport's line edits, and type into it, so a cell has
 * to be opened by pressCell or AddField before the typing helpers are used. The final test
 * exercises the table alone, with its header shown.
 */
#include <QLineEdit>
#include <QSignalSpy>

#include "colour_views/MetaDataTableCtrl.h"
#include "support/ControlsTestSupport.h"

namespace {

using Pairs = QList<MetadataPair>;

// The metadata editor as its owners place it, with helpers to act on its list as a user would.
class MetadataTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // The hook reads the flag at call time, so a test can block editing halfway through an open
    // edit without installing a new hook.
    editor.BlockEdit = [this] { return blocked; };
    showActive(editor);
  }

  MetadataTable& table() { return *editor.Table; }
  // Item views take mouse input on their viewport, and visualRect is in viewport coordinates, so
  // the click goes there and not to the table widget.
  void pressCell(int row, int column) {
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, table().visualRect(table().model()->index(row, column)).center());
  }
  // The cell whose editor is open, or (-1, -1).
  QPoint openCell() {
    // A closed editor can linger as a hidden child until its deferred deletion runs, so only a
    // visible one counts as open.
    for (QLineEdit* line : table().viewport()->findChildren<QLineEdit*>()) {
      if (line->isVisible()) {
        // The editor carries no row or column here; its centre is mapped back to the cell beneath
        // it. The column goes into x and the row into y, the order cell() uses too.
        const QModelIndex index = table().indexAt(line->geometry().center());
        return {index.column(), index.row()};
      }
    }
    return {-1, -1};
  }
  // Returns null when no cell is open. The pointer is good only until the edit closes, so the
  // helpers below fetch it anew on every call.
  QLineEdit* openEditor() {
    for (QLineEdit* line : table().viewport()->findChildren<QLineEdit*>()) {
      if (line->isVisible()) return line;
    }
    return nullptr;
  }
  void typeIntoOpenCell(const QString& text) {
    QLineEdit* line = openEditor();
    // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
    ASSERT_TRUE(line);
    // Selecting and deleting first matters for empty text: keyClicks sends nothing for "", so
    // without this step the old content would stay.
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
  }
  void keyInOpenCell(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QLineEdit* line = openEditor();
    ASSERT_TRUE(line);
    QTest::keyClick(line, key, modifiers);
    QApplication::processEvents();  // Return commits through a queued call
  }
  // Column 0 in row order, exactly as the cells hold it; blanks around a key are not trimmed.
  QStringList keys() {
    QStringList result;
    for (int row = 0; row < table().rowCount(); ++row) result.append(table().CellTextAt(row, 0));
    return result;
  }

  MetaDataTableCtrl editor;
  bool blocked = false;
};

// QPoint(column, row) reads better in the expectations below.
QPoint cell(int row, int column) { return {column, row}; }

// A lower bound is enough for the signal, since adding the row and selecting it may each report a
// change.
TEST_F(MetadataTest, AddFieldAppendsASelectedRowWithItsKeyOpen) {
  QSignalSpy changed(&editor, &MetaDataTableCtrl::SelectionChanged);
  editor.AddField();
  EXPECT_EQ(keys(), QStringList{"Field"});
  EXPECT_EQ(table().CellTextAt(0, 1), "");
  EXPECT_EQ(editor.SelectedRowCount(), 1);
  EXPECT_EQ(openCell(), cell(0, 0));
  EXPECT_GE(changed.count(), 1);
}

TEST_F(MetadataTest, AddFieldGeneratesAnUnusedKey) {
  struct Case {
    QStringList existing;
    QString added;
  };
  // Existing keys are compared trimmed and without regard to case, and the first free name wins. "
  // FIELD 2 " therefore occupies "Field 2" and the result is "Field 3"; with only "Field 2"
  // present the bare "Field" is free; with "field" and "Field 3" the gap at 2 is filled.
  const Case cases[] = {{{"Field", " FIELD 2 "}, "Field 3"}, {{"Field 2"}, "Field"}, {{"field", "Field 3"}, "Field 2"}};
  for (const Case& c : cases) {
    // setFields replaces the whole list, so keys from one case do not count as taken in the next.
    editor.setFields(c.existing);
    editor.AddField();
    EXPECT_EQ(keys().last(), c.added);
  }
}

TEST_F(MetadataTest, BlockedEditingAddsNothingAndSignalsNothing) {
  blocked = true;
  QSignalSpy changed(&editor, &MetaDataTableCtrl::SelectionChanged);
  editor.AddField();
  EXPECT_EQ(table().rowCount(), 0);
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(MetadataTest, AnEmptiedKeyFallsBackToThePreviousKey) {
  editor.AddField();
  typeIntoOpenCell("Ink");
  keyInOpenCell(Qt::Key_Return);
  EXPECT_EQ(keys(), QStringList{"Ink"});

  // A key of blanks counts as emptied. The fallback is "Ink", the key committed last, and not the
  // generated "Field" from before it.
  pressCell(0, 0);
  typeIntoOpenCell("   ");
  keyInOpenCell(Qt::Key_Return);
  EXPECT_EQ(keys(), QStringList{"Ink"});

  // A loaded row has no previous key: emptied, it stays empty and is left out of the metadata.
  editor.setMetadata({{"Press", "Heidelberg"}});
  pressCell(0, 0);
  typeIntoOpenCell("");
  keyInOpenCell(Qt::Key_Return);
  EXPECT_EQ(keys(), QStringList{""});
  EXPECT_TRUE(editor.getMetadata().isEmpty());
}

TEST_F(MetadataTest, GetMetadataTrimsAndSkipsEmptyKeys) {
  // Keys and values are trimmed, and the pair with the empty key is dropped, while "beta" stays
  // despite its empty value. Keys differing only in case, "beta" and "Beta", both survive, unlike
  // in MergeFields.
  editor.setMetadata({{" alpha ", " 1 "}, {"", "x"}, {"beta", ""}, {"Beta", "2"}});
  EXPECT_EQ(editor.getMetadata(), (Pairs{{"alpha", "1"}, {"beta", ""}, {"Beta", "2"}}));
  editor.setMetadata({});
  EXPECT_TRUE(editor.getMetadata().isEmpty());
}

TEST_F(MetadataTest, TabWalksKeysAndValuesAndNeverLeavesTheList) {
  editor.setMetadata({{"Press", ""}, {"Paper", ""}});
  pressCell(0, 0);
  EXPECT_EQ(openCell(), cell(0, 0));
  keyInOpenCell(Qt::Key_Tab);
  EXPECT_EQ(openCell(), cell(0, 1));
  // No Return follows this text: the next Tab has to commit it, which the last line of the test
  // checks.
  typeIntoOpenCell("XL 106");
  const struct {
    Qt::Key key;
    QPoint expected;
  } walk[] = {{Qt::Key_Tab, cell(1, 0)},     {Qt::Key_Tab, cell(1, 1)},     {Qt::Key_Tab, cell(1, 1)},
              {Qt::Key_Backtab, cell(1, 0)}, {Qt::Key_Backtab, cell(0, 1)}, {Qt::Key_Backtab, cell(0, 0)},
              {Qt::Key_Backtab, cell(0, 0)}};
  // The walk runs to the last value cell and back to the first key. The repeated step at either
  // end must leave the same cell open instead of wrapping round or closing it.
  for (const auto& step : walk) {
    keyInOpenCell(step.key, step.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_EQ(openCell(), step.expected);
    // Had Qt's own focus handling taken the Tab, the focus would sit on a widget outside the
    // table.
    EXPECT_TRUE(table().isAncestorOf(QApplication::focusWidget()));
  }
  EXPECT_EQ(table().CellTextAt(0, 1), "XL 106");
}

TEST_F(MetadataTest, OutsideAnEditTabMovesOnToTheNextControl) {
  QWidget window;
  auto* owned = new MetaDataTableCtrl(&window);
  auto* next = new QLineEdit(&window);
  // At its initial size the editor is 332 pixels wide, so x 340 places the next control beside it
  // without overlap.
  next->move(340, 0);
  owned->setMetadata({{"Press", "XL 106"}, {"Paper", "Gloss"}});
  showActive(window);
  // The table has the focus but no cell is open, so Tab follows the window's focus chain, and
  // passing through selects no row.
  owned->Table->setFocus();
  QTest::keyClick(owned->Table, Qt::Key_Tab);
  EXPECT_TRUE(next->hasFocus());
  EXPECT_EQ(owned->SelectedRowCount(), 0);
}

TEST_F(MetadataTest, DeleteSelectedRemovesSelectedRowsAndAlwaysSignals) {
  editor.setMetadata({{"a", "1"}, {"b", "2"}, {"c", "3"}});
  QSignalSpy changed(&editor, &MetaDataTableCtrl::SelectionChanged);
  // With nothing selected all three rows stay, yet the signal still goes out once.
  editor.DeleteSelected();
  EXPECT_EQ(table().rowCount(), 3);
  EXPECT_EQ(changed.count(), 1);

  pressCell(1, 1);
  // Escape closes the value editor that the press opened but keeps row "b" selected, which is what
  // DeleteSelected acts on.
  keyInOpenCell(Qt::Key_Escape);
  editor.DeleteSelected();
  EXPECT_EQ(keys(), (QStringList{"a", "c"}));
}

// The second AddField moves the selection to its own row instead of extending it, so one row is
// left after the deletion.
TEST_F(MetadataTest, DeleteSelectedRemovesOnlyTheRowSelectedLast) {
  editor.AddField();
  editor.AddField();
  ASSERT_EQ(editor.SelectedRowCount(), 1);
  editor.DeleteSelected();
  EXPECT_EQ(table().rowCount(), 1) << "the first added row is no longer selected";
}

TEST_F(MetadataTest, SetMetadataSignalsOnceAndHonoursBlockEdit) {
  QSignalSpy changed(&editor, &MetaDataTableCtrl::SelectionChanged);
  // Loading an empty list into an empty editor still signals once.
  editor.setMetadata({});
  EXPECT_EQ(changed.count(), 1);

  blocked = true;
  editor.setMetadata({{"Operator", "Ann"}});
  // While blocked, a press neither opens a cell nor selects its row.
  pressCell(0, 1);
  EXPECT_EQ(openCell(), cell(-1, -1));
  EXPECT_EQ(editor.SelectedRowCount(), 0);

  // The loaded cells stay plain once editing is allowed again.
  blocked = false;
  pressCell(0, 1);
  // Whether a cell can be edited was settled when it was loaded under the block. Lifting the block
  // brings back selection but not the editor; a new load would be needed for that.
  EXPECT_EQ(editor.SelectedRowCount(), 1);
  EXPECT_EQ(openCell(), cell(-1, -1));
}

// The block stops the user's edits and AddField, but not the calls by which an owner fills, merges
// or clears the list.
TEST_F(MetadataTest, BlockedEditingStillAllowsTheOwnersOperations) {
  editor.setMetadata({{"Operator", "Ann"}});
  pressCell(0, 1);
  // The row stays selected after Escape, and SetValueAtSelection needs that selection.
  keyInOpenCell(Qt::Key_Escape);
  blocked = true;
  editor.SetValueAtSelection("Bob");
  editor.MergeFields({"Shift"});
  editor.ClearAllValues();
  // ClearAllValues ran last, so "Bob" is gone, while the loaded key and the merged one remain.
  EXPECT_EQ(editor.getMetadata(), (Pairs{{"Operator", ""}, {"Shift", ""}}));
  editor.setFields({"Press"});
  EXPECT_EQ(keys(), QStringList{"Press"});
  editor.RemoveAll();
  EXPECT_EQ(table().rowCount(), 0);
}

TEST_F(MetadataTest, KeysAreSwallowedWhileBlockedDuringAnEdit) {
  editor.setMetadata({{"Operator", "Ann"}});
  pressCell(0, 1);
  // Set after the cell has opened, so this covers keys reaching an editor already in use: the text
  // stays "Ann" and Tab does not move on.
  blocked = true;
  QTest::keyClicks(openEditor(), "xyz");
  keyInOpenCell(Qt::Key_Tab);
  EXPECT_EQ(openEditor()->text(), "Ann");
  EXPECT_EQ(openCell(), cell(0, 1));
}

TEST_F(MetadataTest, SetFieldsKeepsBlanksAndNeedsTheValueColumnFormatToEdit) {
  // The cell keeps the blanks of " Press " and getSelectedKey returns them as well; only
  // getMetadata trims.
  editor.setFields({" Press ", "Paper"});
  EXPECT_EQ(table().CellTextAt(0, 0), " Press ");
  EXPECT_EQ(editor.getMetadata(), (Pairs{{"Press", ""}, {"Paper", ""}}));

  pressCell(1, 1);
  EXPECT_EQ(openCell(), cell(-1, -1));
  EXPECT_EQ(editor.getSelectedKey(), "Paper");

  // The format reaches rows that already exist. It makes the value column editable, while the key
  // column stays plain, as the press on (0, 0) shows.
  editor.setValueColumnFormat(MetadataTable::CellTypes::TextField);
  pressCell(0, 1);
  EXPECT_EQ(openCell(), cell(0, 1));
  EXPECT_EQ(editor.getSelectedKey(), " Press ");
  pressCell(0, 0);
  EXPECT_EQ(openCell(), cell(-1, -1));
}

TEST_F(MetadataTest, PressBelowTheLastRowOpensNothing) {
  editor.setMetadata({{"a", "1"}});
  // With one row in a list about 300 pixels high, y 200 falls on empty viewport where no cell
  // lies.
  QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, QPoint(50, 200));
  EXPECT_EQ(openCell(), cell(-1, -1));
}

TEST_F(MetadataTest, SelectedKeyAndValue) {
  EXPECT_EQ(editor.getSelectedKey(), "");
  editor.setFields({"Substrate"});
  // No row is selected yet, so the value is dropped and the cell stays empty.
  editor.SetValueAtSelection("Gloss");
  EXPECT_EQ(table().CellTextAt(0, 1), "");

  QSignalSpy changed(&editor, &MetaDataTableCtrl::SelectionChanged);
  pressCell(0, 0);
  EXPECT_GE(changed.count(), 1);
  editor.SetValueAtSelection("  Gloss coated ");
  EXPECT_EQ(table().CellTextAt(0, 1), "Gloss coated");
}

TEST_F(MetadataTest, MergeFieldsAddsEachNewKeyOnce) {
  QSignalSpy changed(&editor, &MetaDataTableCtrl::SelectionChanged);
  // Duplicates are also caught within one call: "  ALPHA  " equals "alpha" once trimmed and case
  // is ignored. The first spelling is kept and the empty key is skipped.
  editor.MergeFields({"alpha", "  ALPHA  ", ""});
  EXPECT_EQ(keys(), QStringList{"alpha"});
  editor.SetValueAtSelection("kept");  // no selection: nothing
  pressCell(0, 0);
  editor.SetValueAtSelection("kept");
  // "Alpha" is already there, so its row and value are left alone; " beta " is new and goes in
  // with its blanks.
  editor.MergeFields({"Alpha", " beta "});
  EXPECT_EQ(keys(), (QStringList{"alpha", " beta "}));
  EXPECT_EQ(table().CellTextAt(0, 1), "kept");
  editor.MergeFields({});
  EXPECT_EQ(table().rowCount(), 2);
}

// No BlockEdit hook is set on this editor, and that must mean editing is allowed: one loaded row
// and one added make two.
TEST_F(MetadataTest, UnhandledBlockEditLeavesTheEditorEditable) {
  MetaDataTableCtrl plain;
  plain.setMetadata({{"Operator", "Ann"}});
  plain.AddField();
  EXPECT_EQ(plain.Table->rowCount(), 2);
}

TEST_F(MetadataTest, ResizingKeepsTheListsMargins) {
  // The list leaves 1 pixel at either side, 30 above for the header band and 10 below: at 500 by
  // 400 that gives 500 - 2 = 498 and 400 - 40 = 360.
  EXPECT_EQ(table().geometry(), QRect(1, 30, 330, 298));
  editor.resize(500, 400);
  EXPECT_EQ(table().geometry(), QRect(1, 30, 498, 360));
}

TEST_F(MetadataTest, DrawsHeaderBandCaptionsAndFrame) {
  editor.setMetadata({{"Operator", "Ann"}});
  for (bool dark : {false, true}) {
    Appearance::setDarkModeOverride(dark);
    const QColor white = dark ? rgb(1, 1, 1) : rgb(254, 254, 254);
    const QColor black = dark ? rgb(255, 255, 255) : rgb(1, 1, 1);
    const QColor background = dark ? rgb(47, 47, 47) : rgb(242, 242, 242);
    const QImage image = editor.grab().toImage();
    EXPECT_RGB(pixelAt(image, 0, 100), rgb(124, 124, 124));           // frame
    EXPECT_RGB(pixelAt(image, 331, 100), rgb(124, 124, 124));
    EXPECT_RGB(pixelAt(image, 100, 3), white);                         // header band
    // The list ends at y 30 + 298 = 328, so y 332 lies in the band beneath it.
    EXPECT_RGB(pixelAt(image, 100, 332), background);                  // bottom band
    EXPECT_RGB(pixelAt(image, 100, 200), background);                  // list background
    // The search areas start inside the frame and end before the other caption, so each finds the
    // text of one column only.
    const QRect field = extentOfColour(image, QRect(2, 2, 160, 27), black);
    const QRect value = extentOfColour(image, QRect(166, 2, 160, 27), black);
    ASSERT_FALSE(field.isNull());
    ASSERT_FALSE(value.isNull());
    EXPECT_NEAR(field.left(), 6, 2);
    // The second caption has the same indent of 6, counted from the middle of the 330 pixel list,
    // 165.
    EXPECT_NEAR(value.left(), 6 + 165, 2);
    EXPECT_NEAR(field.center().y(), 15, 3);
  }
}

class MetadataTableTest : public ControlsTest {};

TEST_F(MetadataTableTest, HeaderWhenShownHasCenteredCaptionsAndRoundedOuterCorners) {
  MetadataTable table;
  table.setColumnCount(2);
  table.setHorizontalHeaderLabels({"Field", "Value"});
  // Stretching gives both columns half the width, which the caption and divider positions below
  // rely on.
  table.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table.resize(300, 200);
  showAndWait(table);
  const QImage header = table.horizontalHeader()->grab().toImage();
  EXPECT_EQ(header.height(), 28);
  const int half = header.width() / 2;
  const QRect left = extentOfColour(header, QRect(0, 0, half, 28), rgb(1, 1, 1));
  const QRect right = extentOfColour(header, QRect(half, 0, half, 28), rgb(1, 1, 1));
  EXPECT_NEAR(left.center().x(), half / 2, 3);
  EXPECT_NEAR(right.center().x(), half + half / 2, 3);
  // The rounding cuts off the outermost pixel, so it must not have the header's white.
  EXPECT_NE(pixelAt(header, 0, 0), rgb(254, 254, 254));
  EXPECT_FALSE(extentOfColour(header, QRect(half - 1, 8, 2, 8), rgb(220, 220, 220), 20).isNull());
  // Row 27 is the last of the 28, where the header's lower border runs.
  EXPECT_RGB(pixelAt(header, 10, 27), rgb(220, 220, 220));
}

}  // namespace
