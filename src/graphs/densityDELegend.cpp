/*
 * Draws a fixed key of four marks with their captions on a rounded panel. The constructor makes
 * every canvas and label through two small helpers in CreateControls, and each canvas keeps a
 * drawing function that it runs when it paints. The first showing recolours the captions from the
 * theme, while the panel itself is painted in fixed black and white.
 */
#include "graphs/densityDELegend.h"

#include <QLabel>
#include <QPainter>

#include "colour/T7NGUI.h"
#include "controls/Canvas.h"
#include "controls/Graphics.h"
#include "platform/Fonts.h"
#include "texts/Translations.h"

namespace {

// The samples, each drawn across its whole canvas as the prediction graph draws the mark.
void measuredPoint(QPainter& painter, double w, double h) {
  // A cross through the middle with a circle on it. On a canvas of 30 by 30 the lines run at 15,
  // and the oval starts at 8.5 and is 15 wide.
  Graphics g(painter);
  g.setColor(QColor(0, 0, 0));
  g.setPenSize(1);
  g.drawLine(0, h / 2, w, h / 2);
  g.drawLine(w / 2, 0, w / 2, h);
  g.drawOval(w / 4 + 1, h / 4 + 1, w / 2, h / 2);
}

void horizontalLine(QPainter& painter, double w, double h, const QColor& colour) {
  Graphics g(painter);
  g.setColor(colour);
  g.setPenSize(2);
  g.drawLine(0, h / 2, w, h / 2);
}

void verticalLine(QPainter& painter, double w, double h, const QColor& colour) {
  Graphics g(painter);
  g.setColor(colour);
  g.setPenSize(2);
  g.drawLine(w / 2, 0, w / 2, h);
}

}  // namespace

densityDELegend::densityDELegend(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TranslucentBackground);
  resize(774, 100);
  CreateControls();
}

void densityDELegend::CreateControls() {
  // Each mark is 30 high from 35 and each caption 32 high from 34, so both centre on 50, the
  // middle of the panel's 100.
  const auto canvas = [&](int left, std::function<void(QPainter&, double, double)> draw) {
    auto* sample = new Canvas(this);
    sample->setGeometry(left, 35, 30, 30);
    // The function is captured by value since it is called long after CreateControls has returned.
    // The size is read at each paint, so the mark follows the canvas if that is resized.
    sample->Paint = [sample, draw](QPainter& painter) { draw(painter, sample->width(), sample->height()); };
    return sample;
  };
  const auto label = [&](int left, int width, const QString& caption) {
    auto* text = new QLabel(caption, this);
    text->setGeometry(left, 34, width, 32);
    text->setFont(Fonts::font(QStringLiteral("Arial"), 14));
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextColor(text, QColor(0, 0, 0));
    return text;
  };
  // Each caption starts 16 pixels after its mark ends: 34 + 30 + 16 = 80, and likewise 265, 404
  // and 606.
  Canvas1 = canvas(34, measuredPoint);
  Label1 = label(80, 111, Translations::kMeasurement());
  Canvas2 = canvas(219, [](QPainter& p, double w, double h) { horizontalLine(p, w, h, QColor(0, 0, 0)); });
  Label2 = label(265, 69, Translations::kDeltaE());
  Canvas3 = canvas(358, [](QPainter& p, double w, double h) {
    // The theme colour is looked up inside the drawing function, thus at every paint and not once
    // at construction.
    verticalLine(p, w, h, T7NGUI::themeColor(T7NGUI::ColorPass()));
  });
  Label3 = label(404, 125, Translations::kOptimalDensity());
  Canvas4 = canvas(560, [](QPainter& p, double w, double h) {
    horizontalLine(p, w, h, T7NGUI::themeColor(T7NGUI::ColorFail()));
  });
  Label4 = label(606, 145, Translations::kDeltaEThreshold());
}

void densityDELegend::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first showing sets the caption colours; a colour given to a label later survives
  // hiding and showing again.
  if (mOpened) return;
  mOpened = true;
  runHandler("densityDELegend opening", [&] {
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
      setTextColor(label, T7NGUI::themeColor(T7NGUI::allBlack()));
  });
}

void densityDELegend::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  runHandler("densityDELegend paint", [&] {
    Graphics g(painter);
    // The black goes down first and stays visible only in the corners, outside the white rounded
    // rectangle.
    g.setColor(QColor(0, 0, 0));
    g.fillRect(0, 0, width(), height());
    g.setColor(QColor(255, 255, 255));
    g.fillRoundRect(0, 0, width(), height(), 10, 10);
  });
}
