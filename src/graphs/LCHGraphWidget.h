#pragma once

#include <QWidget>
#include <memory>

class CHGraph;
class ColorBarPatchDefinition;
class LStarGraph;

// One solid in lightness, chroma and hue: the a*b* plane with its contour on the left, the L*
// scale with reference and sample on the right. Tints are shown as nothing.
class LCHGraphWidget : public QWidget {
public:
  explicit LCHGraphWidget(QWidget* parent = nullptr);

  void setPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch);

  CHGraph* abGraph;
  LStarGraph* lGraph;
};
