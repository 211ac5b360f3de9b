#pragma once

#include <QList>
#include <QString>
#include <cmath>
#include <memory>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "job_store/JobStore.h"

// A job as the QC panel hands it to the job store once the press sheet is measured: build patches
// with their CMYK and Lab references, each carrying a measured spectrum, and then saved through
// the store's own path. Colour management must be running (the job store's and portal fixtures
// start it), and saving needs a workspace active for history and a signed-in creator.
namespace MeasuredJob {

// A warm paper white with an ink absorbing around a wavelength that moves with `index`, so that
// the patches of a job differ from one another.
inline std::shared_ptr<cmSpectral> spectrum(int index) {
  const double centre = 420 + (index * 37) % 260;
  const double strength = 0.3 + 0.1 * (index % 8);
  QList<double> bands;
  for (int i = 0; i < 36; ++i) {
    const double nm = 380 + 10 * i;
    const double paper = 0.86 + 0.04 * (nm - 380) / 350.0;
    bands << paper * std::pow(10.0, -strength * (0.05 + 1.5 * std::exp(-std::pow((nm - centre) / 60.0, 2))));
  }
  return std::make_shared<cmSpectral>(bands, QStringLiteral("M0"));
}

// `patchCount` measured patches named "Patch 1", "Patch 2", ...
inline std::shared_ptr<PatchSet> make(const QString& name, int patchCount = 4,
                                      const QList<PatchSet::MetadataPair>& metadata = {}, const QString& notes = {}) {
  auto job = std::make_shared<PatchSet>();
  job->Name = name;
  job->Notes = notes;
  job->setMetadata(metadata);
  for (int i = 0; i < patchCount; ++i) {
    const double tint = 10.0 * (i % 10);
    auto patch = ColorBarPatchDefinition::CreateBuild(std::make_shared<CMCMYK>(tint, 40, 100 - tint, 0),
                                                      std::make_shared<CMLab>(50 + i % 40, 10, -10, "D50", "2"),
                                                      QStringLiteral("Patch %1").arg(i + 1));
    patch->Title = QStringLiteral("Patch %1").arg(i + 1);
    job->addPatch(patch, false);
    job->setMeasurement(patch, spectrum(i));
  }
  return job;
}

// Measured and saved into the store as the QC panel saves it: the stored copy, or nullptr when the
// store refused it.
inline std::shared_ptr<PatchSet> saved(T7NApp::JobStore& jobs, const QString& name, int patchCount = 4,
                                       const QList<PatchSet::MetadataPair>& metadata = {}, const QString& notes = {}) {
  return jobs.saveMeasuredJob(make(name, patchCount, metadata, notes));
}

}  // namespace MeasuredJob
