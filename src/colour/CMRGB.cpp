/*
 * Keeps RGB channels on the 0 to 255 scale and converts them to and from a block of doubles scaled
 * by 1/255, and to a screen colour. Only the screen colour is rounded and clamped, so out-of-range
 * channels survive in the value and its block.
 */
#include "colour/CMRGB.h"

#include <cmath>

#include "colour/ColourBytes.h"

namespace {

const QString kRGBSpace = QStringLiteral("RGB");
constexpr qsizetype kBlockSize = 24;
constexpr double kChannelScale = 255;

// The conversions into RGB neither clamp nor test the range, so the screen colour does.
int screenChannel(double value) {
  const double rounded = std::round(value);
  // Written as a negated test because a comparison with NaN is false.
  if (!(rounded >= 0)) return 0;  // NaN included
  // The range is tested before the cast, since converting a double that does not fit an int is
  // undefined.
  return rounded > 255 ? 255 : int(rounded);
}

}  // namespace

CMRGB::CMRGB(const std::shared_ptr<const CMRGB>& other) {
  const CMRGB& that = required(other, "RGB value to copy");
  setCoordinates({that.Red(), that.Green(), that.Blue()}, kRGBSpace);
  mRGBSpace = that.mRGBSpace;
}

CMRGB::CMRGB(double red, double green, double blue, const QString& rgbSpace)
    : CMColor({red, green, blue}, kRGBSpace), mRGBSpace(rgbSpace) {}

CMRGB::CMRGB(const QByteArray& block) {
  if (block.isNull()) throw NilObjectException(QStringLiteral("No RGB pixel was given."));
  // A longer block is accepted and only its first 24 bytes are read. The RGB space name stays
  // empty.
  if (block.size() < kBlockSize)
    throw OutOfBoundsException(QStringLiteral("An RGB pixel needs 24 bytes, not %1.").arg(block.size()));
  QList<double> channels = ColourBytes::read<double>(block, 3);
  for (double& channel : channels) channel *= kChannelScale;  // the inverse of MemoryBlockValue
  setCoordinates(channels, kRGBSpace);
}

QColor CMRGB::ColorValue() const { return QColor(screenChannel(Red()), screenChannel(Green()), screenChannel(Blue())); }

QByteArray CMRGB::MemoryBlockValue() const {
  return ColourBytes::write<double>({Red() / kChannelScale, Green() / kChannelScale, Blue() / kChannelScale});
}
