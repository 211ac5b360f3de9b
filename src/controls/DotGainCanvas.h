#pragma once

#include <QWidget>
#include <memory>

#include "controls/DotGainRenderer.h"

// The on-screen dot-gain chart: paints its renderer's chart into its top-left square. The
// renderer is made on first use; setPatch does not repaint (the holder asks when it is ready).
class DotGainCanvas : public QWidget {
public:
  explicit DotGainCanvas(QWidget* parent = nullptr);

  QList<DotGainRenderer::Pair> setPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch,
                                        const PatchSet* patches);
  void clearAll();
  qint64 CurveCount() { return qint64(renderer().CurveCount()); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  DotGainRenderer& renderer();

  std::unique_ptr<DotGainRenderer> mRenderer;
};
