/*
 * Turns version numbers into display text, by default those of one shared constant made on first
 * use.
 */
#include "platform/AppVersion.h"

const AppVersion& AppVersion::current() {
  static const AppVersion version;
  return version;
}

namespace T7NExtensions {

QString applicationVersion(const AppVersion& version) {
  // The widths are minimums: 2026, 3 and 7 give "Version 2026.03.07", and a longer number is not
  // cut.
  QString text = QStringLiteral("Version %1.%2.%3")
                     .arg(version.MajorVersion, 4, 10, QLatin1Char('0'))
                     .arg(version.MinorVersion, 2, 10, QLatin1Char('0'))
                     .arg(version.BugVersion, 2, 10, QLatin1Char('0'));
  // Zero or below adds no brackets, but the stage suffix still follows.
  if (version.NonReleaseVersion > 0) text += QStringLiteral(" (%1)").arg(version.NonReleaseVersion);
  switch (version.StageCode) {
    case AppVersion::Stage::Development: return text + QStringLiteral(" dev");
    case AppVersion::Stage::Alpha: return text + QStringLiteral(" alpha");
    case AppVersion::Stage::Beta: return text + QStringLiteral(" beta");
    case AppVersion::Stage::Release: break;
  }
  return text;
}

QString applicationVersion() { return applicationVersion(AppVersion::current()); }

}  // namespace T7NExtensions
