#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class ColorBarPatchDefinition;
class SpectralCurveDiagram;

// The reference and sample spectral curves of one patch: a spectral curve diagram filling the
// container, whose question whether it is shown small goes to the owner's Small.
class SpectralCurveWidget : public QWidget {
public:
  explicit SpectralCurveWidget(QWidget* parent = nullptr);

  // Hands the patch (or none) to the diagram, which repaints later.
  void Setup(const std::shared_ptr<ColorBarPatchDefinition>& patch);
  // In force from the diagram's next paint; Setup does not reset it.
  void setIsReferenceOnly(bool referenceOnly);

  // The owner's answer whether the diagram is shown small; unset answers false.
  std::function<bool()> Small;

  SpectralCurveDiagram* SpectralCurveDiagram1() const { return mDiagram; }

private:
  void CreateControls();
  bool SpectralCurveDiagram1_Small() const { return Small && Small(); }

  SpectralCurveDiagram* mDiagram = nullptr;
};
