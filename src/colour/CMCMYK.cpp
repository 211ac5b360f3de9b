/*
 * Keeps an ink build as base coordinates 0 to 3 and sorts it into kinds such as paper, single ink,
 * overprint or grey. The constructors fill the coordinates through the base, and the
 * classification tests read them through accessors that answer -1000 for a missing one instead of
 * raising. A value without coordinates therefore simply fails those tests, while Matches() reads
 * through the base's checked access, which raises.
 */
#include "colour/CMCMYK.h"

#include <cmath>

#include "colour/ColourBytes.h"
#include "colour/ColourJson.h"
#include "platform/JsonWriter.h"
#include "platform/NumberFormat.h"

namespace {

const QString kCMYKSpace = QStringLiteral("CMYK");
constexpr qsizetype kBlockSize = 16;

}  // namespace

CMCMYK::CMCMYK(const std::shared_ptr<const CMCMYK>& other) {
  const CMCMYK& that = required(other, "CMYK value to copy");
  setCoordinates({that.Cyan(), that.Magenta(), that.Yellow(), that.Black()}, kCMYKSpace);
}

CMCMYK::CMCMYK(double c, double m, double y, double k) : CMColor({c, m, y, k}, kCMYKSpace) {}

CMCMYK::CMCMYK(const QJsonObject* json) {
  using namespace ColourJson;
  if (!json) return;
  const double c = number(*json, QStringLiteral("c"), 0);
  const double m = number(*json, QStringLiteral("m"), 0);
  const double y = number(*json, QStringLiteral("y"), 0);
  const double k = number(*json, QStringLiteral("k"), 0);
  const QString icc = text(*json, QStringLiteral("icc"));
  setCoordinates({c, m, y, k}, kCMYKSpace);
  iccProfileName = icc;
}

CMCMYK::CMCMYK(const QByteArray& block) {
  if (block.isNull()) throw NilObjectException(QStringLiteral("No CMYK pixel was given."));
  if (block.size() < kBlockSize)
    throw OutOfBoundsException(QStringLiteral("A CMYK pixel needs 16 bytes, not %1.").arg(block.size()));
  setCoordinates(ColourBytes::read<float>(block, 4), kCMYKSpace);
}

double CMCMYK::TAC() const { return Cyan() + Magenta() + Yellow() + Black(); }

qint64 CMCMYK::chanelsUsed() const {
  qint64 used = 0;
  for (int channel = 0; channel < 4; ++channel)
    if (CoordinateAtIndex(channel) > 0) ++used;
  return used;
}

// With the channels in order, 0/0/35/0 gives 2, while 10/0/0/5 has two inks and gives -1.
qint64 CMCMYK::PrimaryChannel() const {
  if (chanelsUsed() != 1) return -1;
  for (int channel = 0; channel < 4; ++channel)
    if (CoordinateAtIndex(channel) > 0) return channel;
  return -1;
}

bool CMCMYK::isPaper() const { return TAC() == 0; }

bool CMCMYK::IsBlackOnly() const { return Cyan() == 0 && Magenta() == 0 && Yellow() == 0 && Black() > 0; }

bool CMCMYK::isBlue() const { return Cyan() == 100 && Magenta() == 100 && Yellow() == 0 && Black() == 0; }

bool CMCMYK::isGreen() const { return Cyan() == 100 && Magenta() == 0 && Yellow() == 100 && Black() == 0; }

bool CMCMYK::isRed() const { return Cyan() == 0 && Magenta() == 100 && Yellow() == 100 && Black() == 0; }

// Two of cyan, magenta and yellow in equal amounts with the third at 0: 50/50/0/0 passes, and so
// does 0/0/0/0.
bool CMCMYK::isOverPrint() const {
  if (Black() != 0) return false;
  return (Cyan() == Magenta() && Yellow() == 0) || (Cyan() == Yellow() && Magenta() == 0) ||
         (Magenta() == Yellow() && Cyan() == 0);
}

