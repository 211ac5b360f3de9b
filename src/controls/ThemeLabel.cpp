/*
 * Keeps the text as given apart from the text drawn. Whatever can change how it fits (a new text,
 * wrapping, eliding, a resize, another font) goes through `elide`, which settles the drawn text,
 * the tooltip and the mouse attribute together. Painting then draws that result without measuring
 * again. Colours are held as groups and looked up at each paint, so their setters only ask for a
 * repaint.
 */
#include "controls/ThemeLabel.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include "controls/Graphics.h"
#include "controls/RoundRectangle.h"
#include "controls/TextContrast.h"

ThemeLabel::ThemeLabel(QWidget* parent, const QString& text, const QFont& font, Qt::Alignment alignment)
    : QWidget(parent), mText(text), mShown(text), mAlignment(alignment) {
  T7NGUI::ensureColorsLoaded();
  mColour = T7NGUI::SmartBlack();
  setFont(font);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ThemeLabel::setText(const QString& text) {
  if (text == mText) return;
  mText = text;
  elide();
  update();
}

void ThemeLabel::setElidedAtEnd(bool elided) {
  mElided = elided;
  elide();
  update();
}

void ThemeLabel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  elide();
}

void ThemeLabel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A new font changes the text's width without any resize, so the fit is worked out again.
  if (event->type() == QEvent::FontChange) elide();
}

void ThemeLabel::elide() {
  // Wrapping wins over eliding. At a width of 100 a text 120 wide is cut; at 120 it stays whole.
  mShown = mElided && !mWrap ? QFontMetrics(font()).elidedText(mText, Qt::ElideRight, width()) : mText;
  const bool cut = mShown != mText;
  setToolTip(cut ? mText : QString());
  setAttribute(Qt::WA_TransparentForMouseEvents, !cut);
}

void ThemeLabel::setTextColor(const std::shared_ptr<const T7NGUI::ColorGroup>& colour) {
  mColour = colour;
  update();
}

void ThemeLabel::setWordWrap(bool wrap) {
  mWrap = wrap;
  elide();
  update();
}

void ThemeLabel::setBackdrop(const std::shared_ptr<const T7NGUI::ColorGroup>& colour, bool filled) {
  mBackdrop = colour;
  mFilled = filled;
  update();
}

// On a filled rounded rectangle or a backdrop the colour is moved only as far as it must be to
// read on it.
QColor ThemeLabel::colourOnBackdrop() const {
  const auto* card = dynamic_cast<const RoundRectangle*>(parentWidget());
  // The direct parent's fill goes before the backdrop; with neither there is nothing to measure
  // against, and the colour stays as it is.
  const auto under = card && card->FillColor ? card->FillColor : mBackdrop;
  if (!under) return T7NGUI::themeColor(mColour);
  return TextContrast::readable(mColour, T7NGUI::themeColor(under), isEnabled(), QFontInfo(font()).pixelSize(), font().bold());
}

void ThemeLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  runHandler("ThemeLabel paint", [&] {
    if (mFilled && mBackdrop) painter.fillRect(rect(), T7NGUI::themeColor(mBackdrop));
    painter.setRenderHint(QPainter::TextAntialiasing);
    Graphics graphics(painter);
    graphics.setFont(font());
    // The painter's pen, not the palette's text colour, so that the theme's colour is the one used.
    if (mColour) painter.setPen(colourOnBackdrop());
    const int flags = int(mAlignment) | (mWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    painter.drawText(rect(), flags, mShown);
  });
}
