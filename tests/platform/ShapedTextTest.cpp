// Kept shapes draw and measure texts exactly as QPainter::drawText and QFontMetricsF do, in every
// script, font, place and painter the program draws with, and again when kept.
#include <QImage>
#include <QPainter>
#include <QtMath>
#include <gtest/gtest.h>

#include "platform/Fonts.h"
#include "platform/ShapedText.h"

namespace {

class ShapedTextTest : public ::testing::Test {};

const QStringList kTexts{
    QStringLiteral("Reference"), QStringLiteral("L*"), QStringLiteral("h\u00BA"), QStringLiteral("12."),
    QStringLiteral("N/A"), QStringLiteral("\u0394E 2000"), QStringLiteral("AVATAR WAVE Ty"),
    QStringLiteral("office flow"), QStringLiteral("Orange 1495 C\u2026"), QStringLiteral(" padded  "),
    QStringLiteral("\u05E9\u05DC\u05D5\u05DD 12"), QStringLiteral("\u0645\u0631\u062D\u0628\u0627"),
    QStringLiteral("\u65E5\u672C\u8A9E text"), QStringLiteral("tab\there"), QStringLiteral("two\nlines"),
    QString()};

QList<QFont> fonts() {
  QFont spaced = Fonts::font(QStringLiteral("Arial"), 12);
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
  QFont underlined = Fonts::font(QStringLiteral("Arial"), 12);
  underlined.setUnderline(true);
  return {Fonts::font(QStringLiteral("Arial"), 12), Fonts::font(QStringLiteral("Arial Bold"), 16),
          Fonts::font(QStringLiteral("Courier New Bold"), 18), spaced, underlined};
}

TEST_F(ShapedTextTest, AdvancesAreTheFontMetricsOwn) {
  for (const QFont& font : fonts())
    for (const QString& text : kTexts)
      for (int time = 0; time < 2; ++time)
        EXPECT_EQ(ShapedText::advance(font, text), QFontMetricsF(font).horizontalAdvance(text))
            << text.toStdString() << " in " << font.toString().toStdString();
}

// Kept metrics answer for the font at the painter's resolution: a font sized in points measures
// three times larger on a device of 288 dots an inch than on one of 96, though the two compare
// equal.
TEST_F(ShapedTextTest, MetricsAreThoseOfTheFontAtItsResolution) {
  QFont pointSized(QStringLiteral("Liberation Sans"));
  pointSized.setPointSizeF(10.5);
  const QList<QFont> measured = fonts() << pointSized;
  for (int dpi : {96, 288, 96}) {
    QImage device(40, 40, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(qRound(dpi / 0.0254));
    device.setDotsPerMeterY(qRound(dpi / 0.0254));
    QPainter painter(&device);
    for (const QFont& font : measured) {
      painter.setFont(font);
      const QFontMetricsF kept = ShapedText::metrics(painter.font()), fresh(painter.font());
      EXPECT_EQ(kept.ascent(), fresh.ascent()) << dpi << " dpi, " << font.toString().toStdString();
      EXPECT_EQ(kept.height(), fresh.height()) << dpi << " dpi, " << font.toString().toStdString();
      EXPECT_EQ(kept.horizontalAdvance(QStringLiteral("Reference")), fresh.horizontalAdvance(QStringLiteral("Reference")))
          << dpi << " dpi, " << font.toString().toStdString();
    }
  }
}

TEST_F(ShapedTextTest, DrawsWhatDrawTextDraws) {
  struct Painter {
    const char* what;
    double ratio = 1;
    QTransform world = QTransform();
    Qt::LayoutDirection direction = Qt::LeftToRight;
  };
  const QList<Painter> painters{
      {"plain"},
      {"moved", 1, QTransform::fromTranslate(3, 4.5)},
      {"moved by a fraction", 1, QTransform::fromTranslate(2.7, 4.5)},
      {"moved back", 1, QTransform::fromTranslate(-3, 0)},
      {"of twice the resolution", 2},
      {"scaled", 1, QTransform::fromScale(1.5, 1.25)},
      {"turned", 1, QTransform().rotate(17)},
      {"right to left", 1, QTransform(), Qt::RightToLeft},
  };
  // On Qt's grid of 1/64 pixel, off it, halfway between two of its lines, before the origin, a
  // hair off a line, and on a baseline that is no number.
  const QList<QPointF> starts{{4, 30},         {13.5, 30.5}, {2.25, 29.9921875}, {3.3, 31.3},
                              {7.0078125, 30}, {-2.3, 30},   {5 + 1e-9, 30},     {4, qQNaN()}};
  for (const Painter& p : painters)
    for (const QFont& font : fonts())
      for (const QPointF& start : starts)
        for (const QString& text : kTexts) {
          const auto drawn = [&](bool kept) {
            QImage image(QSize(260, 60) * p.ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(p.ratio);
            image.fill(QColor(240, 230, 200));
            QPainter painter(&image);
            painter.setTransform(p.world);
            painter.setLayoutDirection(p.direction);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setFont(font);
            painter.setPen(QColor(30, 40, 120));
            if (kept)
              ShapedText::draw(painter, text, start.x(), start.y());
            else
              painter.drawText(start, text);
            return image;
          };
          const QImage expected = drawn(false);
          EXPECT_EQ(drawn(true), expected) << p.what << ": " << text.toStdString() << " at " << start.x() << ", "
                                          << start.y() << " in " << font.toString().toStdString();
          EXPECT_EQ(drawn(true), expected) << "kept, " << p.what << ": " << text.toStdString();
        }
}

}  // namespace
