#include <QLineEdit>
#include <QJsonArray>
#include <QTimer>

#include "PortalStandIn.h"
#include "platform/CredentialStore.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalSettings.h"
#include "portal/QVDPortalWorker.h"
#include "portal/QVDPortalWorkspaceSettings.h"
#include "portal_state/QVDPortal.h"
#include "settings/ConfigurationFixture.h"

namespace {

using Group = Configuration::Group;
using Fault = PortalStandIn::Fault;

// The settings window of the demo account, signed in to the stand-in portal in its own
// workspace, told by the portal whenever workspace settings are applied; the portal client
// serves the test's portal state, as the window reads it.
class ConfigurationWorkspaceTest : public ConfigurationTest {
protected:
  void SetUp() override {
    ConfigurationTest::SetUp();
    portal = std::make_unique<PortalStandIn>(path("portal.db"));
    ASSERT_TRUE(portal->start());
    demo = portal->seedDemo();
    QVDPortal::ConnectionSettings settings;
    settings.baseURL = portal->baseURL();
    settings.publishableKey = portal->publishableKey();
    settings.requestTimeoutMs = 3000;
    QVDPortal::setSettings(settings);
    Credentials::setStore(std::make_shared<InMemoryCredentialStore>());
    listenToTheClient();
  }
  void TearDown() override {
    // The client's workers stop before the stand-in they ask goes.
    window.reset();
    portalClient.reset();
    portal.reset();
    ConfigurationTest::TearDown();
  }

  // The window hears of the settings applied through the client it was given, as the main
  // window's panels do.
  void listenToTheClient() {
    QVDPortal::setWorkspaceSettingsUpdated(*portalClient, [this] {
      if (window) window->WorkspaceSettingsUpdated();
    });
  }
  void restartClient() {
    ConfigurationTest::restartClient();
    listenToTheClient();
  }

  void signIn(const QString& role = "owner") {
    PortalStandInStore::Member member;
    member.role = role;
    member.canModifyLibraries = true;
    portal->store().addMember(demo.workspaceID, demo.accountID, member);
    std::optional<QJsonObject> signInReply, workspacesReply;
    QString message;
    ASSERT_TRUE(QVDPortal::RequestSignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, signInReply,
                                         workspacesReply, message))
        << message.toStdString();
    ASSERT_TRUE(QVDPortal::CompleteSignIn(*portalClient, PortalStandIn::kDemoEmail, signInReply, workspacesReply, message))
        << message.toStdString();
    ASSERT_TRUE(QVDPortal::SelectWorkspace(*portalClient, demo.workspaceID, message)) << message.toStdString();
    ASSERT_TRUE(QVDPortal::WorkspaceSettings(*portalClient).has_value());
  }

  QList<QWidget*> sharedControls() const {
    QList<QWidget*> shared = {window->Profiles, window->TheToleranceSpot, window->DefaultButton};
    for (Group group : {Group::Difference, Group::DensityStatus, Group::Mcondition, Group::Illuminant, Group::Observer})
      for (int i = 0; i < window->memberCount(group); ++i) shared << window->member(group, i);
    return shared;
  }
  QList<QWidget*> localControls() const {
    return {window->TheToleranceSubstrate, window->TheToleranceMaxCMYK, window->DotArea(0), window->DotArea(1),
            window->AddProfileButton, window->customLogoButtonLight};
  }
  bool saveRunning() { return QVDPortal::GeneralWorker(*portalClient) != nullptr; }

  std::unique_ptr<PortalStandIn> portal;
  PortalStandIn::Demo demo;
};