bool CMCMYK::isNeutral() const {
  // With channels from 0 to 100, a total of 400 means four solid inks, and 300 without black means
  // solid cyan, magenta and yellow.
  if (TAC() == 400) return true;
  if (TAC() == 300 && Black() == 0) return true;
  // 50/40/40/0 gets past this line and has the ratio 0.8, so it is neutral; 50/50/50/0 stops here
  // because cyan must be the largest, and black alone stops here too.
  if (Black() > 0 || Yellow() != Magenta() || Magenta() >= Cyan()) return false;
  // A black-free grey build: magenta and yellow equal, at 50 % to 98.8 % of cyan.
  const double ratio = Yellow() / Cyan();
  return std::isfinite(ratio) && ratio >= 0.5 && ratio <= 0.988;
}

bool CMCMYK::isTintOf(const std::shared_ptr<const CMCMYK>& solid) const {
  if (!solid) return false;
  const qint64 ink = solid->PrimaryChannel();
  // Both values must use the same single ink: 0/40/0/0 is a tint of 0/100/0/0, but the solid is no
  // tint of itself.
  if (ink == -1 || PrimaryChannel() != ink) return false;
  const double coverage = CoordinateAtIndex(ink);
  if (coverage == 0 || coverage == 100) return false;
  return solid->CoordinateAtIndex(ink) == 100;
}

bool CMCMYK::Matches(const std::shared_ptr<const CMCMYK>& other) const {
  if (!other) return false;
  // The factor 100 keeps two decimals: 12.341 and 12.344 match, 12.344 and 12.346 do not.
  for (int channel = 0; channel < 4; ++channel)
    if (T7NCM::roundTo(coordinate(channel), 100) != T7NCM::roundTo(other->coordinate(channel), 100)) return false;
  return true;
}

qint64 CMCMYK::operator_compare(const std::shared_ptr<const CMCMYK>& other) const {
  if (!other) return -1;
  if (*this == *other) return 0;
  // The heavier build comes first. 10/0/0/0 and 0/10/0/0 have equal totals and give 1 in either
  // direction, so a sort cannot rely on this result.
  return TAC() > other->TAC() ? -1 : 1;
}

// The profile name takes no part, so equal numbers under different profiles are equal.
bool operator==(const CMCMYK& left, const CMCMYK& right) {
  return left.Cyan() == right.Cyan() && left.Magenta() == right.Magenta() && left.Yellow() == right.Yellow() &&
         left.Black() == right.Black();
}

// Black is rounded to a whole number like the others and only shown with a decimal, so 12.6 prints
// as 13.0.
QString CMCMYK::PrintString() const {
  const QString whole = QStringLiteral("##0");
  return QStringLiteral("C:") + NumberFormat::format(std::round(Cyan()), whole) + QStringLiteral(" M:") +
         NumberFormat::format(std::round(Magenta()), whole) + QStringLiteral(" Y:") +
         NumberFormat::format(std::round(Yellow()), whole) + QStringLiteral(" K:") +
         NumberFormat::format(std::round(Black()), QStringLiteral("##0.0"));
}

QByteArray CMCMYK::memoryBlockValue() const {
  // Channels narrow from double to float here, so a value such as 12.1 reads back slightly
  // changed.
  return ColourBytes::write<float>({Cyan(), Magenta(), Yellow(), Black()});
}

QJsonObject CMCMYK::toJSON() const { return JsonWriter::nested<QJsonObject>(*this); }

template <typename Record>
void CMCMYK::writeJson(Record& json) const {
  json.insert(QStringLiteral("type"), QStringLiteral("cmyk"));
  json.insert(QStringLiteral("c"), Cyan());
  json.insert(QStringLiteral("m"), Magenta());
  json.insert(QStringLiteral("y"), Yellow());
  json.insert(QStringLiteral("k"), Black());
  json.insert(QStringLiteral("icc"), iccProfileName);
}

// The template's body is visible only in this source file, so each record type used elsewhere
// needs its line here.
template void CMCMYK::writeJson(QJsonObject&) const;
template void CMCMYK::writeJson(JsonWriter::QtObject&) const;

std::shared_ptr<CMCMYK> CMCMYK::fromJSON(const QJsonObject* parent, const QString& key) {
  return ColourJson::readChild<CMCMYK>(parent, key, QStringLiteral("cmyk"));
}
