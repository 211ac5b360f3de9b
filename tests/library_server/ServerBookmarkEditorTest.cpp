/*
 * Drives the bookmark editor window with simulated key presses, mouse and drag events, then checks
 * its rows, the shared bookmark list, the bookmark file and the credential store. A test fills the
 * shared list first and then calls open(), so the window starts from those bookmarks. What is
 * edited in the window stays there until Save; Cancel and Escape leave the shared list as it was.
 * Tests that compare the file before and after call Sync() first, since add() touches nothing but
 * the list in memory. The screenshot tests at the end use another fixture and fill the shared list
 * directly.
 */
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "controls/SimpleButton.h"
#include "platform/Appearance.h"
#include "platform/ModalQuestions.h"
#include "analytics/GA4Client.h"
#include "library_server/ServerBookmarkFixture.h"
#include "library_server/ServerBookmarkRows.h"
#include "library_server/WinServerBookmark.h"
#include "support/ReadableTexts.h"
#include "support/ScreenshotsFixture.h"
#include "texts/Translations.h"

namespace {

// The editor over a bookmark file of the test's own, its messages recorded.
class BookmarkEditorTest : public ServerBookmarkTest {
protected:
  // The answerer takes each message in place of a dialog and returns at once, so a refused save
  // ends up in `messages`. The appearance is fixed to light.
  void SetUp() override {
    ServerBookmarkTest::SetUp();
    T7NGUI::loadColors();
    Appearance::setDarkModeOverride(false);
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      messages << question.text;
      return QVariant(0);
    });
  }

  // The check here is an EXPECT because the ASSERT macros need a function that returns void.
  std::unique_ptr<WinServerBookmark> open() {
    auto window = std::make_unique<WinServerBookmark>();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }
  // Gives the cells' stored text in row order, so a password comes back as "pw-1" and not as the
  // stars the list draws.
  static QList<QStringList> rows(const WinServerBookmark& window) {
    QList<QStringList> all;
    for (int row = 0; row < window.bookmarks->rowCount(); ++row) all << window.bookmarks->rowCells(row);
    return all;
  }
  // The cell editor open in the list, and the cell it edits.
  static QLineEdit* cellEditor(const WinServerBookmark& window) {
    // Pending events run first, so that an edit just ended or moved by a key has settled before
    // the search.
    QApplication::processEvents();
    // A closed editor can remain a child of the viewport, hidden, until Qt deletes it; the
    // visibility check passes over it.
    for (QLineEdit* editor : window.bookmarks->viewport()->findChildren<QLineEdit*>())
      if (editor->isVisible()) return editor;
    return nullptr;
  }
  // The column is x and the row is y: QPoint(2, 1) is the third cell of the second row. Without an
  // open editor the result is (-1, -1), which matches no cell.
  static QPoint editedCell(const WinServerBookmark& window) {
    const QLineEdit* editor = cellEditor(window);
    if (!editor) return {-1, -1};
    // The editor is a child of the viewport, so its geometry is already in the coordinates
    // indexAt() expects.
    const QModelIndex index = window.bookmarks->indexAt(editor->geometry().center());
    return {index.column(), index.row()};
  }
  // The point is in viewport coordinates, so mouse events that use it must go to the viewport and
  // not to the list itself. The row comes first here, the reverse of editedCell().
  static QPoint cellCentre(const WinServerBookmark& window, int row, int column) {
    return window.bookmarks->visualRect(window.bookmarks->model()->index(row, column)).center();
  }
  static void addThree() {
    add("Press room", "10.0.0.1", "ann", "pw-1");
    add("Lab", "10.0.0.2", "bo", "pw-2");
    add("", "10.0.0.3", "cy", "pw-3");
  }

  QStringList messages;
};

TEST_F(BookmarkEditorTest, OpensWithTheSharedListsRowsAndReportsTheScreen) {
  // Analytics is started before the window opens, so that the screen it reports is among the
  // recorded events.
  GA4::Init("Vexo Orvel 2", "G-1", "secret");
  addThree();
  auto window = open();
  EXPECT_EQ(window->windowTitle(), "Server bookmarks");
  EXPECT_EQ(rows(*window), (QList<QStringList>{{"Press room", "10.0.0.1", "ann", "pw-1"},
                                               {"Lab", "10.0.0.2", "bo", "pw-2"},
                                               {"", "10.0.0.3", "cy", "pw-3"}}));
  EXPECT_FALSE(window->buttonDelete->isEnabled());
  ASSERT_FALSE(GA4::recordedEvents().isEmpty());
  EXPECT_EQ(GA4::recordedEvents().last().parameters.first().second.toString(), "server_bookmarks");

  // Resizing keeps the buttons at their edges and stretches the list.
  window->resize(800, 500);
  QApplication::processEvents();
  // The buttons keep 20 pixels from the right and bottom edges: 800 - 150 - 20 = 630 and 500 - 40
  // - 20 = 440.
  EXPECT_EQ(window->buttonSave->geometry(), QRect(630, 440, 150, 40));
  // The list spans the width less 20 pixels on both sides, 800 - 40 = 760, and ends at 72 + 356 =
  // 428, 12 pixels above the buttons.
  EXPECT_EQ(window->bookmarks->geometry(), QRect(20, 72, 760, 356));
}

