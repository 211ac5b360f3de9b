#pragma once

#include <QApplication>
#include <QTest>
#include <memory>

#include "cloud_libraries/TintoryCatalogue.h"
#include "colour/T7NCMProfiles.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "support/IccTestProfiles.h"
#include "colour_bar_store/ColorBarStore.h"
#include "support/PanelHomeFixture.h"

// A colour-bar builder of its own at its design size, shown, whose host records every event:
// the bar it composes answers GetPatchSet and getTolerances, and takes every patch handed over,
// as the QC panel does, so that a second press meets the first one's patches. The bar's CMYK
// profile is the linear test profile, whose Lab values are known exactly. Messages are the
// questions of kind "message" that PanelHomeTest records. The saved colour bars it lists and the
// cloud catalogue it loads are the test's own.
class BuilderHostTest : public PanelHomeTest {
protected:
  using Builder = ColorBarBuilder;
  using Patch = Builder::Patch;

  void SetUp() override {
    PanelHomeTest::SetUp();
    if (HasFatalFailure()) return;
    bar = std::make_shared<PatchSet>();
    bar->setTolerances(testTolerances());
    builder = std::make_unique<Builder>(colorBars, cloudCatalogue);
    builder->resize(Builder::kDesignSize);
    builder->GetPatchSet = [this] { return bar; };
    builder->getTolerances = [this] { return bar ? bar->getTolerances() : nullptr; };
    QObject::connect(builder.get(), &Builder::AddPatches, builder.get(), [this](const QList<Patch>& patches) {
      handedOver << patches;
      if (absorb)
        for (const Patch& patch : patches) bar->addPatch(patch, false);
    });
    QObject::connect(builder.get(), &Builder::AddPatchSet, builder.get(),
                     [this](const std::shared_ptr<PatchSet>& set) { replacements << set; });
    QObject::connect(builder.get(), &Builder::dismissMe, builder.get(), [this] { ++dismissals; });
    builder->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(builder.get()));
  }

  void TearDown() override {
    builder.reset();
    PanelHomeTest::TearDown();
  }

  // A tolerance set whose CMYK profile is the test profile.
  std::shared_ptr<T7NCM::ToleranceSet> testTolerances() {
    const QString file = path(QStringLiteral("Test CMYK.icc"));
    if (!QFile::exists(file)) EXPECT_TRUE(IccTestProfiles::writeCmykProfile(file, QStringLiteral("Test CMYK")));
    auto set = std::make_shared<T7NCM::ToleranceSet>();
    set->setDefaultProfile(T7NCM::ICCProfile::openFile(file));
    EXPECT_TRUE(set->CMYKReady());
    return set;
  }

  // Chooses the patch type as a click on its row would.
  void choose(Builder::Row row) {
    builder->AdditionType()->setCurrentRow(int(row));
    QApplication::processEvents();
  }
  void press() { builder->addToColorBarButton()->Press(); }

  // The texts of the messages shown, "title: text", since the last call.
  QStringList takeMessages() {
    QStringList shown;
    for (const auto& question : std::as_const(questions))
      if (question.kind == QLatin1String("message")) shown << question.title + QStringLiteral(": ") + question.text;
    questions.clear();
    return shown;
  }
  // The patches handed over, one list per AddPatches, since the last call.
  QList<QList<Patch>> takeHandedOver() { return std::exchange(handedOver, {}); }
  static QStringList titles(const QList<Patch>& patches) {
    QStringList names;
    for (const Patch& patch : patches) names << patch->Title;
    return names;
  }

  std::shared_ptr<PatchSet> bar;
  T7NApp::ColorBarRegistry colorBars{portalState};
  Tintory::Catalogue cloudCatalogue;
  std::unique_ptr<Builder> builder;
  bool absorb = true;  // false: the host records the patches without adding them to its bar
  QList<QList<Patch>> handedOver;
  QList<std::shared_ptr<PatchSet>> replacements;
  int dismissals = 0;
};
