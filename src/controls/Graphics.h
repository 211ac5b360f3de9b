#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <memory>

#include "colour/T7NGUI.h"

// Drawing on a QPainter with the conventions the layouts' coordinates assume: one drawing colour
// for outlines, fills and text; outlines lie inside the given box; a line's pen extends right
// of and below its end points; text is placed by its baseline. Anti-aliased throughout.
class Graphics {
public:
  explicit Graphics(QPainter& painter);

  void setColor(const QColor& colour);
  // The group's colour of the current appearance. A group that is nothing (a property the
  // owner left empty) keeps the colour in use: painting never raises.
  void setColor(const std::shared_ptr<const T7NGUI::ColorGroup>& group);
  void setPenSize(double width) { mPenSize = width; }
  double penSize() const { return mPenSize; }

  void fillRect(double x, double y, double width, double height);
  void drawRect(double x, double y, double width, double height);
  // Corner arcs are given as the width and height of the corner's ellipse, as the layouts do.
  void fillRoundRect(double x, double y, double width, double height, double arcWidth, double arcHeight);
  void drawRoundRect(double x, double y, double width, double height, double arcWidth, double arcHeight);
  void fillOval(double x, double y, double width, double height);
  void drawOval(double x, double y, double width, double height);
  void drawLine(double x1, double y1, double x2, double y2);

  void setFont(const QFont& font);
  // The painter's font, resolved for its device.
  const QFont& font() const { return mPainter.font(); }
  QFontMetricsF metrics() const;
  // The text's advance in the font, as the metrics give it; kept with the text's shape.
  double textWidth(const QString& text) const;
  // Drawn from its shape kept (ShapedText), as QPainter::drawText draws it.
  void drawText(const QString& text, double x, double baseline);

private:
  QRectF outlineBox(double x, double y, double width, double height) const;
  void usePen(Qt::PenCapStyle cap = Qt::FlatCap);
  void useBrush();

  QPainter& mPainter;
  QColor mColor = Qt::black;
  double mPenSize = 1;
};

// Runs the body of a paint or event handler. An exception is written to the debug log, naming
// the handler, instead of leaving it: Qt's event loop must not be unwound.
void runHandler(const char* handler, const std::function<void()>& body);

// The colour of a label's or other control's text (its palette's window text).
void setTextColor(QWidget* control, const QColor& colour);
