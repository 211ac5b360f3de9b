#include "graphs/LCHGraphWidget.h"

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "controls/LockingLayout.h"
#include "graphs/CHGraph.h"
#include "graphs/LStarGraph.h"
#include "model/ColorBarPatchDefinition.h"

LCHGraphWidget::LCHGraphWidget(QWidget* parent)
    : QWidget(parent), abGraph(new CHGraph(this)), lGraph(new LStarGraph(this)) {
  setFocusPolicy(Qt::NoFocus);
  resize(688, 532);
  abGraph->SetIsSmall = [] { return false; };
  abGraph->setGeometry(20, 20, 447, 492);
  LockingLayout::lock(abGraph, LockingLayout::LockAll);
  lGraph->setGeometry(486, 20, 182, 492);
  LockingLayout::lock(lGraph, LockingLayout::LockTop | LockingLayout::LockRight | LockingLayout::LockBottom);
}

void LCHGraphWidget::setPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch) {
  const auto solid = patch && !patch->isTint() ? patch : nullptr;
  abGraph->setPatch(solid);
  // The sample mark is the spectrum under its own defaults, the reference the patch's reference
  // Lab: they may rest on different illuminants on purpose.
  lGraph->Reference = solid && solid->hasReference() ? solid->ReferenceLab() : nullptr;
  lGraph->Sample = solid && solid->SampleValue() ? solid->SampleValue()->ToLab({}, {}) : nullptr;
  lGraph->ping();
}
