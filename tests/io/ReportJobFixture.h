#pragma once

#include <QList>
#include <QString>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "support/ColourManagedTest.h"

// Measured jobs for the reports and exports: spot colours with spectral references, each
// measured a little lighter than its aim, under a fresh default tolerance set.
// The swatch colours of the spreadsheet report need colour management.
class ReportJobTest : public ColourManagedTest {
protected:
  using Patch = PatchSet::Patch;

  // An ink film absorbing around `centre` nm on a light paper, 36 bands from 380 nm.
  static std::shared_ptr<cmSpectral> spectrum(double centre, double lift = 0) {
    QList<double> bands;
    for (int nm = 380; nm <= 730; nm += 10) {
      const double distance = (nm - centre) / 60.0;
      bands << 0.88 - 0.75 * std::exp(-distance * distance) + lift;
    }
    return std::make_shared<cmSpectral>(bands, QStringLiteral("M0"));
  }

  // A spot solid named `title`, measured when `measured` is set.
  static Patch spot(const QString& title, double centre, bool measured = true) {
    auto patch = ColorBarPatchDefinition::CreateGenericReference(spectrum(centre), 100);
    patch->Title = title;
    if (measured) {
      auto sample = spectrum(centre, 0.02);
      sample->DeviceName = QStringLiteral("Spectro 1");
      sample->DeviceSN = QStringLiteral("SN-42");
      patch->setSampleValue(sample);
    }
    return patch;
  }

  // A job of `count` measured spots "Patch 1" ... "Patch count".
  static std::shared_ptr<PatchSet> job(int count, const QString& name = QStringLiteral("Morning run")) {
    auto set = std::make_shared<PatchSet>();
    set->Name = name;
    for (int i = 1; i <= count; ++i) set->addPatch(spot(QStringLiteral("Patch %1").arg(i), 420 + (i * 7) % 260), false);
    return set;
  }
};
