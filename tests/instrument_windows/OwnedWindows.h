#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "controls/MainGUIHook.h"
#include "controls/SimpleButton.h"
#include "dialogs/T7NMessageBox.h"
#include "platform/ModalQuestions.h"
#include "support/ModalDialogs.h"

// Shows `window` as the main window that the instrument windows open over, at 100, 100 and
// 1200 x 800, and installs it as MainGUI::current().
inline void openStandInMainWindow(QWidget& window) {
  window.setGeometry(100, 100, 1200, 800);
  window.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  MainGUI::setCurrent(&window);
}

// Makes `window` the active window, lets `trigger` bring up a message over it in the program's
// real message box, and reads the box with OK once it is active, as a user would. Answers the
// window the box belonged to.
inline QPointer<QWindow> ownerOfMessageOver(QWidget& window, const std::function<void()>& trigger) {
  ModalQuestions::setAnswerer({});
  ModalQuestions::setPresenter(&T7NMessageBox::PresentQuestion);
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
  QPointer<QWindow> owner;
  answerNextModalOnceActive<T7NMessageBox>(owner, [](T7NMessageBox& box) { box.SimpleButton1->Press(); });
  trigger();
  ModalQuestions::setPresenter({});
  return owner;
}
