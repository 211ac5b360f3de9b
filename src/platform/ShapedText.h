#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>

// Texts shaped once and kept. Shaping a text, finding its glyphs and their advances, is most of
// what QPainter::drawText and QFontMetricsF::horizontalAdvance spend, and they shape afresh at
// every call, while a control draws the same captions, scales and values at every paint. The most
// recent few thousand texts are kept, per thread and per font and resolution.
namespace ShapedText {

// QFontMetricsF(font), of a copy of the font kept with its engine: a painter's font is a fresh
// copy at every setFont, and each fresh copy has Qt look its engine up again.
QFontMetricsF metrics(const QFont& font);

// QFontMetricsF(font).horizontalAdvance(text).
double advance(const QFont& font, const QString& text);

// What painter.drawText(QPointF(x, baseline), text) draws, in the painter's font.
void draw(QPainter& painter, const QString& text, double x, double baseline);

}  // namespace ShapedText
