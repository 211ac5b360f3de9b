#include "dialogs/T7NMessageBox.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>

#include "colour/T7NGUI.h"
#include "controls/SimpleButton.h"
#include "controls/T7NExtensionsWindows.h"
#include "texts/Translations.h"

namespace {

// A word wider than the message's lines cannot wrap, and the centred line would cut it at both
// edges (a long unbroken name, a path): such a word may break after any of its characters.
QString withOverlongWordsBreakable(const QString& text, const QFontMetricsF& metrics, double width) {
  static const QRegularExpression word(QStringLiteral("\\S+"));
  constexpr QChar kBreakOpportunity(0x200B);  // zero width space
  QString result;
  qsizetype copied = 0;
  for (auto words = word.globalMatch(text); words.hasNext();) {
    const QRegularExpressionMatch match = words.next();
    if (metrics.horizontalAdvance(match.captured()) <= width) continue;
    result += text.mid(copied, match.capturedStart() - copied);
    for (const QChar c : match.capturedView()) {
      result += c;
      if (!c.isHighSurrogate()) result += kBreakOpportunity;
    }
    copied = match.capturedEnd();
  }
  return copied == 0 ? text : result + text.mid(copied);
}

}  // namespace

T7NMessageBox::T7NMessageBox(const QString& title, const QString& message, const QString& linkText,
                             const QString& linkAddress, QWidget* parent)
    : DialogFrame(304, 282, parent) {
  TheTitle = addTitle(QRect(1, 11, 300, 35), 18);
  SimpleButton1 = addButton(QRect(0, 242, 304, 40), Translations::kOK(), true);
  theMessage = addMessage(QRect(20, 50, 264, 180));
  // Over the lowest strip of the message, and above it, so that a click there is the link's.
  TheLink = addLabel(QRect(20, 210, 264, 20), QStringLiteral("System"), QFontInfo(QGuiApplication::font()).pixelSize(),
                     QString(), false, Qt::AlignCenter);
  connect(SimpleButton1, &SimpleButton::Pressed, this, &T7NMessageBox::SimpleButton1_Pressed);
  setDefaultButton(SimpleButton1);
  TheLink->installEventFilter(this);

  // A box always says who speaks: without a title of its own, the program's name.
  TheTitle->setText(title.trimmed().isEmpty() ? T7NExtensions::WindowTitle({}) : title);
  theMessage->setText(withOverlongWordsBreakable(message, QFontMetricsF(theMessage->font()), theMessage->width()));
  if (!linkText.isEmpty()) TheLink->setText(linkText.trimmed());
  QFont underlined = TheLink->font();
  underlined.setUnderline(true);
  TheLink->setFont(underlined);
  QPalette palette = TheLink->palette();
  palette.setColor(QPalette::WindowText, T7NGUI::themeColor(T7NGUI::SmartBlack()));
  TheLink->setPalette(palette);
  theURL = linkAddress.trimmed();
  fitMessage();
}

// A message longer than its place (a path or two and what to do) would lose its last lines: the
// box grows downwards to hold it, the link and the button moving with it, as far as the screen
// lets it.
void T7NMessageBox::fitMessage() {
  // The link, when there is one, lies over the lowest strip of the message.
  const int linkStrip = TheLink->text().isEmpty() ? 0 : TheLink->height();
  const int needed = theMessage->heightForWidth(theMessage->width()) + linkStrip;
  int extra = needed - theMessage->height();
  if (extra <= 0) return;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    extra = std::min(extra, std::max(0, screen->availableGeometry().height() - kScreenMargin - height()));
  theMessage->resize(theMessage->width(), theMessage->height() + extra);
  TheLink->move(TheLink->x(), TheLink->y() + extra);
  SimpleButton1->move(SimpleButton1->x(), SimpleButton1->y() + extra);
  setFixedSize(width(), height() + extra);
}

void T7NMessageBox::Present(const QString& title, const QString& message, const QString& linkText,
                            const QString& linkAddress) {
  // The box belongs to the window it opens over, which comes forward with it: raising the main
  // window instead would hide a modal window behind it, and leave the main window deaf to clicks.
  if (QWidget* owner = T7NExtensions::ModalOwner()) {
    owner->show();
    owner->raise();
  }
  T7NMessageBox box(title, message, linkText, linkAddress);
  box.exec();
}

QVariant T7NMessageBox::PresentQuestion(const ModalQuestions::Question& question) {
  if (question.kind != QStringLiteral("message") || question.choices.size() > 1) {
    qWarning().noquote() << "No window can ask this question, so it is taken as cancelled:" << question.kind
                         << question.title << question.choices;
    return {};
  }
  Present(question.title, question.text);
  return 0;
}

void T7NMessageBox::SimpleButton1_Pressed() { accept(); }

bool T7NMessageBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TheLink) {
    if (event->type() == QEvent::MouseButtonPress) return TheLink_MouseDown();
    // The release comes to the link wherever it happens, since the link took the press.
    if (event->type() == QEvent::MouseButtonRelease) {
      TheLink_MouseUp();
      return true;
    }
  }
  return DialogFrame::eventFilter(watched, event);
}

bool T7NMessageBox::TheLink_MouseDown() { return !theURL.isEmpty(); }

void T7NMessageBox::TheLink_MouseUp() {
  if (!theURL.isEmpty()) openWebAddress(theURL, QStringLiteral("The link of the message"));
}

void T7NMessageBox::ShowPlain(const QString& text) {
  ModalQuestions::ask({QStringLiteral("message"), QString(), text, {Translations::kOK()}, {}});
}
