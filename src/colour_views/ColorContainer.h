#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <memory>

#include "colour/T7NGUI.h"
#include "colour_views/PaintedCard.h"
#include "controls/PaintedLabel.h"

class ColorBarPatchDefinition;

// One patch shown as a colour card with six rows of numbers (L*, a*, b*, C*, hº and density):
// the reference, the sample, their differences in the colour of the patch's result, or a
// library colour's values. Each number is split at its decimal separator over two labels, so
// that the separators of all rows stand in one column. The panel draws its texts itself and
// renders itself into a picture for the result image of reports.
class ColorContainer : public PaintedCard {
  Q_OBJECT
public:
  enum class Modes { Reference = 0, Sample = 1, Delta = 2, ColorInfo = 3 };

  explicit ColorContainer(QWidget* parent = nullptr);

  // Shows the patch (nothing allowed) as the mode has it: every text, text colour and the fill
  // are replaced, and a repaint is requested.
  void setLabValue(const std::shared_ptr<ColorBarPatchDefinition>& patch, Modes mode);
  // The card at the panel's size, its texts at the top of their boxes.
  QImage toPicture() const;
  // Centres the rows' columns on the panel's width, when that has changed.
  void doResizeFired();

  std::shared_ptr<const T7NGUI::ColorGroup> colorSample;  // the card's fill
  bool hasSample = false;                                 // the last setLabValue had a patch
  int lastWidth = 0;
  QString overrideLabel;  // the caption in place of the mode's word, except for colour info

  PaintedLabel ReferenceLabel;              // the caption
  PaintedLabel Reference2;                  // the tolerance under it
  std::array<PaintedLabel, 6> lablabel;     // the rows' names
  std::array<PaintedLabel, 12> labValues;   // 0 to 5 whole parts with the separator, 6 to 11 decimals

protected:
  void colourEmptyTexts() override;
  void opened() override { doResizeFired(); }
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QList<const PaintedLabel*> labels() const;
  void showCaption(Modes mode);
  void showRows(const std::array<double, 6>& values, const std::shared_ptr<const T7NGUI::ColorGroup>& textColor,
                bool delta);
  void showDeltaCheck(const ColorBarPatchDefinition& patch);
};
