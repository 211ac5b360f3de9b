/*
 * Lends a dot-gain renderer a widget: each call is passed on to the renderer, and paintEvent draws
 * whatever curves it holds by then.
 */
#include "graphs/DotGainCanvas.h"

#include <QPainter>

#include "controls/Graphics.h"

DotGainCanvas::DotGainCanvas(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TranslucentBackground);
}

DotGainRenderer& DotGainCanvas::renderer() {
  if (!mRenderer) mRenderer = std::make_unique<DotGainRenderer>();
  return *mRenderer;
}

QList<DotGainRenderer::Pair> DotGainCanvas::setPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch,
                                                     const PatchSet* patches) {
  return renderer().setPatch(patch, patches);
}

void DotGainCanvas::setPatchSet(const PatchSet* patches) {
  // In the patch-set view the renderer adds to its curves, so a second set without clearAll before
  // it is drawn over the first.
  renderer().setPatchSet(patches);
  update();
}

void DotGainCanvas::clearAll() {
  renderer().clearAll();
  update();
}

void DotGainCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  runHandler("DotGainCanvas paint", [&] { renderer().Paint(&painter, std::nullopt, 0); });
}
