#pragma once

#include <QDir>
#include <memory>

#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "platform/Folders.h"

namespace FuzzInput {

// Colour management as the program starts it, once per run: the shipped profiles under the
// scratch root and a current tolerance set with the first of them, so that readers of colour
// bars and jobs reach the computations that follow reading.
inline void startColourScience() {
  static const bool started = [] {
    const QString data = QDir(Folders::applicationData()).filePath(QStringLiteral("Vexo Orvel 2"));
    const QString store = QDir(data).filePath(QStringLiteral("cmyk"));
    QDir().mkpath(store);
    T7NCM::setSystemFolder(data);
    T7NCM::setCmykFolder(store);
    T7NCM::Initialize();
    auto tolerances = std::make_shared<T7NCM::ToleranceSet>();
    if (!T7NCM::appProfiles().isEmpty()) tolerances->setDefaultProfile(T7NCM::appProfiles().first());
    T7NCM::setDefaultTolerance(tolerances);
    return true;
  }();
  (void)started;
}

}  // namespace FuzzInput
