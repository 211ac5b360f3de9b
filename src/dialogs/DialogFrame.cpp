/*
 * Builds the common window of the boxes and hands web addresses and files to the system's
 * programs. A derived constructor lays out labels and buttons through the add methods and then
 * names its default button; the theme's colours and the position follow at the first show. The
 * static open methods need no box of their own: when the system reports that nothing started, they
 * end in the same question, which offers the address or path for copying.
 */
#include "dialogs/DialogFrame.h"

#include <QDebug>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QUrl>
#include <QWindow>

#include "colour/T7NGUI.h"
#include "controls/Graphics.h"
#include "controls/ConfirmationKey.h"
#include "controls/MainGUIHook.h"
#include "controls/OrvelTextField.h"
#include "controls/SimpleButton.h"
#include "controls/T7NExtensionsWindows.h"
#include "dialogs/T7NMessageBox.h"
#include "dialogs/T7NMessageBoxConfirm.h"
#include "edition/OEMControl.h"
#include "platform/ModalQuestions.h"
#include "texts/Translations.h"
#include "platform/Fonts.h"

namespace {
// Fits a name that starts a log line into the middle of a sentence: "The download page" becomes
// "the download page".
QString lowerFirst(const QString& text) { return text.left(1).toLower() + text.mid(1); }

void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}
}  // namespace

DialogFrame::DialogFrame(int width, int height, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  T7NGUI::ensureColorsLoaded();
  // The title bar names the program; a box's own title is the line inside it.
  setWindowTitle(T7NExtensions::WindowTitle({}));
  setFixedSize(width, height);
  setAutoFillBackground(true);
  // White here and black in addLabel are only provisional: showEvent replaces both with the
  // theme's colours.
  setColour(this, QPalette::Window, Qt::white);
}

QLabel* DialogFrame::addLabel(const QRect& where, const QString& face, double size, const QString& text,
                              bool multiLine, Qt::Alignment alignment) {
  auto* label = new QLabel(text, this);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(where);
  label->setFont(Fonts::font(face, size));
  label->setWordWrap(multiLine);
  label->setAlignment(alignment);
  setColour(label, QPalette::WindowText, Qt::black);
  return label;
}

QLabel* DialogFrame::addTitle(const QRect& where, double size) {
  return addLabel(where, QStringLiteral("Arial Bold"), size, QStringLiteral("Untitled"), false, Qt::AlignCenter);
}

QLabel* DialogFrame::addMessage(const QRect& where) {
  return addLabel(where, QStringLiteral("Arial"), 14, QStringLiteral("Untitled"), true);
}

SimpleButton* DialogFrame::addButton(const QRect& where, const QString& caption, bool reversed) {
  auto* button = new SimpleButton(this);
  button->setGeometry(where);
  button->setCaption(caption);
  button->setSquare(true);
  button->setBold(false);
  button->setAlignment(SimpleButton::Center);
  button->setFontSize(14);
  button->hasOutline = true;
  button->isReversed = reversed;
  return button;
}

// Call it once, after the box's fields exist, since findChildren connects only those present now.
// Repeating it with the same button adds no second connection; naming another button does not
// disconnect the first.
void DialogFrame::setDefaultButton(SimpleButton* button) {
  mDefaultButton = button;
  // The program's fields keep Return from the box and announce it instead.
  for (OrvelTextField* field : findChildren<OrvelTextField*>())
    connect(field, &OrvelTextField::enterPressed, button, &SimpleButton::Press, Qt::UniqueConnection);
}

