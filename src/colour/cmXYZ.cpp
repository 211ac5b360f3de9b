/*
 * Builds XYZ values from another value, three numbers, a 24-byte block or NUL-separated text, and
 * writes the block form back.
 */
#include "colour/cmXYZ.h"

#include <QStringList>

#include "colour/ColourBytes.h"

namespace {

const QString kXYZSpace = QStringLiteral("XYZ");
constexpr qsizetype kBlockSize = 24;

}  // namespace

cmXYZ::cmXYZ(const std::shared_ptr<const cmXYZ>& other) {
  // A source without coordinates raises the OutOfBoundsException of X() in the next step, before
  // anything is set.
  const cmXYZ& that = required(other, "XYZ value to copy");
  setCoordinates({that.X(), that.Y(), that.Z()}, kXYZSpace);
}

cmXYZ::cmXYZ(double x, double y, double z) : CMColor({x, y, z}, kXYZSpace) {}

cmXYZ::cmXYZ(const QByteArray& block) {
  if (block.size() != kBlockSize) return;
  setCoordinates(ColourBytes::read<double>(block, 3), kXYZSpace);
}

cmXYZ::cmXYZ(const QString& text) {
  // Parts after the third are ignored; the parts "1", " 2" and "x" give 1, 2 and 0.
  const QStringList parts = text.split(QChar(0));
  if (parts.size() < 3)
    throw OutOfBoundsException(QStringLiteral("XYZ text needs three numbers separated by NUL characters."));
  // A part without a number reads as 0.
  setCoordinates({parts[0].trimmed().toDouble(), parts[1].trimmed().toDouble(), parts[2].trimmed().toDouble()},
                 kXYZSpace);
}

QByteArray cmXYZ::MemoryBlockValue() const {
  return ColourBytes::write<double>({X(), Y(), Z()});
}