TEST_F(ConfigurationWorkspaceTest, SharedControlsFollowTheRightToManageAndTheOfflineState) {
  const struct {
    const char* name;
    QString role;
    bool offline;
    bool enabled;
  } cases[] = {{"owner", "owner", false, true},
               {"admin", "admin", false, true},
               {"member", "member", false, false},
               {"owner offline", "owner", true, false}};
  for (const auto& entry : cases) {
    restartClient();
    signIn(entry.role);
    open();
    portalState.setUsingOfflineCache(entry.offline);
    QVDPortal::ApplyWorkspaceSettingsToApplication(*portalClient);
    for (QWidget* control : sharedControls()) EXPECT_EQ(control->isEnabled(), entry.enabled) << entry.name;
    for (QWidget* control : localControls()) EXPECT_TRUE(control->isEnabled()) << entry.name;
    if (!entry.enabled) {
      EXPECT_FALSE(window->RemoveProfileButton->isEnabled()) << entry.name;
      // Greyed, not drawn as the fields that take typing.
      const auto fill = [](QLineEdit* field) { return field->grab().toImage().pixelColor(field->width() - 8, field->height() / 2); };
      EXPECT_NE(fill(window->TheToleranceSpot), fill(window->TheToleranceSubstrate)) << entry.name;
    }
    EXPECT_EQ(window->saves + window->queued, 0) << entry.name;  // showing the values stores nothing
    portalState.setUsingOfflineCache(false);
  }
}

// The right to manage is read of the workspace of the state the window was given, though a
// newer state was made meanwhile.
TEST_F(ConfigurationWorkspaceTest, TheWindowFollowsTheWorkspaceOfThePortalStateItWasGiven) {
  signIn("owner");
  const QVDPortal::PortalState later;
  open();
  QVDPortal::ApplyWorkspaceSettingsToApplication(*portalClient);
  for (QWidget* control : sharedControls()) EXPECT_TRUE(control->isEnabled());
}

TEST_F(ConfigurationWorkspaceTest, AppliedSettingsAreMarkedAndAChangeReachesThePortal) {
  QJsonObject settings = portal->store().settings(demo.workspaceID);
  settings["illuminant"] = "d65";
  settings["delta_e_tolerance"] = 4.27;
  settings["delta_e_method"] = 5;
  portal->store().setSettings(demo.workspaceID, settings);
  signIn();
  CountingConfiguration& window = open();
  QVDPortal::ApplyWorkspaceSettingsToApplication(*portalClient);
  EXPECT_TRUE(window.Illuminant(4)->getSelected());
  EXPECT_EQ(window.TheToleranceSpot->text(), "4.3");
  EXPECT_DOUBLE_EQ(tolerances()->ToleranceSpot, 4.27);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(window.Difference(i)->getSelected(), i == 0);  // 5 is read as CIE2000

  click(window.Observer(1));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !saveRunning(); }, 5000));
  const QJsonObject stored = portal->store().settings(demo.workspaceID);
  EXPECT_EQ(stored["observer"], "10");
  EXPECT_EQ(stored["illuminant"], "d65");
  EXPECT_EQ(stored["delta_e_method"], 0);
  EXPECT_EQ(stored["schema_version"], 1);
  EXPECT_TRUE(window.Observer(1)->getSelected());
  EXPECT_EQ(tolerances()->DefaultObs, "10");
}

// The portal's answer rewrites the spot field with the workspace's value; while the user types
// in it, it leaves the typing alone, and a typed "2.5" reaches the portal whole.
TEST_F(ConfigurationWorkspaceTest, ATypedSpotToleranceKeepsItsTenthThroughTheWorkspaceAnswer) {
  signIn();
  CountingConfiguration& window = open();
  QVDPortal::ApplyWorkspaceSettingsToApplication(*portalClient);
  window.TheToleranceSpot->setFocus();
  window.TheToleranceSpot->selectAll();
  QTest::keyClicks(window.TheToleranceSpot, "2.");
  QVDPortal::ApplyWorkspaceSettingsToApplication(*portalClient);  // as an answer or a sync would, mid-typing
  EXPECT_EQ(window.TheToleranceSpot->text(), "2.");
  QTest::keyClicks(window.TheToleranceSpot, "5");
  QTest::keyClick(window.TheToleranceSpot, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !saveRunning(); }, 5000));
  QApplication::processEvents();
  EXPECT_EQ(window.TheToleranceSpot->text(), "2.5");
  EXPECT_DOUBLE_EQ(portal->store().settings(demo.workspaceID)["delta_e_tolerance"].toDouble(), 2.5);
  EXPECT_EQ(window.queued, 1);
}

