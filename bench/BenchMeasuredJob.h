#pragma once

#include <QList>
#include <QString>
#include <cmath>
#include <memory>

#include "colour/cmSpectral.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"

// A measured job of `patches` spot colours, each with a spectral reference and a sample close to
// it, so that every column of the result tables is filled.
inline std::shared_ptr<cmSpectral> benchSpectrum(double centre, double lift) {
  QList<double> bands;
  for (int nm = 380; nm <= 730; nm += 10) bands << 0.88 - 0.75 * std::exp(-std::pow((nm - centre) / 60.0, 2)) + lift;
  auto colour = std::make_shared<cmSpectral>(bands, QStringLiteral("M0"));
  colour->DeviceName = QStringLiteral("Spectro 1");
  colour->DeviceSN = QStringLiteral("SN-42");
  return colour;
}

inline std::shared_ptr<PatchSet> measuredJob(int patches) {
  auto job = std::make_shared<PatchSet>();
  job->Name = QStringLiteral("IT8.7/4 press check");
  for (int i = 0; i < patches; ++i) {
    const double centre = 400 + (i * 37) % 300;
    auto patch = ColorBarPatchDefinition::CreateGenericReference(benchSpectrum(centre, 0), 100);
    patch->Title = QStringLiteral("Patch %1").arg(i + 1);
    job->addPatch(patch, false);
    patch->setSampleValue(benchSpectrum(centre, 0.01 * (i % 5)));
  }
  return job;
}
