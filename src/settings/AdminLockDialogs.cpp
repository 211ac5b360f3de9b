/*
 * Builds the two password windows from shared helpers and runs them as modal questions. Challenge
 * and ChangePassword hand ask a callback that creates the window, executes it and returns the
 * typed text, or a null value on cancel; ask turns that into a true or false answer and fills the
 * caller's string. On confirmation a window moves its text into mConfirmed and clears its fields
 * before it accepts, and the callback picks the text up from there. Whether the password is the
 * right one is left to the caller.
 */
#include "settings/AdminLockDialogs.h"

#include <QScreen>
#include <QVariant>
#include <functional>

#include "controls/LockingLayout.h"
#include "controls/OrvelTextField.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "platform/Fonts.h"
#include "platform/GA4.h"
#include "platform/ModalQuestions.h"
#include "settings/AdminLock.h"
#include "texts/Translations.h"

namespace {

constexpr int kShortestPassword = 5;
// 20 points of margin on both sides of the 370 wide texts and fields. The buttons fill the same
// span: 20 to 195 and 215 to 390.
constexpr int kWidth = 410;

void prepareWindow(QDialog& window, int height) {
  window.setWindowTitle(AdminLock::kAdminLock());
  window.setModal(true);
  window.resize(kWidth, height);
  QPalette colours = window.palette();
  colours.setColor(QPalette::Window, T7NGUI::themeColor(T7NGUI::SmartWhite()));
  window.setPalette(colours);
  window.setAutoFillBackground(true);
}

ThemeLabel* explanation(QDialog& window, const QString& text, int height) {
  auto* label = new ThemeLabel(&window, text, Fonts::font(QStringLiteral("Arial"), 16), Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  label->setGeometry(20, 20, 370, height);
  LockingLayout::lock(label, LockingLayout::LockLeft | LockingLayout::LockTop);
  return label;
}

OrvelTextField* passwordField(QDialog& window, int top, const QString& hint) {
  auto* field = new OrvelTextField(&window);
  field->setGeometry(20, top, 370, 30);
  field->setHintText(hint);
  field->setFont(QStringLiteral("Arial Bold"), 18);
  field->SetAlignment(OrvelTextField::Center);
  field->SetPassword(true);
  LockingLayout::lock(field, LockingLayout::LockLeft | LockingLayout::LockBottom);
  return field;
}

// `reversed` sets the confirming button apart: the windows pass true for OK and false for Cancel.
SimpleButton* button(QDialog& window, int left, int top, const QString& caption, bool reversed) {
  auto* button = new SimpleButton(&window);
  button->setGeometry(left, top, 175, 40);
  button->setCaption(caption);
  button->setBold(true);
  button->hasOutline = true;
  button->setSquare(true);
  button->isReversed = reversed;
  button->setFocusPolicy(Qt::NoFocus);  // typing always goes to the password field
  LockingLayout::lock(button, LockingLayout::LockLeft | LockingLayout::LockBottom);
  return button;
}

void centreOnScreen(QDialog& window) {
  if (window.parentWidget()) return;  // a window with an opener stays over it
  // Subtracting the window's own centre turns the screen's centre into a top left corner: with
  // 1920 by 1040 available at the origin, a 410 by 208 window goes to 959 - 204 = 755 and 519 -
  // 103 = 416.
  if (const QScreen* screen = window.screen())
    window.move(screen->availableGeometry().center() - window.rect().center());
}

// Asks through the answerer: the text confirmed, or false when cancelled.
bool ask(const QString& kind, QString& password, const std::function<QVariant()>& window) {
  QVariant answer = ModalQuestions::ask(
      {kind, AdminLock::kAdminLock(), QString(), {Translations::kCancel(), Translations::kOK()}, window});
  // A null answer is a cancel, and so is one that holds no text. `password` has not been touched
  // at this point, which Challenge relies on to leave its argument alone.
  if (answer.isNull() || answer.typeId() != QMetaType::QString) return false;
  QString typed = answer.toString();
  answer.clear();
  password = typed;
  forgetPassword(typed);
  return true;
}

}  // namespace

void forgetPassword(QString& password) {
  // Detach first, so that a copy still shared with another string is left alone.
  password.detach();
  // Before clear(), because fill keeps the length and overwrites each character, while a cleared
  // string has nothing left to overwrite.
  password.fill(QChar(u'\0'));
  password.clear();
}

// --- The password prompt ------------------------------------------------------------------------

WinAdminLockChallenge::WinAdminLockChallenge(QWidget* parent) : QDialog(parent) {
  prepareWindow(*this, 208);
  // The text ends at 20 + 76 = 96, just above the field at 97; a longer text needs a taller window
  // and lower controls.
  Label1 = explanation(*this, AdminLock::kAdminPasswordChallengeText(), 76);
  TextPassCode = passwordField(*this, 97, AdminLock::kAdminPassword());
  ButtonCancel = button(*this, 20, 148, Translations::kCancel(), false);
  buttonOK = button(*this, 215, 148, Translations::kOK(), true);
  buttonOK->setEnabled(false);

  // Shared by the button and the Return key. Return calls doComplete directly and not through the
  // button, so disabling OK alone would let a blank entry through.
  const auto filled = [this] { return !TextPassCode->getText().trimmed().isEmpty(); };
  connect(TextPassCode, &OrvelTextField::TextChanged, this, [this, filled] { buttonOK->setEnabled(filled()); });
  connect(TextPassCode, &OrvelTextField::enterPressed, this, [this, filled] {
    if (filled()) doComplete();
  });
  connect(buttonOK, &SimpleButton::Pressed, this, &WinAdminLockChallenge::doComplete);
  connect(ButtonCancel, &SimpleButton::Pressed, this, &QDialog::reject);
  TextPassCode->setFocus();
}

void WinAdminLockChallenge::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  centreOnScreen(*this);
  GA4::ScreenChanged(QStringLiteral("Admin lock"), QStringLiteral("WinAdminLockChallenge"), this, {});
}

