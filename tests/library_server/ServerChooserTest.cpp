/*
 * Drives popupServerList menus in real windows and checks which rows they list, what they raise
 * when a bookmark is chosen and when they rebuild. Each test gets its menus from windowWithMenu
 * and picks rows through choose, which opens the popup and clicks as a mouse would. The stored
 * bookmarks and the registry of menus are shared between menus, so a change made through one can
 * show in another.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "controls/SimpleButton.h"
#include "platform/Appearance.h"
#include "platform/ModalQuestions.h"
#include "library_server/ServerBookmarkFixture.h"
#include "library_server/ServerBookmarkRows.h"
#include "library_server/WinServerBookmark.h"
#include "library_server/popupServerList.h"
#include "support/ModalDialogs.h"

// QSignalSpy keeps signal arguments as QVariants, and the bookmark is read back from one with
// value, which needs the type declared. The macro specialises a Qt template and so stands outside
// the unnamed namespace.
Q_DECLARE_METATYPE(std::shared_ptr<ServerBookmark>)

namespace {

class ServerChooserTest : public ServerBookmarkTest {
protected:
  void SetUp() override {
    ServerBookmarkTest::SetUp();
    T7NGUI::loadColors();
    qRegisterMetaType<std::shared_ptr<ServerBookmark>>();
  }

  // A menu on a window of its own, shown as its owner would show it.
  static std::unique_ptr<QWidget> windowWithMenu(popupServerList*& menu) {
    auto window = std::make_unique<QWidget>();
    window->resize(200, 60);
    menu = new popupServerList(window.get());
    menu->setGeometry(20, 20, 112, 20);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }
  static QStringList rows(const popupServerList& menu) {
    QStringList texts;
    for (int row = 0; row < menu.count(); ++row) texts << menu.itemText(row);
    return texts;
  }
  // Opens the menu and clicks the row, as the user chooses it; `beforeClick` runs while the
  // menu is open.
  static void choose(popupServerList& menu, int row, const std::function<void()>& beforeClick = {}) {
    menu.showPopup();
    QAbstractItemView* view = menu.view();
    // The popup is a window of its own: a click sent before it is exposed could miss the row. A
    // failure here leaves only choose, and the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    // The click can open a modal dialog that holds up mouseClick until it closes, so whatever
    // drives that dialog has to be set up beforehand.
    if (beforeClick) beforeClick();
    const QPoint where = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, where);
    QApplication::processEvents();
  }
};

TEST_F(ServerChooserTest, WithoutBookmarksNewOpensTheEditorAndEveryMenuShowsWhatWasSaved) {
  popupServerList* first = nullptr;
  popupServerList* second = nullptr;
  auto one = windowWithMenu(first);
  auto other = windowWithMenu(second);
  EXPECT_EQ(rows(*first), (QStringList{"", "New"}));
  EXPECT_EQ(first->currentIndex(), -1);

  // The real editor, driven as the user would: Add, four cells, Save.
  choose(*first, 1, [] { duringNextModal<WinServerBookmark>([](WinServerBookmark& editor) {
    editor.buttonAdd->Press();
    for (const char* text : {"Press room", "10.0.0.7", "ann", "pw"}) {
      QLineEdit* cell = nullptr;
      // The view makes an editor per cell and may not have deleted the last one yet, so the
      // visible one is looked up again for each text.
      for (QLineEdit* each : editor.bookmarks->viewport()->findChildren<QLineEdit*>())
        if (each->isVisible()) cell = each;
      QTest::keyClicks(cell, text);
      QTest::keyClick(cell, Qt::Key_Tab);
      QApplication::processEvents();
    }
    editor.buttonSave->Press();
  }); });
  EXPECT_EQ(listed(), QStringList{"Press room|10.0.0.7|ann|pw"});
  for (const popupServerList* menu : {first, second}) {
    EXPECT_EQ(rows(*menu), (QStringList{"Press room", "", "Edit"}));
    EXPECT_EQ(menu->currentIndex(), -1);
  }
}

TEST_F(ServerChooserTest, ChoosingABookmarkRaisesItOnceAndShowsNoChoiceAfterwards) {
  add("Press room", "10.0.0.1", "ann", "pw-1");
  add("", "10.0.0.2", "bo", "pw-2");
  popupServerList* menu = nullptr;
  auto window = windowWithMenu(menu);
  EXPECT_EQ(rows(*menu), (QStringList{"Press room", "10.0.0.2", "", "Edit"}));
  QSignalSpy chosen(menu, &popupServerList::ServerSelected);
  // The same row is chosen twice: the index returns to -1 in between, so the second click counts
  // as a choice too, giving 1 signal and then 2.
  for (int time = 0; time < 2; ++time) {
    choose(*menu, 1);
    ASSERT_EQ(chosen.size(), time + 1);
    EXPECT_EQ(chosen.last().at(0).value<std::shared_ptr<ServerBookmark>>(), ServerBookmark::bookmarks()[1]);
    EXPECT_EQ(menu->currentIndex(), -1);
  }
  menu->UpdateList();  // clearing the choice raises nothing
  EXPECT_EQ(chosen.size(), 2);
}

TEST_F(ServerChooserTest, CancellingTheEditorStillRebuildsEveryMenuAndGoneMenusLeaveTheRegistry) {
  popupServerList* first = nullptr;
  auto one = windowWithMenu(first);
  {
    popupServerList* gone = nullptr;
    auto other = windowWithMenu(gone);
    gone->hide();
    gone->show();  // shown again: still one entry
    EXPECT_EQ(popupServerList::Popups().count(gone), 1);
  }
  popupServerList::ClearOut();
  EXPECT_EQ(popupServerList::Popups().size(), 1);

  // A bookmark added behind the menu's back shows once the editor was left, saved or not.
  ModalQuestions::setAnswerer([](const ModalQuestions::Question& question) {
    EXPECT_EQ(question.kind, "WinServerBookmark");
    return QVariant();
  });
  // The click on row 1 relies on the rows from before, an empty one and New; once Late is listed,
  // row 1 is the empty row and Edit is row 2.
  add("Late", "10.0.0.8", "cy", "pw");
  choose(*first, 1);
  EXPECT_EQ(rows(*first), (QStringList{"Late", "", "Edit"}));
}

}  // namespace
