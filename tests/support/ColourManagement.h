#pragma once

#include <QDir>
#include <QString>

#include "colour/T7NCMProfiles.h"

// Colour management for tests whose patches need screen colours, started with its profile
// store in "cmyk" under `dataFolder` unless another suite left it running (suites reset it).
// Header-only: programs that include it link colour management through the colour library.
// False when the store cannot be made.
inline bool startColourManagement(const QString& dataFolder) {
  if (T7NCM::LabTosRGBTransform()) return true;
  const QString store = QDir(dataFolder).filePath(QStringLiteral("cmyk"));
  if (!QDir().mkpath(store)) return false;
  T7NCM::setSystemFolder(dataFolder);
  T7NCM::setCmykFolder(store);
  T7NCM::Initialize();
  return true;
}
