/*
 * Keeps the theme's colour groups in two function-local records, one for results and one for
 * controls, and hands out shared pointers to the groups in them. loadColors replaces the contents
 * of both records and resetColors empties them; the accessors only read, so they build nothing by
 * themselves. A caller therefore runs ensureColorsLoaded or loadColors first and then passes a
 * group to themeColor, which picks the light or dark colour at the moment of the call.
 */
#include "colour/T7NGUI.h"

#include "platform/Appearance.h"
#include "platform/Errors.h"
#include "platform/ProcessState.h"

namespace T7NGUI {

namespace {

struct ResultColors {
  std::shared_ptr<const ColorGroup> pass, fail, caution, passContrast, failContrast, cautionContrast;
};

// The record is created on the first call, so code that runs during static initialisation also
// finds it constructed.
ResultColors& resultColors() {
  static ResultColors colors;
  return colors;
}

struct ControlColors {
  std::shared_ptr<const ColorGroup> smartBlack, smartWhite, smartGray, smartDarkGray, background, border, allBlack,
      allWhite, buttonSelected;
};

ControlColors& controlColors() {
  static ControlColors colors;
  return colors;
}

}  // namespace

// The appearance is asked on every call and nothing is cached, so a group kept by a control
// follows a switch between light and dark.
QColor ColorGroup::color() const { return Appearance::isDarkMode() ? mDark : mLight; }

std::shared_ptr<const ColorGroup> ColorPass() { return resultColors().pass; }
std::shared_ptr<const ColorGroup> ColorFail() { return resultColors().fail; }
std::shared_ptr<const ColorGroup> ColorCaution() { return resultColors().caution; }
std::shared_ptr<const ColorGroup> ColorPassContrast() { return resultColors().passContrast; }
std::shared_ptr<const ColorGroup> ColorFailContrast() { return resultColors().failContrast; }
std::shared_ptr<const ColorGroup> ColorCautionContrast() { return resultColors().cautionContrast; }

std::shared_ptr<const ColorGroup> SmartBlack() { return controlColors().smartBlack; }
std::shared_ptr<const ColorGroup> SmartWhite() { return controlColors().smartWhite; }
std::shared_ptr<const ColorGroup> smartGray() { return controlColors().smartGray; }
std::shared_ptr<const ColorGroup> SmartDarkGray() { return controlColors().smartDarkGray; }
std::shared_ptr<const ColorGroup> BackgroundColor() { return controlColors().background; }
std::shared_ptr<const ColorGroup> BorderColor() { return controlColors().border; }
std::shared_ptr<const ColorGroup> allBlack() { return controlColors().allBlack; }
std::shared_ptr<const ColorGroup> allWhite() { return controlColors().allWhite; }
std::shared_ptr<const ColorGroup> SmartButtonSelected() { return controlColors().buttonSelected; }

void loadColors() {
  // The result colours read the same in both appearances.
  const auto both = [](int red, int green, int blue) {
    return std::make_shared<const ColorGroup>(QColor(red, green, blue));
  };
  // The braces fill ResultColors by position: pass, fail, caution, then their contrasts in the
  // same order. All members share one type, so a changed member order would still compile and
  // silently swap colours.
  resultColors() = {both(20, 142, 2),    both(206, 0, 0),     both(217, 142, 0),
                    both(254, 254, 254), both(254, 254, 254), both(1, 1, 1)};

  const auto themed = [](QColor light, QColor dark) { return std::make_shared<const ColorGroup>(light, dark); };
  // Filled by position as well, from smartBlack to buttonSelected; the nine entries must keep the
  // order of ControlColors.
  controlColors() = {themed(QColor(1, 1, 1), QColor(255, 255, 255)),
                     themed(QColor(254, 254, 254), QColor(1, 1, 1)),
                     themed(QColor(220, 220, 220), QColor(150, 150, 150)),
                     both(127, 127, 127),
                     themed(QColor(242, 242, 242), QColor(47, 47, 47)),
                     both(124, 124, 124),
                     both(1, 1, 1),
                     both(254, 254, 254),
                     themed(QColor(98, 98, 98), QColor(208, 208, 208))};
}

QColor themeColor(const std::shared_ptr<const ColorGroup>& group) {
  if (!group) throw NilObjectException(QStringLiteral("The theme colours have not been loaded."));
  return group->color();
}

void ensureColorsLoaded() {
  // One member can answer for both records because loadColors assigns the result colours first and
  // the control colours last.
  if (!controlColors().smartBlack) loadColors();
}

void resetColors() {
  // Only the records' own pointers are dropped; a group that a caller still holds stays alive and
  // usable.
  resultColors() = {};
  controlColors() = {};
}
const ProcessState::OnReset kResetWithTheProcess(&resetColors);

}  // namespace T7NGUI
