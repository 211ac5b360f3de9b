#pragma once

#include <QColor>
#include <memory>
#include <optional>

#include "colour/T7NGUI.h"

// The colours a row or cell of the numbers table carries as its tag: `Left` the background,
// `Right` the text. A pair without `Left` stands for the table's own colours.
class ColorPair {
public:
  ColorPair() = default;
  ColorPair(const QColor& background, const QColor& foreground) : Left(background), Right(foreground) {}

  // SmartWhite of the current appearance when the pair has no colours.
  QColor getBackground() const;
  // SmartBlack when the pair has no colours, else a group of the one text colour.
  std::shared_ptr<const T7NGUI::ColorGroup> getForeground() const;

  std::optional<QColor> Left;
  QColor Right;
};
