/*
 * Puts a two-button question to the user and turns the outcome into a bool. Both public askers go
 * through one private function, which hands ModalQuestions the texts, the captions and a lambda
 * that builds and runs the box. The buttons record the answer in a flag before they close the box,
 * and the lambda reads that flag once exec() has returned. A null answer counts as no.
 */
#include "dialogs/T7NMessageBoxConfirm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "controls/MainGUIHook.h"
#include "controls/SimpleButton.h"
#include "controls/T7NExtensionsWindows.h"
#include "platform/ModalQuestions.h"
#include "texts/Translations.h"

namespace {
// Only an empty caption gets the usual one; nothing is trimmed here, so a caption of blanks is
// kept.
QString orDefault(const QString& caption, const QString& usual) { return caption.isEmpty() ? usual : caption; }
}  // namespace

T7NMessageBoxConfirm::T7NMessageBoxConfirm(const QString& title, const QString& message,
                                           const QString& confirmCaption, const QString& cancelCaption,
                                           bool titleInside)
    : DialogFrame(304, 282) {
  if (titleInside) TheTitle = addTitle(QRect(20, 11, 264, 35), 16);
  SelectedButton = addButton(QRect(152, 242, 152, 40), orDefault(confirmCaption, Translations::kOK()), false);
  SelectedButton->setFontSize(0);  // the button's own 16 points
  // Without a title line the message starts higher and is taller, from 20 to 212 instead of 58 to
  // 232; both end above the buttons at 242.
  theMessage = addMessage(titleInside ? QRect(20, 58, 264, 174) : QRect(20, 20, 264, 192));
  CancelButton = addButton(QRect(0, 242, 152, 40), orDefault(cancelCaption, Translations::kCancel()), true);
  connect(SelectedButton, &SimpleButton::Pressed, this, &T7NMessageBoxConfirm::SelectedButton_Pressed);
  connect(CancelButton, &SimpleButton::Pressed, this, &T7NMessageBoxConfirm::CancelButton_Pressed);
  // The button drawn filled, as the desktop draws its default one; a question that cannot be
  // undone is never answered by a Return typed on.
  setDefaultButton(CancelButton);

  if (TheTitle) TheTitle->setText(title);
  else setWindowTitle(T7NExtensions::WindowTitle(title));
  theMessage->setText(message);
  if (QWidget* mainWindow = MainGUI::current()) T7NExtensions::CenterMeOver(this, mainWindow);
  else placeOnFirstDisplay();
}

bool T7NMessageBoxConfirm::Ask(const QString& title, const QString& message, const QString& confirmCaption,
                               const QString& cancelCaption) {
  return ask(title, message, confirmCaption, cancelCaption, false);
}

bool T7NMessageBoxConfirm::AskTitled(const QString& title, const QString& message, const QString& confirmCaption,
                                     const QString& cancelCaption) {
  return ask(title, message, confirmCaption, cancelCaption, true);
}

bool T7NMessageBoxConfirm::ask(const QString& title, const QString& message, const QString& confirmCaption,
                               const QString& cancelCaption, bool titleInside) {
  // Cancel has to stay first: an answer given as an index goes through toBool() below, where 0 is
  // no and 1 is yes.
  const QStringList choices = {orDefault(cancelCaption, Translations::kCancel()),
                               orDefault(confirmCaption, Translations::kOK())};
  const QVariant answer = ModalQuestions::ask(
      {QStringLiteral("T7NMessageBoxConfirm"), title, message, choices, [&] {
         T7NMessageBoxConfirm box(title, message, confirmCaption, cancelCaption, titleInside);
         box.exec();
         return QVariant(box.confirmed());
       }});
  return !answer.isNull() && answer.toBool();
}

// Placed by the constructor, so the opening only resets the answer.
void T7NMessageBoxConfirm::Opening() { mConfirmed = false; }

void T7NMessageBoxConfirm::placeOnFirstDisplay() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  // first() must not be called on an empty list; with no screen the box stays where it is.
  if (screens.isEmpty()) return;
  T7NExtensions::CenterMeIn(this, screens.first()->availableGeometry());
}

void T7NMessageBoxConfirm::SelectedButton_Pressed() {
  // Set before accept(), which ends exec(), because the flag is read right after that.
  mConfirmed = true;
  accept();
}

void T7NMessageBoxConfirm::CancelButton_Pressed() {
  mConfirmed = false;
  reject();
}
