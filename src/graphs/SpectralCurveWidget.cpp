/*
 * Creates the diagram at the container's own 722 by 300, locks it to the container's edges, and
 * passes the patch, the reference-only flag and the question of size on to it.
 */
#include "graphs/SpectralCurveWidget.h"

#include "controls/LockingLayout.h"
#include "graphs/SpectralCurveDiagram.h"

SpectralCurveWidget::SpectralCurveWidget(QWidget* parent) : QWidget(parent) { CreateControls(); }

void SpectralCurveWidget::CreateControls() {
  resize(722, 300);
  setFocusPolicy(Qt::NoFocus);
  mDiagram = new SpectralCurveDiagram(this);
  mDiagram->setGeometry(0, 0, 722, 300);
  mDiagram->setFocusPolicy(Qt::NoFocus);
  LockingLayout::lock(mDiagram, LockingLayout::LockAll);
  // Small is looked up at each question, so the owner may set it after construction.
  mDiagram->Small = [this] { return SpectralCurveDiagram1_Small(); };
}

void SpectralCurveWidget::Setup(const std::shared_ptr<ColorBarPatchDefinition>& patch) { mDiagram->setup(patch); }

void SpectralCurveWidget::setIsReferenceOnly(bool referenceOnly) { mDiagram->isReferenceOnly = referenceOnly; }
