#pragma once

#include <QString>
#include <QVariant>

#include "dialogs/DialogFrame.h"
#include "platform/ModalQuestions.h"

class QLabel;
class SimpleButton;

// The application's one window for telling the user something: a bold title, a centred message,
// an optional underlined link line and a full-width OK button. It answers nothing.
class T7NMessageBox : public DialogFrame {
  Q_OBJECT
public:
  // Any text may be empty. The link text is shown trimmed; the link address is kept trimmed and,
  // when it is not empty, opened by a click on the link line.
  T7NMessageBox(const QString& title, const QString& message, const QString& linkText, const QString& linkAddress,
                QWidget* parent = nullptr);

  // Shows a message and returns when it is closed: centred over the main window, belonging to
  // the window it opens over (the modal window in front, else the active window, else the main
  // window), which is brought to the front. The window behind T7NApp::T7NMessageBox.
  static void Present(const QString& title, const QString& message, const QString& linkText = {},
                      const QString& linkAddress = {});
  // The presenter of plain messages asked without a window of their own (one choice at most):
  // shows the box and answers 0. Any other question is left unanswered (null, cancelled) and
  // logged, since no window could ask it.
  static QVariant PresentQuestion(const ModalQuestions::Question& question);
  // The platform's plain message box: the text alone, without a title, and OK.
  static void ShowPlain(const QString& text);

  QString theURL;  // trimmed; empty when the box has no link address

  QLabel* TheTitle = nullptr;
  SimpleButton* SimpleButton1 = nullptr;  // OK
  QLabel* theMessage = nullptr;
  QLabel* TheLink = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  static constexpr int kScreenMargin = 80;  // kept free around a grown box: the title bar, the panel

  void fitMessage();
  void SimpleButton1_Pressed();
  bool TheLink_MouseDown();
  void TheLink_MouseUp();
};
