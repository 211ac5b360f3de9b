#include "io/ReportingExtras.h"

#include <QPainter>
#include <algorithm>

#include "platform/Fonts.h"

namespace ReportingExtras {

namespace {

// Draws the text centred, half a point smaller at a time until it fits within width - 20 or
// reaches a size of 1; its top stands at `top` less half the size finally used.
void drawCentred(QPainter& painter, const QString& text, const QString& face, double size, double top, int width) {
  Fonts::ScaledFont font(face, size);
  while (font.size() > 1 && font.horizontalAdvance(text) > width - 20) font = Fonts::ScaledFont(face, font.size() - 0.5);
  const double advance = font.horizontalAdvance(text);
  font.draw(painter, QPointF((width - advance) / 2, top - font.size() / 2 + font.ascent()), text);
}

}  // namespace

QImage GetResultImage(const QList<QImage>& panels, const QString& title, const QString& subtitle) {
  if (panels.isEmpty() || std::any_of(panels.cbegin(), panels.cend(), [](const QImage& p) { return p.isNull(); }))
    return {};
  int width = 30;
  for (const QImage& panel : panels) width += panel.width() + 10;
  const int height = panels.first().height() + 96;
  QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
  if (picture.isNull()) return {};  // too large to hold
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  int x = 20;
  for (const QImage& panel : panels) {
    painter.drawImage(x, 66, panel);
    x += panel.width() + 10;
  }
  painter.setPen(Qt::black);
  const QString name = title.trimmed().isEmpty() ? QStringLiteral("Untitled Reference") : title;
  drawCentred(painter, name, QStringLiteral("Arial Bold"), 24, 15, width);
  drawCentred(painter, subtitle, QStringLiteral("Arial"), 16, 43, width);
  painter.setPen(QPen(Qt::black, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(1, 1, width - 2, height - 2), 10, 10);
  return picture;
}

}  // namespace ReportingExtras
