// The settings page of the real main window against the stand-in portal: a shared setting chosen
// there is stored, judges the next QC reading and reaches the workspace; an account that may not
// manage the workspace sees the shared controls disabled.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>

#include "MainGUIFixture.h"
#include "PortalMainGUIFixture.h"
#include "controls/CanvasButton.h"
#include "colour_views/ColorBar.h"
#include "colour_views/MeasurementButton.h"
#include "controls/PagePanel.h"
#include "controls/SegmentedControl.h"
#include "controls/SimpleButton.h"
#include "qc/ColorTool.h"
#include "settings/Configuration.h"
#include "support/SimulatedInstruments.h"

namespace {

class SettingsRoadTest : public WithStandInPortal<MainGUITest>, protected SimulatedInstruments {
protected:
  void SetUp() override {
    WithStandInPortal::SetUp();
    resetInstruments();
    // Colour science runs once per test program; its set is saved in this test's data folder.
    previousFile = T7NCM::defaultTolerance()->file;
    T7NCM::defaultTolerance()->file = QDir(T7NCM::systemFolder()).filePath("tolerance.json");
    previous = T7NCM::defaultTolerance()->Copy();
  }
  void TearDown() override {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()); }, 15000));
    window.reset();
    releaseInstruments();
    previous->file = previousFile;
    T7NCM::setDefaultTolerance(previous);
    WithStandInPortal::TearDown();
  }

  // Signs in as the workspace's owner or as a plain member, opens the main window and applies
  // the workspace's settings as start-up does; then shows the settings page.
  Configuration& openSettings(const QString& role) {
    PortalStandInStore::Member member;
    member.role = role;
    member.canModifyLibraries = true;
    portal->store().addMember(demo.workspaceID, demo.accountID, member);
    signIn();
    make();
    QVDPortal::ApplyWorkspaceSettingsToApplication(portalClient());
    window->ToolTab->setCurrentIndex(Shell::MainGUI::SettingsPage);
    auto* settings = static_cast<Configuration*>(window->tools[Shell::MainGUI::SettingsPage]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings->isVisible() && settings->Illuminant(0)->isVisible(); }));
    return *settings;
  }

  QJsonObject toleranceJson() const {
    QFile file(QDir(T7NCM::systemFolder()).filePath("tolerance.json"));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
  }

  // One patch aimed at a spectrum, without tolerances of its own, measured on the QC panel.
  std::shared_ptr<ColorBarPatchDefinition> measureOnePatch() {
    EventLog log;
    connectVexo(log);
    window->ToolTab->setCurrentIndex(Shell::MainGUI::QCPage);
    auto* qc = static_cast<ColorTool*>(window->tools[Shell::MainGUI::QCPage]);
    auto patch = ColorBarPatchDefinition::CreateGenericReference(spectrum(inkBands(480, 1)), 100);
    patch->Title = QStringLiteral("Orange");
    auto bar = std::make_shared<PatchSet>();
    bar->addPatch(patch, false);
    qc->TheColorBar()->setPatchSet(bar);
    scriptReadings({{{"M0", nearly(inkBands(480, 1))}}});
    ColorBar* list = qc->TheColorBar();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    QTest::mouseClick(qc->MeasurementButton1()->PressButton, Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return patch->SampleValue() != nullptr; }));
    return patch;
  }

  std::shared_ptr<T7NCM::ToleranceSet> previous;
  QString previousFile;
};

TEST_F(SettingsRoadTest, D65AndTenDegreesChosenAreStoredJudgeTheNextReadingAndReachTheWorkspace) {
  Configuration& settings = openSettings("owner");
  QTest::mouseClick(settings.Illuminant(4), Qt::LeftButton, {}, QPoint(90, 20));
  QTest::mouseClick(settings.Observer(1), Qt::LeftButton, {}, QPoint(90, 20));

  EXPECT_EQ(toleranceJson()["ill"], "D65");
  EXPECT_EQ(toleranceJson()["obs"], "10");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const QJsonObject stored = portal->store().settings(demo.workspaceID);
        return stored["illuminant"] == "D65" && stored["observer"] == "10";
      },
      10000));
  const auto patches = portal->requests();
  EXPECT_TRUE(std::any_of(patches.begin(), patches.end(), [](const PortalStandIn::Request& request) {
    return request.method == "PATCH" && request.path.endsWith("/settings");
  }));

  const auto patch = measureOnePatch();
  ASSERT_TRUE(patch->getSampleLab());
  EXPECT_EQ(patch->getSampleLab()->Illuminant(), "D65");
  EXPECT_EQ(patch->getSampleLab()->Observer(), "10");
  EXPECT_TRUE(asked().isEmpty()) << asked().join('\n').toStdString();
}

TEST_F(SettingsRoadTest, AMemberWithoutTheRightToManageSeesTheSharedControlsDisabled) {
  Configuration& settings = openSettings("member");
  for (QWidget* shared : QList<QWidget*>{settings.Illuminant(4), settings.Observer(1), settings.Difference(0),
                                         settings.Mcondition(1), settings.DensityStatus(1), settings.Profiles,
                                         settings.TheToleranceSpot, settings.DefaultButton})
    EXPECT_FALSE(shared->isEnabled()) << shared->objectName().toStdString();
  EXPECT_TRUE(settings.DotArea(1)->isEnabled());
  EXPECT_TRUE(settings.theToleranceBlack->isEnabled());

  QTest::mouseClick(settings.Illuminant(4), Qt::LeftButton, {}, QPoint(90, 20));
  EXPECT_EQ(T7NCM::defaultTolerance()->defaultIll, "D50");
  const auto requests = portal->requests();
  EXPECT_FALSE(std::any_of(requests.begin(), requests.end(),
                           [](const PortalStandIn::Request& request) { return request.method == "PATCH"; }));
}

}  // namespace
