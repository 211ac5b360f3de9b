#pragma once

#include <QColor>
#include <memory>

// Theme colours of the program: each group holds one colour for the light and one for the
// dark appearance and answers the one of the appearance in use.
namespace T7NGUI {

class ColorGroup {
public:
  explicit ColorGroup(const QColor& both) : mLight(both), mDark(both) {}
  ColorGroup(const QColor& light, const QColor& dark) : mLight(light), mDark(dark) {}

  QColor color() const;  // the colour of the current appearance
  const QColor& light() const { return mLight; }
  const QColor& dark() const { return mDark; }

private:
  QColor mLight, mDark;
};

// Result colours and the colours of text and marks drawn on them; nothing before loadColors.
std::shared_ptr<const ColorGroup> ColorPass();
std::shared_ptr<const ColorGroup> ColorFail();
std::shared_ptr<const ColorGroup> ColorCaution();
std::shared_ptr<const ColorGroup> ColorPassContrast();
std::shared_ptr<const ColorGroup> ColorFailContrast();
std::shared_ptr<const ColorGroup> ColorCautionContrast();

// Colours of the controls and windows; nothing before loadColors.
std::shared_ptr<const ColorGroup> SmartBlack();       // text and markers
std::shared_ptr<const ColorGroup> SmartWhite();       // window and field backgrounds
std::shared_ptr<const ColorGroup> smartGray();        // pressed faces, disabled text, separators
std::shared_ptr<const ColorGroup> SmartDarkGray();    // face of a disabled emphasised button
std::shared_ptr<const ColorGroup> BackgroundColor();  // panels and list backgrounds
std::shared_ptr<const ColorGroup> BorderColor();      // outlines
std::shared_ptr<const ColorGroup> allBlack();         // near-black in both appearances
std::shared_ptr<const ColorGroup> allWhite();         // near-white in both appearances
std::shared_ptr<const ColorGroup> SmartButtonSelected();  // the selected navigation button

// The group's colour in the current appearance. A group that is nothing (the theme was never
// loaded) raises NilObjectException: no colour is made up in its place.
QColor themeColor(const std::shared_ptr<const ColorGroup>& group);

// Builds the colour groups; run once during start-up.
void loadColors();
// Builds them unless they are built: every control calls it when it is made, so that nothing
// drawn before start-up has run paints without its colours.
void ensureColorsLoaded();
// Forgets them again (tests).
void resetColors();

}  // namespace T7NGUI
