/*
 * Draws the border around an inner editor and keeps the editor's palette in step with the theme. A
 * subclass hands over its editor through placeInner, which has to happen before setFont,
 * readableText or the first paint, as these use mInner unchecked.
 */
#include "controls/TextContainer.h"

#include <QFontInfo>
#include <QPainter>

#include "controls/BoundaryStyle.h"
#include "controls/Graphics.h"
#include "controls/KeyKeeping.h"
#include "controls/LockingLayout.h"
#include "controls/TextContrast.h"
#include "platform/Fonts.h"

TextContainer::TextContainer(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  resize(300, 30);
  setFocusPolicy(Qt::NoFocus);
}

void TextContainer::placeInner(QWidget* inner) {
  mInner = inner;
  // Matches the 300 by 30 set in the constructor, leaving 2 on each side; the lock then starts
  // from these distances, so the two sizes must change together.
  inner->setGeometry(2, 2, 296, 26);
  LockingLayout::lock(inner, LockingLayout::LockAll);
  inner->setFont(Fonts::font(QStringLiteral("Arial"), 18));
  inner->setAttribute(Qt::WA_MacShowFocusRect, false);
  setFocusProxy(inner);
}

void TextContainer::setFont(const QString& name, double size) {
  mInner->setFont(Fonts::font(name, static_cast<float>(size)));
}

void TextContainer::followTheme() {
  const QPalette wanted = themePalette();
  // This runs in every paint, so the editor is touched only when its colours really differ.
  if (mInner->palette() != wanted) mInner->setPalette(wanted);
}

QColor TextContainer::readableText(const std::shared_ptr<const T7NGUI::ColorGroup>& text, const QColor& under) const {
  // QFontInfo gives the pixel size of the font in use, also where the font was set in points.
  return TextContrast::readable(text, under, mInner->isEnabled(), QFontInfo(mInner->font()).pixelSize(), mInner->font().bold());
}

QColor TextContainer::readableText(const QColor& text, const QColor& under) const {
  return TextContrast::readable(text, under, mInner->isEnabled(), QFontInfo(mInner->font()).pixelSize(), mInner->font().bold());
}

void TextContainer::keyPressEvent(QKeyEvent* event) { keepKey(this, event); }

void TextContainer::paintEvent(QPaintEvent*) {
  runHandler("TextContainer colours", [this] { followTheme(); });
  QPainter painter(this);
  // The edge is what shows the field is there: it reads against the page around it, one full
  // screen pixel wide also where the window is drawn smaller, its straight sides on whole pixels.
  const QRectF edge = BoundaryStyle::pixelCentresIn(painter, QRectF(rect()));
  if (edge.isEmpty()) return;
  painter.setRenderHint(QPainter::Antialiasing);
  // A pen of width 0 is cosmetic in Qt: it stays one device pixel wide at any painter scale.
  painter.setPen(QPen(TextContrast::boundary(), 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(edge, 5, 5);
}