// Two servers of one domain differ in the middle of their addresses; cut to the column, each
// still draws what tells it apart, at the editor's first size and at a wider one.
TEST_F(BookmarkEditorTest, AddressesCutToTheirColumnStillDifferWhereTheServersDo) {
  add("North", "pressroom-a.north.example.com:8443", "ann", "pw-1");
  add("South", "pressroom-a.south.example.com:8443", "ann", "pw-1");
  auto window = open();
  window->bookmarks->setCurrentItem(nullptr);  // neither row drawn as the current one
  // A highlight on one row would make the two pictures differ even if their texts were cut to the
  // same letters.
  window->bookmarks->clearSelection();
  for (const QSize size : {QSize(600, 400), QSize(760, 400)}) {
    window->resize(size);
    QApplication::processEvents();
    const QImage drawn = window->bookmarks->viewport()->grab().toImage();
    const QRect north = window->bookmarks->visualRect(window->bookmarks->model()->index(0, 1));
    const QRect south = window->bookmarks->visualRect(window->bookmarks->model()->index(1, 1));
    // Pictures of different sizes compare as unequal, which would let the comparison below pass
    // without looking at the text.
    ASSERT_EQ(north.size(), south.size());
    const qreal ratio = drawn.devicePixelRatio();
    // Cell rectangles are in logical pixels and the grabbed image in device pixels: at a ratio of
    // 2, a cell at (100, 20) is cut out at (200, 40).
    const auto cell = [&](const QRect& rect) {
      return drawn.copy(QRect((rect.topLeft() * ratio), rect.size() * ratio)).convertToFormat(QImage::Format_RGB32);
    };
    // A cut that kept just the start, "pressroom-a." in both rows, would fail here.
    EXPECT_NE(cell(north), cell(south)) << size.width();
  }
}

