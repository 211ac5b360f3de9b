#pragma once

#include <QImage>
#include <array>
#include <memory>

#include "colour/T7NCMTypes.h"
#include "colour/T7NGUI.h"
#include "colour_views/PaintedCard.h"
#include "controls/PaintedLabel.h"

class CMLab;

// A grey patch's differences from its reference (∆L*, ∆a*, ∆b*) and its weighted chroma-hue and
// lightness differences, on a card in the colour of its result under the title "Near neutral ∆".
// Draws its texts itself, as the Lab result panel does, and renders itself into a picture for
// the result image of reports.
class ColorContainerGray : public PaintedCard {
  Q_OBJECT
public:
  explicit ColorContainerGray(QWidget* parent = nullptr);

  // Shows the differences of the sample from the reference; without a reference every value
  // reads "N/A" on a plain card. A weighted difference at or below -255 has no value.
  void setLabValue(const std::shared_ptr<CMLab>& reference, const std::shared_ptr<CMLab>& sample,
                   T7NCM::DEResults result, double weightedChromaHue, double weightedLightness);
  // The card at the panel's size, its texts at the top of their boxes.
  QImage toPicture() const;
  // Centres the rows' columns on the panel's width, when that has changed.
  void doResizeFired();

  // The card's fill; until the first value white in the light and black in the dark appearance.
  std::shared_ptr<const T7NGUI::ColorGroup> colorSample;
  int lastWidth = 0;

  PaintedLabel ReferenceLabel;            // the title
  PaintedLabel Status;                    // the result's word, in the fill's own colour
  std::array<PaintedLabel, 5> lablabel;   // ∆L*, ∆a*, ∆b*, w∆CH, w∆L
  std::array<PaintedLabel, 5> labValues;

protected:
  void colourEmptyTexts() override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  std::shared_ptr<const T7NGUI::ColorGroup> fill() const;
  QList<const PaintedLabel*> labels() const;
};
