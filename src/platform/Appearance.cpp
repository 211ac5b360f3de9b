/*
 * Answers from a process-wide override while one is set, otherwise from the palette.
 */
#include "platform/Appearance.h"

#include <QGuiApplication>
#include <QPalette>
#include <optional>

#include "platform/ProcessState.h"

namespace {
std::optional<bool>& darkOverride() {
  static std::optional<bool> dark;
  return dark;
}
}  // namespace

namespace Appearance {

bool isDarkMode() {
  // Tests whether an override exists, not its value, so one holding false still decides.
  if (darkOverride()) return *darkOverride();
  // Without a GUI application there is no palette to judge.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

void setDarkModeOverride(bool dark) { darkOverride() = dark; }
void clearDarkModeOverride() { darkOverride().reset(); }
const ProcessState::OnReset kResetWithTheProcess(&clearDarkModeOverride);

}  // namespace Appearance
