#pragma once

#include <QWidget>
#include <memory>

#include "graphs/DotGainRenderer.h"

// The on-screen dot-gain chart: paints its renderer's chart into its top-left square. The
// renderer is made on first use; setPatch does not repaint (the holder asks when it is ready).
class DotGainCanvas : public QWidget {
public:
  explicit DotGainCanvas(QWidget* parent = nullptr);

  QList<DotGainRenderer::Pair> setPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch,
                                        const PatchSet* patches);
  // Repaints later, also without a set.
  void setPatchSet(const PatchSet* patches);
  void clearAll();
  qint64 CurveCount() { return qint64(renderer().CurveCount()); }

  // The renderer's view flags; they change only later curves and paints.
  bool isBig() { return renderer().isBig; }
  void setIsBig(bool big) { renderer().isBig = big; }
  bool isMulti() { return renderer().isMulti; }
  void setIsMulti(bool multi) { renderer().isMulti = multi; }
  void setIsPDF(bool print) { renderer().isPDF = print; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  DotGainRenderer& renderer();

  std::unique_ptr<DotGainRenderer> mRenderer;
};
