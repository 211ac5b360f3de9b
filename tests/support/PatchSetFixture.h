#pragma once

#include <QDir>
#include <QList>
#include <QString>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/ModelSettings.h"
#include "model/PatchSet.h"
#include "platform/Folders.h"

// Colour science started when no other test has left it running (profiles copied into a store
// under the test root, fixed transforms built); every test then gets a fresh current tolerance set with the
// shipped CMYK profile, and builds its bars from the real factories and synthetic spectra.
class PatchSetTest : public ::testing::Test {
protected:
  using Patch = PatchSet::Patch;
  using Types = ColorBarPatchDefinition::PatchTypes;
  using Results = T7NCM::DEResults;

  void SetUp() override {
    // Colour science starts for each test, unless the fixture started it before.
    if (!T7NCM::Lab2XYZTransform()) startColourScience();
    auto tolerances = std::make_shared<T7NCM::ToleranceSet>();
    if (!T7NCM::appProfiles().isEmpty()) tolerances->setDefaultProfile(T7NCM::appProfiles().first());
    ASSERT_TRUE(tolerances->CMYK2LabTransformApp);
    T7NCM::setDefaultTolerance(tolerances);
  }

  static void startColourScience() {
    Folders::setResourcesFolder({});
    const QString data = QDir(Folders::applicationData()).filePath(QStringLiteral("Vexo Orvel 2"));
    const QString store = QDir(data).filePath(QStringLiteral("cmyk"));
    QDir().mkpath(store);
    T7NCM::setSystemFolder(data);
    T7NCM::setCmykFolder(store);
    T7NCM::Initialize();
  }

  static std::shared_ptr<T7NCM::ToleranceSet> current() { return T7NCM::defaultTolerance(); }

  // --- Spectra ---------------------------------------------------------------------------------

  // A slightly warm paper white, `shift` lighter or darker.
  static QList<double> paperBands(double shift = 0) {
    QList<double> bands;
    for (int nm = 380; nm <= 730; nm += 10) bands << 0.86 + shift + 0.04 * (nm - 380) / 350.0;
    return bands;
  }

  // An ink film on paper absorbing around `centre` nm; `strength` 1 is a typical solid.
  static QList<double> inkBands(double centre, double strength, double paperShift = 0) {
    const QList<double> white = paperBands(paperShift);
    QList<double> bands;
    for (int i = 0; i < 36; ++i) {
      const double nm = 380 + 10 * i;
      const double absorbance = 0.05 + 1.5 * std::exp(-std::pow((nm - centre) / 60.0, 2));
      bands << white[i] * std::pow(10.0, -strength * absorbance);
    }
    return bands;
  }

  static std::shared_ptr<cmSpectral> spectrum(const QList<double>& bands, const QString& name = {}) {
    auto value = std::make_shared<cmSpectral>(bands, QStringLiteral("M0"));
    value->name = name;
    return value;
  }
  static std::shared_ptr<cmSpectral> paper(double shift = 0) { return spectrum(paperBands(shift)); }
  // Channel 0 cyan, 1 magenta, 2 yellow; black absorbs everywhere.
  static std::shared_ptr<cmSpectral> ink(qint64 channel, double strength) {
    static const double centres[] = {620, 530, 440};
    if (channel == 3) {
      QList<double> bands = paperBands();
      for (double& band : bands) band *= std::pow(10.0, -1.6 * strength);
      return spectrum(bands);
    }
    return spectrum(inkBands(centres[channel], strength));
  }
  static std::shared_ptr<cmSpectral> orange(double strength = 1) { return spectrum(inkBands(480, strength)); }

  // --- Patches ---------------------------------------------------------------------------------

  static Patch substratePatch(bool defined = true) {
    return ColorBarPatchDefinition::CreateSubstrate(defined, current());
  }
  // Channel 0 cyan .. 3 black at a tint in per cent.
  static Patch processPatch(qint64 channel, double tint = 100) {
    const auto set = current();
    return ColorBarPatchDefinition::CreateCMYK(channel, set->selectedProfile, set->CMYK2LabTransformApp,
                                              set->Lab2CMYKTransformApp, tint / 100, {}, {}, QStringLiteral("M0"));
  }
  static Patch overprintPatch(qint64 kind) {
    const auto set = current();
    return ColorBarPatchDefinition::CreateOverprint(kind, set->selectedProfile, set->CMYK2LabTransformApp,
                                                   set->Lab2CMYKTransformApp, {}, {}, QStringLiteral("M0"));
  }
  static Patch grayPatch(double c, double m, double y, double k = 0) {
    const auto set = current();
    return ColorBarPatchDefinition::CreateGray(std::make_shared<CMCMYK>(c, m, y, k), set->selectedProfile,
                                              set->CMYK2LabTransformApp, set->Lab2CMYKTransformApp, {}, {},
                                              QStringLiteral("M0"));
  }
  static Patch buildPatch(double c, double m, double y, double k, const QString& name = {}) {
    return ColorBarPatchDefinition::CreateBuild(std::make_shared<CMCMYK>(c, m, y, k),
                                               std::make_shared<CMLab>(50, 10, 10, "D50", "2"), name);
  }
  // A library colour as a spot solid (tint 100) or a simulated tint of it.
  static Patch spotPatch(const QString& name, double tint = 100) {
    auto lab = std::make_shared<CMLab>(65, 45, 60, QStringLiteral("D50"), QStringLiteral("2"));
    lab->name = name;
    return ColorBarPatchDefinition::CreateGenericReference(lab, tint);
  }
  // A bare patch whose figures a test sets directly.
  static Patch gradedPatch(Types type, Results result, double deltaE = 0, double tint = 100) {
    auto patch = std::make_shared<ColorBarPatchDefinition>();
    patch->PatchType = type;
    patch->Result = result;
    patch->computedDE = deltaE;
    patch->TintValue = tint;
    return patch;
  }

  static PatchSet::PatchList patches(std::initializer_list<Patch> list) { return PatchSet::PatchList(list); }
};

// Reaches the set's own bookkeeping (the substrate in effect, the solid lookups).
class PatchSetProbe : public PatchSet {
public:
  using PatchSet::addChanged;
  using PatchSet::FindBlack;
  using PatchSet::FindProcessSolidPrimary;
  using PatchSet::FindSpotColorSolid;
  using PatchSet::getSubstrateSpectral;
  using PatchSet::PatchSet;
  using PatchSet::RemovePatchFromArray;
  using PatchSet::substrate;
  using PatchSet::UpdateSubtrates;
};