TEST_F(BookmarkEditorTest, AddOpensTheNicknameAndTabWrapsWithinTheRow) {
  auto window = open();
  window->buttonAdd->Press();
  ASSERT_EQ(window->bookmarks->rowCount(), 1);
  EXPECT_EQ(editedCell(*window), QPoint(0, 0));
  QTest::keyClicks(cellEditor(*window), "Press room");
  // The editor is looked up again for each key, because Tab closes one cell's editor and opens
  // another's. From column 3 the edit returns to column 0 of the same row.
  for (const int expected : {1, 2, 3, 0}) {
    QTest::keyClick(cellEditor(*window), Qt::Key_Tab);
    EXPECT_EQ(editedCell(*window), QPoint(expected, 0));
  }
  // Backwards it wraps the other way, from column 0 to column 3.
  QTest::keyClick(cellEditor(*window), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(editedCell(*window), QPoint(3, 0));
  QTest::keyClick(cellEditor(*window), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(editedCell(*window), QPoint(2, 0));
  EXPECT_EQ(window->bookmarks->rowCells(0)[0], "Press room");
}

TEST_F(BookmarkEditorTest, SpacesAreTypedOnlyIntoTheNicknameAndThePasswordIsNeverShown) {
  auto window = open();
  window->buttonAdd->Press();
  const char* typed[] = {"My server", "10.0.0. 1", "an n", "pass word"};
  for (int column = 0; column < 4; ++column) {
    QLineEdit* editor = cellEditor(*window);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->echoMode(), column == 3 ? QLineEdit::Password : QLineEdit::Normal);
    QTest::keyClicks(editor, typed[column]);
    QTest::keyClick(editor, Qt::Key_Tab);
  }
  EXPECT_EQ(window->bookmarks->rowCells(0), (QStringList{"My server", "10.0.0.1", "ann", "password"}));

  // An open editor would be drawn over its cell, so the edit ends before the window is rendered.
  window->bookmarks->finishEditing();
  window->bookmarks->clearSelection();
  ReadableTexts::TextRecorder recorder(window->size());
  window->render(&recorder);
  QStringList drawn;
  for (const auto& text : recorder.texts()) drawn << text.text;
  EXPECT_TRUE(drawn.contains("********")) << drawn.join(", ").toStdString();
  // The search covers all drawn texts and minds case, so a label reading "Password" would not
  // count as the typed word.
  EXPECT_FALSE(drawn.join(' ').contains("password"));
}

TEST_F(BookmarkEditorTest, APressOpensItsCellAndBlankRowsGoWhenTheSelectionMoves) {
  addThree();
  auto window = open();
  // The press alone must open the cell; the release follows after the check.
  QTest::mousePress(window->bookmarks->viewport(), Qt::LeftButton, {}, cellCentre(*window, 1, 2));
  EXPECT_EQ(editedCell(*window), QPoint(2, 1));
  QTest::mouseRelease(window->bookmarks->viewport(), Qt::LeftButton, {}, cellCentre(*window, 1, 2));

  window->buttonAdd->Press();
  ASSERT_EQ(window->bookmarks->rowCount(), 4);  // the new row is the one selected: it stays
  // Spaces alone count as blank, so the row is dropped once the selection leaves it for row 0.
  QTest::keyClicks(cellEditor(*window), "   ");
  window->bookmarks->finishEditing();
  window->bookmarks->selectOnly(0);
  EXPECT_EQ(window->bookmarks->rowCount(), 3);
  EXPECT_TRUE(window->buttonDelete->isEnabled());
}

TEST_F(BookmarkEditorTest, DeleteRemovesEverySelectedRow) {
  addThree();
  add("Fourth", "10.0.0.4", "di", "pw-4");
  auto window = open();
  // Rows 0, 1 and 3 are not adjacent, and row numbers shift as rows go: with row 0 removed, the
  // old row 3 is row 2. Only the third bookmark may remain.
  for (const int row : {0, 1, 3}) window->bookmarks->topLevelItem(row)->setSelected(true);
  window->buttonDelete->Press();
  EXPECT_EQ(rows(*window), (QList<QStringList>{{"", "10.0.0.3", "cy", "pw-3"}}));
  EXPECT_FALSE(window->buttonDelete->isEnabled());
}

TEST_F(BookmarkEditorTest, SaveRefusesARowWithoutPasswordAndSelectsIt) {
  addThree();
  // The file must exist before the refused save, so that the comparison at the end can show it
  // unchanged.
  ServerBookmark::Sync();
  const QByteArray before = rawBookmarkFile();
  auto window = open();
  window->buttonAdd->Press();
  QTest::keyClicks(cellEditor(*window), "Half");
  QTest::keyClick(cellEditor(*window), Qt::Key_Tab);
  QTest::keyClicks(cellEditor(*window), "10.0.0.9");
  // Save is pressed while the address is still being edited, with user name and password empty.
  window->buttonSave->Press();
  EXPECT_EQ(messages, QStringList{Translations::kBookmarkConstructionMessage()});
  EXPECT_TRUE(window->isVisible());
  // Row 3 is the incomplete one, after the three bookmarks that were there at opening.
  EXPECT_EQ(window->bookmarks->selectedRowNumbers(), QList<int>{3});
  EXPECT_EQ(ServerBookmark::bookmarks().size(), 3);
  EXPECT_EQ(rawBookmarkFile(), before);
}

TEST_F(BookmarkEditorTest, SaveStoresTheRowsAsTypedInTheirDraggedOrderAndForgetsDroppedPasswords) {
  addThree();
  ServerBookmark::Sync();
  auto window = open();
  // "Lab" loses its row, and the first row is dragged below the last.
  window->bookmarks->selectOnly(1);
  window->buttonDelete->Press();
  // The events below only borrow the dragged data, so it is held here until the drop has been
  // handled. With "Lab" gone, item 0 is "Press room" and item 1 is the bookmark without a
  // nickname.
  std::unique_ptr<QMimeData> dragged(window->bookmarks->mimeData({window->bookmarks->topLevelItem(0)}));
  const QRect last = window->bookmarks->visualItemRect(window->bookmarks->topLevelItem(1));
  // Two pixels above the row's lower edge, near enough to it for the drop to land after the row
  // and not on it.
  const QPointF below(last.center().x(), last.bottom() - 2);
  // Enter, move and drop go to the viewport in the order of a real drag.
  QDragEnterEvent enter(below.toPoint(), Qt::MoveAction, dragged.get(), Qt::LeftButton, {});
  QApplication::sendEvent(window->bookmarks->viewport(), &enter);
  QDragMoveEvent move(below.toPoint(), Qt::MoveAction, dragged.get(), Qt::LeftButton, {});
  QApplication::sendEvent(window->bookmarks->viewport(), &move);
  QDropEvent drop(below, Qt::MoveAction, dragged.get(), Qt::LeftButton, {});
  QApplication::sendEvent(window->bookmarks->viewport(), &drop);
  ASSERT_EQ(rows(*window).size(), 2);
  EXPECT_EQ(rows(*window)[1][0], "Press room");

  window->bookmarks->addRow({"  Spaced  ", "10.0.0.5", "ed", "pw-5"});
  window->buttonSave->Press();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(listed(), (QStringList{"|10.0.0.3|cy|pw-3", "Press room|10.0.0.1|ann|pw-1", "  Spaced  |10.0.0.5|ed|pw-5"}));
  // The store key comes from address and user name, so a bookmark without nickname or password is
  // enough to look it up.
  EXPECT_EQ(mStore->read(ServerBookmark("", "10.0.0.2", "bo", "").CredentialKey()), std::nullopt);
  EXPECT_EQ(mStore->read(ServerBookmark("", "10.0.0.5", "ed", "").CredentialKey()), QString("pw-5"));
  // Loading again shows that the dragged order reached the file and not just the list in memory.
  ServerBookmark::Load();
  EXPECT_EQ(listed().first(), "|10.0.0.3|cy|pw-3");
}

TEST_F(BookmarkEditorTest, SavingNoRowsDeletesTheFileAndCancelKeepsEverything) {
  addThree();
  ServerBookmark::Sync();
  const QByteArray before = rawBookmarkFile();
  {
    // The block destroys this window before the second one opens on the same shared list.
    auto window = open();
    window->bookmarks->selectAll();
    window->buttonDelete->Press();
    window->buttonCancel->Press();
    EXPECT_FALSE(window->isVisible());
  }
  EXPECT_EQ(ServerBookmark::bookmarks().size(), 3);
  EXPECT_EQ(rawBookmarkFile(), before);

  auto window = open();
  window->bookmarks->selectAll();
  window->buttonDelete->Press();
  window->buttonSave->Press();
  // With no rows left, Save removes the file itself and also the passwords of the dropped
  // bookmarks.
  EXPECT_TRUE(ServerBookmark::bookmarks().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(bookmarkFile()));
  EXPECT_EQ(mStore->read(ServerBookmark("", "10.0.0.1", "ann", "").CredentialKey()), std::nullopt);
}

// Return in a cell ends its edit and leaves the window open; Return in the list then saves, and
// Escape leaves as Cancel does.
TEST_F(BookmarkEditorTest, ReturnEndsTheEditThenSavesAndEscapeForgets) {
  auto window = open();
  window->buttonAdd->Press();
  QLineEdit* editor = cellEditor(*window);
  ASSERT_TRUE(editor);
  QTest::keyClicks(editor, "Press room");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(cellEditor(*window), nullptr);
  EXPECT_TRUE(window->isVisible());
  window->bookmarks->addRow({"Lab", "10.0.0.2", "bo", "pw-2"});
  // takeTopLevelItem() hands the item to the caller, who must delete it. The row has a nickname
  // and nothing else, and an incomplete row would make the save refuse.
  delete window->bookmarks->takeTopLevelItem(0);
  QTest::keyClick(window->bookmarks, Qt::Key_Return);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(listed(), QStringList{"Lab|10.0.0.2|bo|pw-2"});

  // The new window is opened before the assignment destroys the old, already hidden one.
  window = open();
  window->bookmarks->selectAll();
  window->buttonDelete->Press();
  QTest::keyClick(window->bookmarks, Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  // The deleted row was never saved, so the shared list still holds its one bookmark.
  EXPECT_EQ(ServerBookmark::bookmarks().size(), 1);
}

using BookmarkEditorScreenshots = ScreenshotsFixture;

TEST_P(BookmarkEditorScreenshots, EditorWithRowsAndOneSelected) {
  ServerBookmark::bookmarks().append(std::make_shared<ServerBookmark>("Press room", "10.0.0.1", "ann", "pw-1"));
  ServerBookmark::bookmarks().append(
      std::make_shared<ServerBookmark>("", "https://colours.example.com:8443", "bo", "a longer password"));
  WinServerBookmark window;
  window.bookmarks->selectOnly(1);
  save(window, "server-bookmark-editor");
}

// The same two addresses as in the pixel comparison above, here as a picture to look at.
TEST_P(BookmarkEditorScreenshots, TwoServersOfOneDomain) {
  ServerBookmark::bookmarks().append(
      std::make_shared<ServerBookmark>("North", "pressroom-a.north.example.com:8443", "ann", "pw-1"));
  ServerBookmark::bookmarks().append(
      std::make_shared<ServerBookmark>("South", "pressroom-a.south.example.com:8443", "ann", "pw-1"));
  WinServerBookmark window;
  save(window, "server-bookmark-editor-one-domain");
}

// Bool() runs each screenshot test twice, once per appearance, and appearanceName supplies the
// ending of the test's name.
INSTANTIATE_TEST_SUITE_P(Appearances, BookmarkEditorScreenshots, ::testing::Bool(), appearanceName);

}  // namespace
