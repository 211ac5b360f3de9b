#pragma once

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

// How far, on average per colour channel, a widget as a window shows it (the `shown` part of the
// window's picture) lies from the widget drawn at its own size and made smaller to the shown size:
// near 0 where it is drawn whole and to scale, far where parts are missing, unpainted or drawn at
// another size.
inline double differenceFromOwnDrawing(const QImage& window, const QRect& shown, QWidget& widget) {
  const QImage own = widget.grab().toImage().convertToFormat(QImage::Format_RGB32).scaled(
      shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QImage seen = window.copy(shown).convertToFormat(QImage::Format_RGB32);
  double sum = 0;
  for (int y = 0; y < seen.height(); ++y)
    for (int x = 0; x < seen.width(); ++x) {
      const QRgb a = own.pixel(x, y), b = seen.pixel(x, y);
      sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }
  return sum / (3.0 * std::max(1, seen.width() * seen.height()));
}
