/*
 * Checks that messages asked for through T7NApp or ModalQuestions appear in a T7NMessageBox once
 * MessageBoxWindow is installed, and that other questions come back unanswered. A reader is queued
 * before the message is raised, because the call returns only after the box has closed.
 */
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "colour/T7NGUI.h"
#include "controls/MainGUIHook.h"
#include "controls/SimpleButton.h"
#include "dialogs/T7NMessageBox.h"
#include "platform/Appearance.h"
#include "platform/ModalQuestions.h"
#include "qc/MessageBoxWindow.h"
#include "preferences/Preferences.h"
#include "support/ModalDialogs.h"

namespace {

class MessageBoxWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    T7NGUI::loadColors();
    Appearance::setDarkModeOverride(false);
    MessageBoxWindow::install();
  }
  void TearDown() override {
    // The presenter is shared by the whole process, so it is removed lest it answer questions in
    // later tests.
    ModalQuestions::setPresenter({});
  }
  // Reads the shown box and closes it with OK.
  void readNextBox() {
    duringNextModal<T7NMessageBox>([this](T7NMessageBox& box) {
      shown << box.TheTitle->text() << box.theMessage->text() << box.TheLink->text() << box.theURL;
      // Read while the box is open, since its native window may not outlast it.
      owner = box.windowHandle()->transientParent();
      QTest::mouseClick(box.SimpleButton1, Qt::LeftButton);
    });
  }

  QStringList shown;
  // Becomes null if the window is destroyed, so a late comparison never meets a dangling pointer.
  QPointer<QWindow> owner;
};

TEST_F(MessageBoxWindowTest, ApplicationMessagesShowInTheMessageBoxOverTheMainWindow) {
  QWidget mainWindow;
  mainWindow.resize(640, 480);
  MainGUI::setCurrent(&mainWindow);
  readNextBox();
  T7NApp::T7NMessageBox("Sign-in failed", "Check the e-mail address.", "Help", "https://example.test/help");
  EXPECT_EQ(shown, QStringList({"Sign-in failed", "Check the e-mail address.", "Help", "https://example.test/help"}));
  EXPECT_EQ(owner, mainWindow.windowHandle());
  EXPECT_TRUE(mainWindow.isVisible());  // brought forward for the message
}

TEST_F(MessageBoxWindowTest, PlainMessagesOfOtherWindowsShowInTheMessageBox) {
  readNextBox();
  const QVariant answer =
      ModalQuestions::ask({"message", "Calibration", "The instrument is calibrated.", {"OK"}, {}});
  EXPECT_EQ(shown, QStringList({"Calibration", "The instrument is calibrated.", "", ""}));
  // The answer is the index of the chosen button, and OK is the first.
  EXPECT_EQ(answer, QVariant(0));
  EXPECT_EQ(owner, nullptr);
}

// A question of several choices cannot be asked in a box with one button: it is not shown, and
// its asker takes it as cancelled.
TEST_F(MessageBoxWindowTest, QuestionsWithoutAWindowOfTheirOwnAreNotAnsweredForTheUser) {
  // No reader is queued here, as no box is expected to open.
  EXPECT_TRUE(ModalQuestions::ask({"message", "Replace", "Replace the file?", {"Replace", "Cancel"}, {}}).isNull());
  EXPECT_TRUE(ModalQuestions::ask({"open-file", "Import", "", {}, {}}).isNull());
}

}  // namespace
