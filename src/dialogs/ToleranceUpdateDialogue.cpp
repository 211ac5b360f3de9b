#include "dialogs/ToleranceUpdateDialogue.h"

#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "colour/T7NGUI.h"
#include "controls/Graphics.h"
#include "controls/SimpleButton.h"
#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "texts/Translations.h"

ToleranceUpdateDialogue::ToleranceUpdateDialogue(QWidget* owner) : QWidget(owner, Qt::Popup) {
  T7NGUI::ensureColorsLoaded();
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Translations::kToleranceMismatchTitle());
  setFixedSize(385, 273);
  setAutoFillBackground(true);
  Label1 = new QLabel(Translations::kToleranceMismatchMessage(), this);
  Label1->setTextFormat(Qt::PlainText);
  Label1->setGeometry(20, 20, 345, 173);
  Label1->setFont(Fonts::font(QStringLiteral("Arial"), 12));
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SimpleButton2 = new SimpleButton(this);
  SimpleButton2->setGeometry(59, 213, 266, 40);
  SimpleButton2->setCaption(Translations::kUpdate());
  SimpleButton2->setFontSize(0);  // the button's own 16 points
  SimpleButton2->setBold(false);
  connect(SimpleButton2, &SimpleButton::Pressed, this, &ToleranceUpdateDialogue::SimpleButton2_Pressed);
}

void ToleranceUpdateDialogue::showAbove(QWidget* anchor) {
  const QPoint topCentre = anchor->mapToGlobal(QPoint(anchor->width() / 2, 0));
  QRect frame(QPoint(topCentre.x() - width() / 2, topCentre.y() - height()), size());
  if (const QScreen* screen = anchor->screen()) {
    const QRect area = screen->availableGeometry();
    if (frame.top() < area.top()) frame.moveTop(topCentre.y() + anchor->height());
    frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - width())));
  }
  setGeometry(frame);  // a popover has no frame of its own: the window is its content
  show();
}

void ToleranceUpdateDialogue::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (mOpened) return;
  mOpened = true;
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, T7NGUI::themeColor(T7NGUI::SmartWhite()));
  setPalette(palette);
  QPalette text = Label1->palette();
  text.setColor(QPalette::WindowText, T7NGUI::themeColor(T7NGUI::SmartBlack()));
  Label1->setPalette(text);
}

// A popover has the platform's edge around it; a plain popup window has none, so a light one
// keeps it apart from the window under it.
void ToleranceUpdateDialogue::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Graphics g(painter);
  g.setColor(T7NGUI::smartGray());
  g.drawRect(0, 0, width(), height());
}

// The update runs in the dashboard owner's handler; whatever goes wrong there must not escape
// into the event loop, and the popover closes either way.
void ToleranceUpdateDialogue::SimpleButton2_Pressed() {
  try {
    if (parentControl) parentControl->fireUpdateTolerances();
  } catch (const RuntimeException& error) {
    qWarning().noquote() << "The tolerances could not be updated:" << error.message();
  }
  close();
}
