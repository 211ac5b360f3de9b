#include "colour/T7NGUI.h"

#include "platform/Appearance.h"

namespace T7NGUI {

namespace {

struct ResultColors {
  std::shared_ptr<const ColorGroup> pass, fail, caution, passContrast, failContrast, cautionContrast;
};

ResultColors& resultColors() {
  static ResultColors colors;
  return colors;
}

}  // namespace

QColor ColorGroup::color() const { return Appearance::isDarkMode() ? mDark : mLight; }

std::shared_ptr<const ColorGroup> ColorPass() { return resultColors().pass; }
std::shared_ptr<const ColorGroup> ColorFail() { return resultColors().fail; }
std::shared_ptr<const ColorGroup> ColorCaution() { return resultColors().caution; }
std::shared_ptr<const ColorGroup> ColorPassContrast() { return resultColors().passContrast; }
std::shared_ptr<const ColorGroup> ColorFailContrast() { return resultColors().failContrast; }
std::shared_ptr<const ColorGroup> ColorCautionContrast() { return resultColors().cautionContrast; }

void loadColors() {
  // The result colours read the same in both appearances.
  const auto both = [](int red, int green, int blue) {
    return std::make_shared<const ColorGroup>(QColor(red, green, blue));
  };
  resultColors() = {both(20, 142, 2),    both(206, 0, 0),     both(217, 142, 0),
                    both(254, 254, 254), both(254, 254, 254), both(1, 1, 1)};
}

void resetColors() { resultColors() = {}; }

}  // namespace T7NGUI
