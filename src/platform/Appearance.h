#pragma once

// Whether the program is drawn in its dark appearance. Qt 6.4 has no colour-scheme query, so
// the answer comes from the lightness of the application palette's window colour. Tests fix
// the answer with setDarkModeOverride and clear it with clearDarkModeOverride.
namespace Appearance {

bool isDarkMode();
void setDarkModeOverride(bool dark);
void clearDarkModeOverride();

}  // namespace Appearance
