#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>

class CHGraph;
class ColorBarPatchDefinition;
class ColorContainer;
class LStarGraph;
class RoundRectangle;
class SpectralCurveDiagram;

// The comparison view the tools embed: one patch's reference, sample and difference as three
// value panels along the bottom, its spectral curves at the top left and its a*b* plane with the
// L* scale at the top right. It keeps nothing but what the last patch handed to it left in its
// controls; its host sizes it, and the controls follow their locks from the design size.
class MeasurementCompare : public QWidget {
  Q_OBJECT
public:
  static constexpr QSize kDesignSize{706, 694};

  explicit MeasurementCompare(QWidget* parent = nullptr);

  // Shows the patch in every part of the view; no patch empties it. A step that fails leaves
  // what the steps before it showed.
  void setValues(const std::shared_ptr<ColorBarPatchDefinition>& patch);
  // The three value panels side by side under ReferenceName and ToleranceString, the picture
  // copied as a tool's result; a null picture when it cannot be made.
  QImage toImage() const;

  QString ReferenceName;    // the patch's title, "Reference" for an untitled one
  QString ToleranceString;  // "Tolerance: " and the patch's tolerance text

  RoundRectangle* StandardOval(int index) const { return mStandardOval.at(size_t(index)); }
  ColorContainer* ColorContainer1() const { return mColorContainer1; }
  ColorContainer* ColorContainer2() const { return mColorContainer2; }
  ColorContainer* ColorContainer3() const { return mColorContainer3; }
  RoundRectangle* GraphBackground() const { return mGraphBackground; }
  CHGraph* abGraph() const { return mAbGraph; }
  LStarGraph* lGraph() const { return mLGraph; }
  RoundRectangle* spectralOval() const { return mSpectralOval; }
  SpectralCurveDiagram* specCurve() const { return mSpecCurve; }

protected:
  // When the window is about to paint and the graphs changed, starts their paints on helper
  // threads: they take longest, and the window paints the rest meanwhile.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void CreateControls();
  RoundRectangle* rectangle(const QRect& frame, int locks);
  ColorContainer* valuePanel(RoundRectangle* frame, const QRect& place);
  void showLightness(const std::shared_ptr<ColorBarPatchDefinition>& patch);

  std::array<RoundRectangle*, 3> mStandardOval{};
  ColorContainer* mColorContainer1 = nullptr;
  ColorContainer* mColorContainer2 = nullptr;
  ColorContainer* mColorContainer3 = nullptr;
  RoundRectangle* mGraphBackground = nullptr;
  CHGraph* mAbGraph = nullptr;
  LStarGraph* mLGraph = nullptr;
  RoundRectangle* mSpectralOval = nullptr;
  SpectralCurveDiagram* mSpecCurve = nullptr;
  QPointer<QWidget> mWindow;  // whose paints start the graphs'
  bool mGraphsChanged = false;
};
