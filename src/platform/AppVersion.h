#pragma once

#include <QString>

// The program's version, fixed when it is built: the three numbers are the release date (year,
// month, day), the build number counts builds, and the stage says how finished it is.
struct AppVersion {
  enum class Stage { Development = 0, Alpha = 1, Beta = 2, Release = 3 };

  int MajorVersion = 2026;
  int MinorVersion = 11;
  int BugVersion = 13;
  int NonReleaseVersion = 235;  // the build number
  Stage StageCode = Stage::Release;
  QString ShortVersion = QStringLiteral("2026.11.13");

  // The running program's version.
  static const AppVersion& current();
};

namespace T7NExtensions {

// "Version 2026.11.13 (235)": major with four digits, minor and bug with two, the build in
// brackets when above 0, and " dev", " alpha" or " beta" before the release stage.
QString applicationVersion(const AppVersion& version);
QString applicationVersion();

}  // namespace T7NExtensions
