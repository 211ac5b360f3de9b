#pragma once

#include <QList>
#include <QRect>

// Layers of solid, opaque, pixel-aligned rectangles, each layer drawn over the ones before it:
// what remains of each layer where no later layer covers it, as rectangles that do not overlap.
// Filling what remains, in any order, leaves the very pixels that filling every rectangle in
// turn leaves, while a hundred lines over the same thousand columns are filled once instead of
// a hundred times.
QList<QList<QRect>> visibleParts(const QList<QList<QRect>>& layers);
