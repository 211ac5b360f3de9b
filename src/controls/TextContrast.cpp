#include "controls/TextContrast.h"

#include <QHashFunctions>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace TextContrast {

double needed(bool enabled, double size, bool bold) {
  if (!enabled) return 2.5;
  return isLarge(size, bold) ? 3.0 : 4.5;
}

bool isLarge(double size, bool bold) { return size >= kLargeText || (bold && size >= kLargeBoldText); }

namespace {

// The nearest colour to `wanted` that reads on `under`, found by stepping through lightnesses.
QColor nearestReadable(const QColor& wanted, const QColor& under, double minimum) {
  const QColor hsl = wanted.toHsl();
  // Luminance grows with HSL lightness, so every lightness is a candidate on one line: the
  // nearest that reads is found by stepping outward, the darker first at equal distance.
  for (int distance = 1; distance <= 255; ++distance) {
    for (const int lightness : {hsl.lightness() - distance, hsl.lightness() + distance}) {
      if (lightness < 0 || lightness > 255) continue;
      const QColor candidate = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness, wanted.alpha());
      if (ratio(candidate, under) >= minimum) return candidate.toRgb();
    }
  }
  return ratio(Qt::black, under) >= ratio(Qt::white, under) ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace

QColor readable(const QColor& wanted, const QColor& under, double minimum) {
  if (ratio(wanted, under) >= minimum) return wanted;
  // Cards and rows are painted again and again with the same few colours, and the search costs
  // hundreds of contrast ratios: its answers are kept, for each thread that paints.
  // Only colours given as RGB are kept: they are what their full-precision RGB says.
  if (wanted.spec() != QColor::Rgb || under.spec() != QColor::Rgb) return nearestReadable(wanted, under, minimum);
  struct Asked {
    quint64 wanted, under;
    double minimum;
    bool operator==(const Asked&) const = default;
  };
  struct Hash {
    size_t operator()(const Asked& asked) const { return qHashMulti(0, asked.wanted, asked.under, asked.minimum); }
  };
  constexpr size_t kKept = 4096;
  thread_local std::unordered_map<Asked, QColor, Hash> kept;
  const Asked asked{quint64(wanted.rgba64()), quint64(under.rgba64()), minimum};
  if (const auto found = kept.find(asked); found != kept.end()) return found->second;
  if (kept.size() >= kKept) kept.clear();
  return kept.emplace(asked, nearestReadable(wanted, under, minimum)).first->second;
}

QColor readable(const std::shared_ptr<const T7NGUI::ColorGroup>& group, const QColor& under, double minimum) {
  const QColor current = T7NGUI::themeColor(group);
  if (ratio(current, under) >= minimum) return current;
  const QColor other = current == group->light() ? group->dark() : group->light();
  if (ratio(other, under) >= minimum) return other;
  return readable(current, under, minimum);
}

void readableDisabledText(QPalette& palette, double minimum) {
  const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
      {QPalette::Text, QPalette::Base}, {QPalette::WindowText, QPalette::Window}, {QPalette::ButtonText, QPalette::Button}};
  for (const auto& [text, background] : pairs) {
    // A popup draws on the background of whichever group it is in, and styles shade it a little
    // (a menu's panel is its window colour a tenth lighter or darker): the caption reads on each.
    QColor colour = palette.color(QPalette::Disabled, text);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      const QColor under = palette.color(group, background);
      for (const QColor& shade : {under, under.darker(110), under.lighter(110)}) colour = readable(colour, shade, minimum);
    }
    palette.setColor(QPalette::Disabled, text, colour);
  }
}


QColor boundary() {
  QColor colour = readable(T7NGUI::BorderColor(), T7NGUI::themeColor(T7NGUI::BackgroundColor()), kBoundary);
  const QColor page = T7NGUI::themeColor(T7NGUI::SmartWhite());
  return ratio(colour, page) >= kBoundary ? colour : readable(colour, page, kBoundary);
}

}  // namespace TextContrast
