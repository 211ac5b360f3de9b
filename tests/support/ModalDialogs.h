#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QtCore/qtestsupport_core.h>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

// Drives a real modal dialog from inside its modal run: once the run has started, `inside`
// gets the dialog and clicks, types or checks as a user would. A dialog that `inside` leaves
// open (or one of another class) is a failure and is closed, so that no test hangs on it.
template <class Dialog>
void duringNextModal(std::function<void(Dialog&)> inside) {
  QTimer::singleShot(0, [inside] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<Dialog*>(modal);
    if (!dialog) {
      ADD_FAILURE() << "The open modal window is not the dialog expected: "
                    << (modal ? modal->metaObject()->className() : "none");
      if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
      return;
    }
    inside(*dialog);
    if (dialog->isVisible()) {
      ADD_FAILURE() << "The dialog stayed open";
      dialog->reject();
    }
  });
}

// Answers the next modal dialog as a user would: once it is the active window. `owner` is set
// to the window it belongs to (its transient parent) before `answer` closes it.
template <class Dialog>
void answerNextModalOnceActive(QPointer<QWindow>& owner, std::function<void(Dialog&)> answer) {
  duringNextModal<Dialog>([&owner, answer](Dialog& dialog) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
    owner = dialog.windowHandle() ? dialog.windowHandle()->transientParent() : nullptr;
    answer(dialog);
  });
}

// The open (visible) top-level window of that class, or none.
template <class Window>
Window* openWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible()) return window;
  return nullptr;
}

// Records the addresses that would have gone to the system's browser.
class UrlRecorder : public QObject {
  Q_OBJECT
public:
  QStringList opened;
public slots:
  void open(const QUrl& url) { opened << url.toString(QUrl::FullyEncoded); }
};