void DialogFrame::keyPressEvent(QKeyEvent* event) {
  // Enter on the numeric pad carries KeypadModifier, so that one is masked out; with Shift, Ctrl
  // or Alt held the key goes on to QDialog.
  if (isConfirmationKey(event) && mDefaultButton && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    mDefaultButton->Press();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void DialogFrame::openWebAddress(const QString& address, const QString& what) {
  const QUrl url(address.trimmed());
  const QString scheme = url.scheme().toLower();
  // A name without a scheme, such as "page.html", parses as a path with an empty host and is
  // refused here, as is a file address.
  if (!url.isValid() || url.host().isEmpty() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
    qWarning().noquote() << what << "was not opened, as it is no web address (http or https):" << address;
    return;
  }
  if (!QDesktopServices::openUrl(url))
    tellNothingOpened(QStringLiteral("No web browser could be started to show %1. Its address is:\n\n%2\n\n"
                                     "Copy the address and open it in a browser.")
                          .arg(lowerFirst(what), url.toString()),
                      url.toString(), QStringLiteral("Copy address"));
}

void DialogFrame::openFile(const QString& file, const QString& what) {
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
    tellNothingOpened(QStringLiteral("No program could be started to show %1. It is the file:\n\n%2\n\n"
                                     "Copy its path and open it with a program of your choice.")
                          .arg(lowerFirst(what), QDir::toNativeSeparators(file)),
                      QDir::toNativeSeparators(file), QStringLiteral("Copy path"));
}

// The address in the box, and a button that puts it on the clipboard: the user can still reach
// the page or the file without the program that was missing.
void DialogFrame::tellNothingOpened(const QString& message, const QString& address, const QString& copyCaption) {
  qWarning().noquote() << "Nothing could be started to show" << address;
  if (T7NMessageBoxConfirm::AskTitled(QStringLiteral("Nothing opened"), message, copyCaption, Translations::kOK()))
    QGuiApplication::clipboard()->setText(address);
}

void DialogFrame::openEditionPage(const QString& address, const QString& what) {
  // Only a blank address leads to the message below; a filled one that is no web address goes to
  // openWebAddress, which just logs it.
  if (!address.trimmed().isEmpty()) {
    openWebAddress(address, what);
    return;
  }
  ModalQuestions::Question question;
  question.kind = QStringLiteral("message");
  question.text = QStringLiteral("%1 has no web address in this copy of %2. Ask whoever installed the program where "
                                 "to find it.")
                      .arg(what, OEMControl::GetAppTitle());
  question.choices = {Translations::kOK()};
  // The lambda holds question by reference, which stays valid because question lives in this
  // function until ask returns.
  question.showModal = [&question] {
    T7NMessageBox::Present({}, question.text);
    return QVariant(0);
  };
  ModalQuestions::ask(question);
}

void DialogFrame::Opening() { T7NExtensions::CenterMeOver(this, MainGUI::current()); }

void DialogFrame::setVisible(bool visible) {
  // The owner is set only on the change from hidden to visible, and before the base class shows
  // the window, so that it is in place when the window appears.
  if (visible && !isVisible() && !parentWidget()) T7NExtensions::BelongTo(this, T7NExtensions::ModalOwner());
  // Read before the base call, since a hidden window is no longer the active one and the test
  // would then fail.
  const bool handsBack = !visible && isActiveWindow();
  QDialog::setVisible(visible);
  // The window the box belongs to becomes active again, as most window managers would make it;
  // left to one that does not, no window of the program would take the keyboard.
  if (QWindow* owner = windowHandle() ? windowHandle()->transientParent() : nullptr; handsBack && owner)
    owner->requestActivate();
}

void DialogFrame::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A box hidden and shown again keeps its colours and position, as the rest runs once.
  if (mOpened) return;
  mOpened = true;
  setColour(this, QPalette::Window, T7NGUI::themeColor(T7NGUI::SmartWhite()));
  const QColor text = T7NGUI::themeColor(T7NGUI::SmartBlack());
  // Only direct children are recoloured, so labels inside the box's controls keep their own
  // colours. A label colour set before the first show is overwritten here; Opening runs afterwards
  // and can set another.
  for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) setColour(label, QPalette::WindowText, text);
  Opening();
}

// The border follows the appearance at every paint.
void DialogFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Graphics g(painter);
  g.setColor(T7NGUI::SmartBlack());
  g.drawRect(0, 0, width(), height());
}
