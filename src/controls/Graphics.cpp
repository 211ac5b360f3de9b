/*
 * Translates box-and-baseline drawing calls into QPainter calls. The colour and pen size are only
 * stored when set; each shape method applies them to the painter just before it paints, through
 * useBrush for fills and usePen for outlines, so a fill leaves no pen behind for the next outline.
 * The font, by contrast, lives in the painter itself, where measuring and drawing text both find
 * it. The painter is held by reference and must outlive the object.
 */
#include "controls/Graphics.h"

#include <QDebug>
#include <QPainterPath>
#include <exception>

#include "controls/KeptShapes.h"
#include "platform/ShapedText.h"

Graphics::Graphics(QPainter& painter) : mPainter(painter) {
  // Comes first because setColor looks up group colours through T7NGUI.
  T7NGUI::ensureColorsLoaded();
  mPainter.setRenderHint(QPainter::Antialiasing, true);
  mPainter.setRenderHint(QPainter::TextAntialiasing, true);
  mPainter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void Graphics::setColor(const QColor& colour) { mColor = colour; }

void Graphics::setColor(const std::shared_ptr<const T7NGUI::ColorGroup>& group) {
  if (group) mColor = T7NGUI::themeColor(group);
}

void Graphics::fillRect(double x, double y, double width, double height) {
  useBrush();
  mPainter.drawRect(QRectF(x, y, width, height));
}

// A frame filled between the outer and the inner rectangle keeps square corners crisp, which a
// stroked, anti-aliased rectangle does not.
void Graphics::drawRect(double x, double y, double width, double height) {
  QPainterPath frame;
  frame.setFillRule(Qt::OddEvenFill);
  frame.addRect(QRectF(x, y, width, height));
  // The odd-even rule leaves the inner rectangle unpainted: a 10 by 10 box at (0, 0) with pen size
  // 1 has an inner one of 8 by 8 at (1, 1), leaving a frame one unit wide.
  frame.addRect(QRectF(x + mPenSize, y + mPenSize, width - 2 * mPenSize, height - 2 * mPenSize));
  mPainter.fillPath(frame, mColor);
}

void Graphics::fillRoundRect(double x, double y, double width, double height, double arcWidth,
                             double arcHeight) {
  useBrush();
  // The arcs are full ellipse widths and heights while the shape takes radii, hence the halves.
  KeptShapes::drawRoundedRect(mPainter, QRectF(x, y, width, height), arcWidth / 2, arcHeight / 2);
}

void Graphics::drawRoundRect(double x, double y, double width, double height, double arcWidth,
                             double arcHeight) {
  usePen();
  KeptShapes::drawRoundedRect(mPainter, outlineBox(x, y, width, height), arcWidth / 2, arcHeight / 2);
}

void Graphics::fillOval(double x, double y, double width, double height) {
  useBrush();
  KeptShapes::drawEllipse(mPainter, QRectF(x, y, width, height));
}

void Graphics::drawOval(double x, double y, double width, double height) {
  usePen();
  KeptShapes::drawEllipse(mPainter, outlineBox(x, y, width, height));
}

void Graphics::drawLine(double x1, double y1, double x2, double y2) {
  // A square cap makes the line cover both end points' pixels.
  usePen(Qt::SquareCap);
  // With pen size 1, a line from (0, 0) to (10, 0) runs from (0.5, 0.5) to (10.5, 0.5); the caps
  // add half a unit at each end, so it covers 0 to 11 across and 0 to 1 down.
  const double half = mPenSize / 2;
  mPainter.drawLine(QPointF(x1 + half, y1 + half), QPointF(x2 + half, y2 + half));
}

void Graphics::setFont(const QFont& font) { mPainter.setFont(font); }

QFontMetricsF Graphics::metrics() const { return ShapedText::metrics(mPainter.font()); }

double Graphics::textWidth(const QString& text) const { return ShapedText::advance(mPainter.font(), text); }

void Graphics::drawText(const QString& text, double x, double baseline) {
  mPainter.setPen(mColor);
  ShapedText::draw(mPainter, text, x, baseline);
}

QRectF Graphics::outlineBox(double x, double y, double width, double height) const {
  // A stroke lies half on either side of its path, so the path is moved in by half the pen. For a
  // width of 10 and pen size 2 it runs from 1 to 9, and the stroke covers exactly 0 to 10.
  const double half = mPenSize / 2;
  return QRectF(x + half, y + half, width - mPenSize, height - mPenSize);
}

void Graphics::usePen(Qt::PenCapStyle cap) {
  // The pen is built anew for each outline, so a changed colour or size takes effect at the next
  // call.
  mPainter.setPen(QPen(mColor, mPenSize, Qt::SolidLine, cap, Qt::MiterJoin));
  mPainter.setBrush(Qt::NoBrush);
}

void Graphics::useBrush() {
  mPainter.setPen(Qt::NoPen);
  mPainter.setBrush(mColor);
}

void runHandler(const char* handler, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& failure) {
    // The failure ends here: the caller carries on as if the body had returned, with whatever it
    // had done so far left in place.
    qCritical() << handler << "failed:" << failure.what();
  }
}

void setTextColor(QWidget* control, const QColor& colour) {
  // Works on a copy of the control's palette, so its other colour roles keep their values.
  QPalette palette = control->palette();
  palette.setColor(QPalette::WindowText, colour);
  control->setPalette(palette);
}
