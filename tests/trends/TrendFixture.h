#pragma once

#include <QDateTime>
#include <array>
#include <QTest>
#include <cmath>
#include <optional>

#include "colour/T7NCMToleranceSet.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "support/GraphsTestSupport.h"

// Saved jobs of one small colour bar for the trend page: spot colours aiming at fixed Lab values,
// each job's samples given directly as Lab values (none: the patch was not measured), judged
// with CIE76 so that every difference can be worked out by hand.
class TrendTest : public GraphsTest {
protected:
  using PatchSetPtr = std::shared_ptr<PatchSet>;
  using Jobs = QList<PatchSetPtr>;
  using Sample = std::optional<std::array<double, 3>>;

  void SetUp() override {
    GraphsTest::SetUp();
    current()->DeltaEType = T7NCM::DeltaETypes::CIE76;
  }

  struct Aim {
    QString name;
    double L, a, b;
  };
  static QList<Aim> aims() { return {{"Orange", 65, 45, 60}, {"Blue", 40, 10, -50}, {"Green", 55, -50, 30}}; }

  static Patch spotAiming(const Aim& aim) {
    auto patch = spotPatch(aim.name);
    patch->Title = aim.name;
    patch->ProcessLab = lab(aim.L, aim.a, aim.b);
    return patch;
  }
  static void sampleAs(const Patch& patch, const Sample& sample) {
    patch->simpleSample = sample ? lab((*sample)[0], (*sample)[1], (*sample)[2]) : nullptr;
    patch->ping();
  }
  // A job of the bar saved at the stamp with a sample per aim, in the order of aims().
  static PatchSetPtr job(const QDateTime& stamp, const QList<Sample>& samples) {
    auto set = std::make_shared<PatchSet>();
    const QList<Aim> bar = aims();
    for (qsizetype i = 0; i < bar.size(); ++i) {
      const Patch patch = spotAiming(bar[i]);
      set->addPatch(patch, true);
      sampleAs(patch, samples.value(i));
    }
    set->stamp = stamp;
    return set;
  }
  // Jobs an hour apart whose samples of every aim are the aim moved in L* by the given amounts.
  static Jobs run(const QList<double>& lightnessShifts) {
    Jobs jobs;
    for (qsizetype i = 0; i < lightnessShifts.size(); ++i) {
      QList<Sample> samples;
      for (const Aim& aim : aims()) samples.append(std::array<double, 3>{aim.L + lightnessShifts[i], aim.a, aim.b});
      jobs.append(job(start().addSecs(3600 * i), samples));
    }
    return jobs;
  }
  static QDateTime start() { return QDateTime(QDate(2026, 3, 2), QTime(8, 0)); }
  static QString keyOf(const PatchSetPtr& job, qsizetype patch) { return job->getAllPatches()[patch]->generalized(); }
};