// A value beyond the workspace's range is the one the workspace would change as it comes back:
// the field, this computer and the portal hold the same limited value, and the user was told.
TEST_F(ConfigurationWorkspaceTest, ASpotToleranceTheWorkspaceWouldChangeIsToldAndHeldAlikeEverywhere) {
  signIn();
  CountingConfiguration& window = open();
  QVDPortal::ApplyWorkspaceSettingsToApplication(*portalClient);
  window.TheToleranceSpot->setFocus();
  window.TheToleranceSpot->selectAll();
  QTest::keyClicks(window.TheToleranceSpot, "8.5");
  QTest::keyClick(window.TheToleranceSpot, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !saveRunning(); }, 5000));
  QApplication::processEvents();
  EXPECT_EQ(window.TheToleranceSpot->text(), "8.0");
  EXPECT_DOUBLE_EQ(tolerances()->ToleranceSpot, 8.0);
  EXPECT_DOUBLE_EQ(portal->store().settings(demo.workspaceID)["delta_e_tolerance"].toDouble(), 8.0);
  ASSERT_EQ(asked.size(), 1) << asked.join('\n').toStdString();
  EXPECT_TRUE(asked[0].startsWith("message: Tolerance limited / ")) << asked[0].toStdString();
}

TEST_F(ConfigurationWorkspaceTest, ARefusedFailingOrStalledSaveKeepsTheLocalChangeAndTheWindowResponsive) {
  const QString notSaved = "message: The workspace settings could not be saved. / Choose Refresh access and try again.";
  // Past the time-out the portal may have taken the change: the box says so, not that it failed.
  const QString maybeSaved =
      "message: The portal did not confirm the workspace settings. / The portal did not answer in time, so the change "
      "may have been made there all the same. The settings stay in force on this computer and are sent again with "
      "the next synchronization.";
  const struct {
    const char* name;
    Fault fault;
    QString told;
  } faults[] = {{"403", Fault(Fault::Kind::Status, 403, R"({"error":"SETTINGS_FORBIDDEN"})"), notSaved},
                {"500", Fault(Fault::Kind::Status, 500), notSaved},
                {"stall", Fault(Fault::Kind::Stall), maybeSaved}};
  auto settings = QVDPortal::Settings();
  settings.requestTimeoutMs = 1500;
  QVDPortal::setSettings(settings);
  signIn();
  CountingConfiguration& window = open();
  for (const auto& entry : faults) {
    portal->setFault(PortalStandIn::kSettingsPatch, entry.fault);
    asked.clear();
    click(window.Illuminant(4));
    ASSERT_TRUE(saveRunning()) << entry.name;
    bool ticked = false;
    QTimer::singleShot(20, [&] { ticked = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticked; }, 1000)) << entry.name;  // the window goes on
    ASSERT_TRUE(QTest::qWaitFor([this] { return !saveRunning(); }, 8000)) << entry.name;
    EXPECT_EQ(asked, QStringList({entry.told})) << entry.name;
    EXPECT_EQ(tolerances()->defaultIll, "D65") << entry.name;
    EXPECT_EQ(toleranceJson()["ill"], "D65") << entry.name;
    EXPECT_EQ(portal->store().settings(demo.workspaceID)["illuminant"], "D50") << entry.name;
    click(window.Illuminant(2));  // back, for the next fault, while the portal still refuses
    ASSERT_TRUE(QTest::qWaitFor([this] { return !saveRunning(); }, 8000)) << entry.name;
    portal->clearFaults();
  }
}

}  // namespace
