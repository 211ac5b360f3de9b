#include "colour_views/ColorContainerGray.h"

#include "colour/CMLab.h"
#include "colour/T7NCMGrading.h"
#include "controls/Graphics.h"
#include "platform/NumberFormat.h"
#include "texts/Translations.h"

namespace {

using Group = std::shared_ptr<const T7NGUI::ColorGroup>;

using PaintedLabels::kNoValue;

// Hundredths in the user's locale; "N/A" at or below -255 and for what is not a number.
QString hundredths(double value) {
  const double rounded = T7NCM::roundTo(value, 100);
  if (!(value > T7NCM::kUncomputable) || !std::isfinite(rounded)) return kNoValue;
  return NumberFormat::format(rounded, QStringLiteral("##0.00"));
}

}  // namespace

ColorContainerGray::ColorContainerGray(QWidget* parent) : PaintedCard(parent) {
  T7NGUI::ensureColorsLoaded();
  setFocusPolicy(Qt::NoFocus);
  resize(160, 265);
  const QString bold = QStringLiteral("Arial Bold"), plain = QStringLiteral("Arial");
  ReferenceLabel = {2, 8, 158, 24, bold, 16, Qt::AlignHCenter, Translations::kNearNeutralDelta()};
  Status = {2, 31, 158, 20, plain, 16, Qt::AlignHCenter, Translations::kUntitled()};
  const QString names[5] = {QStringLiteral("\u2206L*"), QStringLiteral("\u2206a*"), QStringLiteral("\u2206b*"),
                            QStringLiteral("w\u2206CH"), QStringLiteral("w\u2206L")};
  // The first two values sit a little lower than their names, as the layout has them.
  const int nameTops[5] = {55, 92, 129, 166, 202}, valueTops[5] = {59, 95, 129, 166, 202};
  for (int i = 0; i < 5; ++i) {
    lablabel[i] = {22, nameTops[i], 50, 28, bold, 18, Qt::AlignLeft, names[i]};
    labValues[i] = {84, valueTops[i], 56, 28, plain, 18, Qt::AlignRight, kNoValue};
  }
}

QList<const PaintedLabel*> ColorContainerGray::labels() const {
  QList<const PaintedLabel*> all{&ReferenceLabel};
  // The status word of a judged card is laid out in the card's own colour to stay hidden:
  // drawn, it would show nothing; drawn readable, it would show what is meant to stay hidden.
  if (T7NGUI::themeColor(Status.TextColor) != T7NGUI::themeColor(fill())) all << &Status;
  for (const PaintedLabel& label : lablabel) all << &label;
  for (const PaintedLabel& label : labValues) all << &label;
  return all;
}

Group ColorContainerGray::fill() const {
  return colorSample ? colorSample : std::make_shared<T7NGUI::ColorGroup>(QColor(255, 255, 255), QColor(0, 0, 0));
}

void ColorContainerGray::colourEmptyTexts() {
  // Black on the empty card's white, white on its black: one group, so that the texts follow a
  // later change of appearance as the card does.
  const Group text = std::make_shared<T7NGUI::ColorGroup>(QColor(0, 0, 0), QColor(255, 255, 255));
  ReferenceLabel.TextColor = Status.TextColor = text;
  for (PaintedLabel& label : lablabel) label.TextColor = text;
  for (PaintedLabel& label : labValues) label.TextColor = text;
}

void ColorContainerGray::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ReferenceLabel.Width = Status.Width = width() - ReferenceLabel.Left;
  doResizeFired();
}

void ColorContainerGray::doResizeFired() {
  if (width() == lastWidth) return;
  const double half = width() / 2.0;
  for (int i = 0; i < 5; ++i) {
    lablabel[i].Left = int(half - 14 - lablabel[i].Width);
    labValues[i].Left = int(half - 10);
  }
  lastWidth = width();
}

void ColorContainerGray::setLabValue(const std::shared_ptr<CMLab>& reference, const std::shared_ptr<CMLab>& sample,
                                     T7NCM::DEResults result, double weightedChromaHue, double weightedLightness) {
  markFilled();
  Status.Text = kNoValue;
  if (!reference || !sample) {
    for (int i = 0; i < 5; ++i) {
      labValues[i].Text = kNoValue;
      labValues[i].TextColor = lablabel[i].TextColor = T7NGUI::SmartBlack();
    }
    colorSample = T7NGUI::SmartWhite();
    Status.TextColor = ReferenceLabel.TextColor = T7NGUI::SmartBlack();
    update();
    return;
  }
  const QColor swatch = T7NCM::DEResultToColor(result, false);
  const Group contrast = PaintedLabels::fixedColour(T7NCM::DEResultToColor(result, true));
  const double differences[5] = {sample->L() - reference->L(), sample->a() - reference->a(),
                                 sample->b() - reference->b(), weightedChromaHue, weightedLightness};
  for (int i = 0; i < 5; ++i) {
    labValues[i].Text = hundredths(differences[i]);
    labValues[i].TextColor = lablabel[i].TextColor = contrast;
  }
  Status.Text = T7NCM::DEResultToString(result);
  colorSample = PaintedLabels::fixedColour(swatch);
  ReferenceLabel.TextColor = contrast;
  // The status word is laid out but meant to stay hidden: it takes the card's own colour.
  Status.TextColor = PaintedLabels::fixedColour(swatch);
  update();
}

void ColorContainerGray::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  runHandler("ColorContainerGray paint", [&] {
    if (!colorSample) colorSample = fill();
    PaintedLabels::paintCard(painter, QRectF(0, 0, width(), height()), colorSample, labels());
  });
}

QImage ColorContainerGray::toPicture() const {
  return PaintedLabels::toPicture(size(), T7NGUI::themeColor(fill()), labels());
}
