#pragma once

#include <QList>
#include <QWidget>
#include <memory>

#include "colour/T7NGUI.h"

class ColorBarPatchDefinition;
class DotGainCanvas;
class PatchSet;
class RoundRectangle;
class ThemeLabel;

// The tone of one tint: input tone (nominal tint), output tone (tone value or Murray-Davies dot
// area) and gain, on a rounded swatch in the sample's screen colour, with the dot-gain graph of
// the tint's colour. The rows stay centred on the panel's width.
class TintContainer : public QWidget {
public:
  explicit TintContainer(QWidget* parent = nullptr);

  // Shows the tint (or none); the patch set only goes on to the dot-gain graph.
  virtual void setPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch, const PatchSet* patches);
  // Places captions, values and graph about the centre line; nothing when the width is unchanged.
  void doResizeFired();

  RoundRectangle* tintSimulation() const { return mSwatch; }
  ThemeLabel* ReferenceLabel() const { return mHeading; }
  ThemeLabel* lablabel(int index) const { return mCaptions.at(index); }
  ThemeLabel* InputTone() const { return mInputTone; }
  ThemeLabel* outputTone() const { return mOutputTone; }
  ThemeLabel* gain() const { return mGain; }
  DotGainCanvas* DG() const { return mGraph; }

protected:
  // Where a variant puts its heading and its input and output rows (caption and value tops).
  struct Design {
    QRect heading;
    QString headingText;
    int inputTop, inputValueTop, outputTop;
  };
  TintContainer(QWidget* parent, const Design& design);

  // Appends a caption and its value row; the value is returned.
  ThemeLabel* addRow(const QString& caption, int captionTop, int valueTop);
  // The text and swatch colours: the theme's, or those of the sample's screen colour.
  struct Colours {
    std::shared_ptr<const T7NGUI::ColorGroup> text = T7NGUI::SmartBlack();
    std::shared_ptr<const T7NGUI::ColorGroup> swatch = T7NGUI::SmartWhite();
  };
  static Colours sampleColours(const ColorBarPatchDefinition& patch);
  static bool usesMurrayDavies(const ColorBarPatchDefinition& patch);
  // Input tone, and output tone and gain when the tone was worked out; whole per cents.
  void showTones(const ColorBarPatchDefinition& patch);
  // Colours every label and the swatch, and hands the patch to the graph.
  void finish(const Colours& colours, const std::shared_ptr<ColorBarPatchDefinition>& patch, const PatchSet* patches);

  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  RoundRectangle* mSwatch = nullptr;
  ThemeLabel* mHeading = nullptr;
  QList<ThemeLabel*> mCaptions;
  QList<ThemeLabel*> mValues;
  ThemeLabel* mInputTone = nullptr;
  ThemeLabel* mOutputTone = nullptr;
  ThemeLabel* mGain = nullptr;
  DotGainCanvas* mGraph = nullptr;
  qint64 lastwidth = 0;
};

// The tint panel of the black ink, with the weighted lightness difference above the tones.
class TintContainerBlack : public TintContainer {
public:
  explicit TintContainerBlack(QWidget* parent = nullptr);

  void setPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch, const PatchSet* patches) override;

  ThemeLabel* wDLValue() const { return mWeightedL; }

private:
  ThemeLabel* mWeightedL = nullptr;
};