void WinAdminLockChallenge::doComplete() {
  // Read before the field is cleared, and not trimmed; AdminLock trims when it compares.
  mConfirmed = TextPassCode->getText();
  TextPassCode->theText->clear();
  accept();
}

bool WinAdminLockChallenge::Challenge(QString& password, QWidget* parent) {
  return ask(QStringLiteral("WinAdminLockChallenge"), password, [parent]() -> QVariant {
    WinAdminLockChallenge window(parent);
    if (window.exec() != Accepted) return QVariant();
    // The variant keeps the text when mConfirmed is wiped on the next line, because forgetPassword
    // detaches from shared data first.
    QVariant typed(window.mConfirmed);
    forgetPassword(window.mConfirmed);
    return typed;
  });
}

// --- The set-password dialog --------------------------------------------------------------------

WinSetPassword::WinSetPassword(QWidget* parent) : QDialog(parent) {
  prepareWindow(*this, 388);
  Label1 = explanation(*this, AdminLock::kAdminLockSetPassword(), 131);
  TextPassword = passwordField(*this, 221, AdminLock::kAdminPassword());
  TextConfirmPassword = passwordField(*this, 263, AdminLock::kAdminConfirmPassword());
  textDontMatch = new ThemeLabel(this, AdminLock::kAdminPasswordsDontMatch(), Fonts::font(QStringLiteral("Arial"), 14),
                                 Qt::AlignHCenter | Qt::AlignVCenter);
  // Fits between the second field, which ends at 263 + 30 = 293, and the buttons at 328.
  textDontMatch->setGeometry(20, 296, 370, 20);
  LockingLayout::lock(textDontMatch, LockingLayout::LockLeft | LockingLayout::LockTop | LockingLayout::LockRight);
  textDontMatch->hide();
  ButtonCancel = button(*this, 20, 328, Translations::kCancel(), false);
  buttonOK = button(*this, 215, 328, Translations::kOK(), true);
  buttonOK->setEnabled(false);

  // Connected once textDontMatch and buttonOK exist, since doCheckContinue uses both without
  // testing them.
  connect(TextPassword, &OrvelTextField::TextChanged, this, &WinSetPassword::doCheckContinue);
  connect(TextConfirmPassword, &OrvelTextField::TextChanged, this, &WinSetPassword::doCheckContinue);
  connect(buttonOK, &SimpleButton::Pressed, this, [this] {
    // Either field would do as far as AdminLock is concerned, as the two may differ only in letter
    // case and outer blanks; the first one's case is kept.
    mConfirmed = TextPassword->getText().trimmed();
    TextPassword->theText->clear();
    TextConfirmPassword->theText->clear();
    accept();
  });
  connect(ButtonCancel, &SimpleButton::Pressed, this, &QDialog::reject);
  // Return in either field sets the password once OK may: both typed alike.
  for (OrvelTextField* field : {TextPassword, TextConfirmPassword})
    connect(field, &OrvelTextField::enterPressed, buttonOK, &SimpleButton::Press);
  // The order is set on the inner text controls of the two fields; the buttons take no focus, so
  // they are no stops on the way.
  setTabOrder(TextPassword->theText, TextConfirmPassword->theText);
  TextPassword->setFocus();
}

void WinSetPassword::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  centreOnScreen(*this);
  GA4::ScreenChanged(QStringLiteral("Admin lock"), QStringLiteral("WinSetPassword"), this, {});
}

// Runs at each change of either field and sets both the button and the message, so no state is
// left over from the previous text. " abcde " and "ABCDE" enable OK: both count five characters
// once trimmed and agree in lower case, the way AdminLock compares.
void WinSetPassword::doCheckContinue() {
  const QString first = TextPassword->getText().trimmed();
  const QString second = TextConfirmPassword->getText().trimmed();
  // Characters, not UTF-16 units: a letter outside the basic plane counts once.
  const auto characters = [](const QString& text) { return text.toUcs4().size(); };
  // While either entry is too short the message stays hidden, so "abcde" against "abc" is not
  // called a mismatch during typing; "abcde" against "abcdf" is.
  if (characters(first) < kShortestPassword || characters(second) < kShortestPassword) {
    buttonOK->setEnabled(false);
    textDontMatch->hide();
  } else if (first.toLower() != second.toLower()) {
    buttonOK->setEnabled(false);
    textDontMatch->show();
  } else {
    textDontMatch->hide();
    buttonOK->setEnabled(true);
  }
}

bool WinSetPassword::ChangePassword(QString& password, QWidget* parent) {
  const bool confirmed = ask(QStringLiteral("WinSetPassword"), password, [parent]() -> QVariant {
    WinSetPassword window(parent);
    if (window.exec() != Accepted) return QVariant();
    QVariant typed(window.mConfirmed);
    forgetPassword(window.mConfirmed);
    return typed;
  });
  // ask leaves the argument alone on a cancel, so it is emptied here; a caller's earlier text does
  // not survive as it does with Challenge.
  if (!confirmed) password.clear();
  return confirmed;
}
