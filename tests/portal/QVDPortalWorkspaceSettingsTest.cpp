// The workspace's shared measurement settings: the reply applied to the current tolerance set,
// the payload built from it, who may change them, and saves against the stand-in portal.
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QWidget>
#include <atomic>

#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "controls/MainGUIHook.h"
#include "platform/ModalQuestions.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalWorkspaceSettings.h"
#include "portal_state/QVDPortal.h"
#include "support/IccTestProfiles.h"
#include "support/PortalFixture.h"

namespace {

using Fault = PortalStandIn::Fault;

// The demo account signed in to the stand-in in its own workspace, a current tolerance set with
// two shipped profiles and one the user added, every modal question recorded, and a main window
// whose refreshes are counted.
class WorkspaceSettingsTest : public PortalTest {
protected:
  void SetUp() override {
    PortalTest::SetUp();
    const QString data = path("ApplicationData/Vexo Orvel 2");
    ASSERT_TRUE(QDir().mkpath(path("resources")) && QDir().mkpath(data + "/cmyk"));
    Folders::setResourcesFolder(path("resources"));
    T7NCM::setSystemFolder(data);
    T7NCM::setCmykFolder(data + "/cmyk");
    // This profile's display name equals its file name, while Mine.icc below is called "My press".
    // The cases that look a profile up by name can therefore tell a display name from a file name.
    ASSERT_TRUE(IccTestProfiles::writeCmykProfile(path("resources/CGATS21_CRPC6.icc"), "CGATS21_CRPC6.icc", {94, 1, -3}));
    ASSERT_TRUE(IccTestProfiles::writeCmykProfile(path("resources/Generic CMYK Profile.icc"), "Generic CMYK Profile",
                                                  {94, 1, -3}));
    ASSERT_TRUE(IccTestProfiles::writeCmykProfile(data + "/cmyk/Mine.icc", "My press", {94, 1, -3}));
    T7NCM::Initialize();
    // Whatever the set saves lands in the test's own folder. Tests read this file back, or check
    // that it does not exist.
    tolerances()->file = data + "/tolerance.json";
    // Each question becomes one line, "title / text / choices", with the choices joined by a bar.
    // Answering 0 at once keeps a test from waiting on a dialog, and tests compare these lines
    // exactly.
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) -> QVariant {
      asked << question.title + " / " + question.text + " / " + question.choices.join('|');
      return 0;
    });
    ::MainGUI::setCurrent(&mainWindow);
    ::MainGUI::setActions({.ping = [this] { ++pings; }});
  }
  // A job started by occupyGeneralSlot loops until it is released. Releasing it before the base
  // class cleans up lets its thread end even when a failed assertion left the test early.
  void TearDown() override {
    releaseBlocker();
    PortalTest::TearDown();
  }

  // The current set is asked for on each call and not cached, because the default can be replaced
  // during a test.
  static std::shared_ptr<T7NCM::ToleranceSet> tolerances() { return T7NCM::defaultTolerance(); }

  // Brings a test to a known start: signed in, demo workspace selected, its settings changeable,
  // the general slot free and the request log empty. A failing ASSERT here leaves only this
  // helper, so the calling test still runs on.
  void signInToDemo() {
    QString message;
    ASSERT_TRUE(signIn(message)) << message.toStdString();
    ASSERT_TRUE(QVDPortal::SelectWorkspace(portalClient(), mDemo.workspaceID, message)) << message.toStdString();
    ASSERT_TRUE(QVDPortal::CanModifyWorkspaceSettings(portalClient(), mDemo.workspaceID));
    ASSERT_TRUE(generalSlotFrees());  // whatever the choice started
    // Requests made by signing in and selecting are dropped, so patches() counts only what the
    // test itself causes.
    mPortal->clearRequests();
  }

  // Holds a settings reply of the selected workspace, as a content refresh would.
  void holdSettings(const QJsonObject& reply) {
    // The held replies are read, changed and put back as a whole, so that replacing the settings
    // reply leaves the other held replies as they were.
    QVDPortal::ContentReplies replies = QVDPortal::Connection::heldReplies(portalClient());
    replies.settings = reply;
    QVDPortal::Connection::holdReplies(portalClient(), replies);
  }

  // Another general job: it holds the slot, once free, until released. (Of the general work
  // types only a save runs a job given to it; this one sends nothing.)
  void occupyGeneralSlot() {
    // Waiting first matters because the worker pointer is overwritten below; a job still
    // registered there would be lost from the slot.
    ASSERT_TRUE(generalSlotFrees());
    auto* job = new QVDPortalWorker(QVDPortalWorker::WorkTypes::SettingsSave, portalClient());
    // This runs on the worker's thread and reads a member of the fixture, so the fixture must
    // outlive the job. It returns true, so the job ends as a success and not as a failed save.
    job->Job = [this](QVDPortalWorker&, QString&) {
      while (!released) QThread::msleep(5);
      return true;
    };
    // The job is registered before it starts, so the slot already counts as taken when the thread
    // begins to run.
    portalClient().state().worker = job;
    job->start();
  }
  // The flag is not set back to false anywhere, so a test can hold the slot only once; a second
  // blocker would end immediately.
  void releaseBlocker() { released = true; }

  // qWaitFor processes events while it waits, which lets the handling of a finished job run on
  // this thread. The result is false if the slot is still taken after ten seconds.
  bool generalSlotFrees() { return QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()); }, 10000); }

  // Returns the "settings" object of each PATCH in the order the portal logged them. A body
  // without such an object still counts, as an empty entry, so the size is the number of PATCH
  // requests.
  QList<QJsonObject> patches() const {
    QList<QJsonObject> sent;
    for (const auto& request : mPortal->requests())
      if (request.method == "PATCH") sent << QJsonDocument::fromJson(request.body).object().value("settings").toObject();
    return sent;
  }

  // A missing reply, a missing settings object and a missing observer all give an empty string, so
  // comparing with "2" or "10" also proves that a reply is held.
  static QString observerOf(const std::optional<QJsonObject>& reply) {
    return reply ? reply->value("settings").toObject().value("observer").toString() : QString();
  }

  QWidget mainWindow;
  int pings = 0;
  QStringList asked;
  // Written by the test's thread and read by the blocking job's thread, hence atomic.
  std::atomic<bool> released{false};
};

// The tolerance set's shared settings in one line: illuminant|observer|status|condition|formula|
// spot tolerance|profile.
QString shared(const T7NCM::ToleranceSet& set) {
  // The formula is shown as its enum number and the tolerance in its shortest form. The defaults
  // thus read "D50|2|T|M0|0|3|CGATS21_CRPC6.icc", and a tolerance of 0.05 reads "0.05".
  return QStringList{set.defaultIll,
                     set.DefaultObs,
                     set.DefaultDensitystatus,
                     T7NCM::MeasurementModeToString(set.defaultMCondition),
                     QString::number(qint64(set.DeltaEType)),
                     QString::number(set.ToleranceSpot),
                     set.CMYKProfileName}
      .join('|');
}

// Two outcomes must be told apart. A key that is absent resets its setting to the default. An
// unusable value resets condition, formula and tolerance too, but leaves illuminant, observer,
// density status and profile as they were: D93 arriving over D65 leaves D65, while M3 arriving
// over M1 gives M0.
TEST_F(WorkspaceSettingsTest, ARepliedSettingIsAppliedAsTheTableSaysAndWhatColourScienceCannotUseKeepsItsValue) {
  // Every case starts from settings that no default equals.
  const auto start = [] {
    auto& set = *tolerances();
    set.defaultIll = "D65";
    set.DefaultObs = "10";
    set.DefaultDensitystatus = "E";
    set.defaultMCondition = T7NCM::MeasurementModes::M1;
    set.DeltaEType = T7NCM::DeltaETypes::CMC;
    set.ToleranceSpot = 5;
    // The first added profile is the one the fixture wrote as "My press", which is why the unknown
    // profile case expects that name.
    set.setDefaultProfile(T7NCM::AddedProfiles().value(0));
  };
  const QString defaults = "D50|2|T|M0|0|3|CGATS21_CRPC6.icc";
  const struct {
    const char* name;
    // Undefined stands for a reply with no "settings" key at all; null and the array are put into
    // the reply as they are.
    QJsonValue settings;
    QString expected;
  } cases[] = {
      {"no settings", QJsonValue(QJsonValue::Undefined), defaults},
      {"settings null", QJsonValue::Null, defaults},
      {"settings an array", QJsonArray{1}, defaults},
      {"all given", QJsonObject{{"illuminant", "F7"}, {"observer", "10"}, {"density_status", "E"},
                                {"measurement_mode", "M2"}, {"delta_e_method", 2}, {"delta_e_tolerance", 1.5},
                                {"cmyk_profile", "Generic CMYK Profile"}},
       "F7|10|E|M2|2|1.5|Generic CMYK Profile"},
      {"condition in lower case", QJsonObject{{"measurement_mode", "m2"}}, "D50|2|T|M2|0|3|CGATS21_CRPC6.icc"},
      {"unknown condition", QJsonObject{{"measurement_mode", "M3"}}, defaults},
      {"condition with spaces", QJsonObject{{"measurement_mode", " M1 "}}, defaults},
      {"formula 4", QJsonObject{{"delta_e_method", 4}}, defaults},
      {"formula 5", QJsonObject{{"delta_e_method", 5}}, defaults},
      {"tolerance 8", QJsonObject{{"delta_e_tolerance", 8}}, "D50|2|T|M0|0|8|CGATS21_CRPC6.icc"},
      {"tolerance 8.01", QJsonObject{{"delta_e_tolerance", 8.01}}, defaults},
      {"tolerance 0", QJsonObject{{"delta_e_tolerance", 0}}, defaults},
      {"tolerance -1", QJsonObject{{"delta_e_tolerance", -1}}, defaults},
      {"tolerance 0.05", QJsonObject{{"delta_e_tolerance", 0.05}}, "D50|2|T|M0|0|0.05|CGATS21_CRPC6.icc"},
      {"profile by display name, case and spaces aside", QJsonObject{{"cmyk_profile", "  MY PRESS "}},
       "D50|2|T|M0|0|3|My press"},
      {"unknown profile", QJsonObject{{"cmyk_profile", "Nowhere.icc"}}, "D50|2|T|M0|0|3|My press"},
      {"illuminant in lower case, kept as sent", QJsonObject{{"illuminant", "d65"}}, "d65|2|T|M0|0|3|CGATS21_CRPC6.icc"},
      {"illuminant without tables", QJsonObject{{"illuminant", "D93"}}, "D65|2|T|M0|0|3|CGATS21_CRPC6.icc"},
      {"illuminant with spaces", QJsonObject{{"illuminant", " D50"}}, "D65|2|T|M0|0|3|CGATS21_CRPC6.icc"},
      {"unknown observer", QJsonObject{{"observer", "15"}}, "D50|10|T|M0|0|3|CGATS21_CRPC6.icc"},
      {"observer as a number", QJsonObject{{"observer", 10}}, "D50|10|T|M0|0|3|CGATS21_CRPC6.icc"},
      {"observer of another kind", QJsonObject{{"observer", true}}, "D50|10|T|M0|0|3|CGATS21_CRPC6.icc"},
      {"unknown density status", QJsonObject{{"density_status", "X"}}, "D50|2|E|M0|0|3|CGATS21_CRPC6.icc"},
      {"density status in lower case", QJsonObject{{"density_status", "e"}}, "D50|2|e|M0|0|3|CGATS21_CRPC6.icc"},
  };
  for (const auto& entry : cases) {
    // Starting afresh for every case keeps one case's result from passing as a value that the next
    // one kept.
    start();
    QJsonObject reply{{"workspace_id", "w1"}};
    if (!entry.settings.isUndefined()) reply.insert("settings", entry.settings);
    holdSettings(reply);
    QVDPortal::ApplyWorkspaceSettingsToApplication(portalClient());
    EXPECT_EQ(shared(*tolerances()), entry.expected) << entry.name;
  }
  // What was applied last is what "tolerance.json" holds.
  EXPECT_EQ(T7NCM::ToleranceSet(tolerances()->file, nullptr).DefaultDensitystatus, "e");
}

TEST_F(WorkspaceSettingsTest, WithoutAReplyNothingIsApplied) {
  // "A" differs from the default "D50", so a reset to defaults would show up here just as an
  // applied reply would.
  tolerances()->defaultIll = "A";
  QVDPortal::ApplyWorkspaceSettingsToApplication(portalClient());
  EXPECT_EQ(tolerances()->defaultIll, "A");
  // Leaving early must also skip the save: the file does not come into being.
  EXPECT_FALSE(QFile::exists(tolerances()->file));
}

TEST_F(WorkspaceSettingsTest, ThePayloadCarriesTheToleranceSetInThePortalsTerms) {
  const struct {
    const char* name;
    T7NCM::DeltaETypes formula;
    double spot;
    T7NCM::MeasurementModes condition;
    qint64 method;
    double tolerance;
    const char* mode;
  } cases[] = {{"CIE2000", T7NCM::DeltaETypes::CIE2000, 3, T7NCM::MeasurementModes::M0, 0, 3, "M0"},
               {"CMC", T7NCM::DeltaETypes::CMC, 0.05, T7NCM::MeasurementModes::M1, 1, 0.1, "M1"},
               {"CIE76", T7NCM::DeltaETypes::CIE76, 12, T7NCM::MeasurementModes::M2, 3, 8, "M2"},
               {"weighted", T7NCM::DeltaETypes::WeightedLCH, 2.5, T7NCM::MeasurementModes(7), 0, 2.5, "NA"},
               {"evaluated only", T7NCM::DeltaETypes::EvaluatedOnly, 8, T7NCM::MeasurementModes::M0, 0, 8, "M0"}};
  // The temporary pointer is gone after this line, so the reference relies on T7NCM keeping this
  // set as its default.
  auto& set = *tolerances();
  set.defaultIll = "d65";
  set.DefaultObs = "10";
  set.DefaultDensitystatus = "E";
  for (const auto& entry : cases) {
    set.DeltaEType = entry.formula;
    set.ToleranceSpot = entry.spot;
    set.defaultMCondition = entry.condition;
    const QJsonObject payload = QVDPortal::CurrentWorkspaceSettingsPayload();
    // The whole object is compared, so an extra or missing key fails as well. The illuminant is
    // expected in lower case, just as the set holds it.
    EXPECT_EQ(payload, (QJsonObject{{"schema_version", 1},
                                    {"illuminant", "d65"},
                                    {"observer", "10"},
                                    {"measurement_mode", entry.mode},
                                    {"density_status", "E"},
                                    {"delta_e_method", entry.method},
                                    {"delta_e_tolerance", entry.tolerance},
                                    {"cmyk_profile", set.CMYKProfileName}}))
        << entry.name;
  }
  // With no default profile the name must read as empty and not repeat the profile used in the
  // cases above.
  set.setDefaultProfile(nullptr);
  EXPECT_EQ(QVDPortal::CurrentWorkspaceSettingsPayload()["cmyk_profile"].toString(), "");
}

// The condition is looked up in "settings" when that is an object, otherwise in the given object
// itself. A missing condition falls back to the current one, but an unknown one gives M0. Unlike
// applying a reply, where " M1 " is refused, this reading trims spaces, so " m1 " gives "M1".
TEST_F(WorkspaceSettingsTest, TheConditionOfAReplyOrPayloadIsReadTrimmedWithTheCurrentOneAsDefault) {
  // M2 is used because it differs from M0; otherwise falling back to the current condition would
  // look the same as rejecting an unknown one.
  tolerances()->defaultMCondition = T7NCM::MeasurementModes::M2;
  const struct {
    const char* name;
    std::optional<QJsonObject> json;
    const char* expected;
  } cases[] = {{"nothing", std::nullopt, "M2"},
               {"reply with spaces", QJsonObject{{"settings", QJsonObject{{"measurement_mode", " m1 "}}}}, "M1"},
               {"bare payload", QJsonObject{{"measurement_mode", "M0"}}, "M0"},
               {"reply without a condition", QJsonObject{{"settings", QJsonObject{}}}, "M2"},
               {"settings an array: the object itself", QJsonObject{{"settings", QJsonArray{}}, {"measurement_mode", "M1"}},
                "M1"},
               {"unknown condition", QJsonObject{{"measurement_mode", "M3"}}, "M0"}};
  for (const auto& entry : cases)
    EXPECT_EQ(QVDPortal::SettingsMeasurementCondition(entry.json), entry.expected) << entry.name;
  EXPECT_EQ(QVDPortal::WorkspaceMeasurementCondition(), "M2");
  // Without any tolerance set there is no current condition to fall back on, and M0 is the answer.
  T7NCM::setDefaultTolerance(nullptr);
  EXPECT_EQ(QVDPortal::WorkspaceMeasurementCondition(), "M0");
}

// Every condition has to hold at once, and each refused case breaks one of them. Ids are compared
// without regard to case: a reply in lower case matches a question in upper case. An absent or
// null grant counts as a refusal.
TEST_F(WorkspaceSettingsTest, OnlyAConfirmedOnlineWorkspaceWhoseOwnReplyGrantsManagingMayBeChanged) {
  signInToDemo();
  const QString id = mDemo.workspaceID;
  const struct {
    const char* name;
    QJsonObject reply;
    bool offline;
    QString asked;
    bool expected;
  } cases[] = {{"granted, id in other case", {{"workspace_id", id.toLower()}, {"can_manage", true}}, false, id.toUpper(), true},
               {"not granted", {{"workspace_id", id}, {"can_manage", false}}, false, id, false},
               {"grant absent", {{"workspace_id", id}}, false, id, false},
               {"grant null", {{"workspace_id", id}, {"can_manage", QJsonValue::Null}}, false, id, false},
               {"offline", {{"workspace_id", id}, {"can_manage", true}}, true, id, false},
               {"reply of another workspace", {{"workspace_id", "other"}, {"can_manage", true}}, false, id, false},
               {"another workspace asked", {{"workspace_id", id}, {"can_manage", true}}, false, "other", false},
               {"blank id", {{"workspace_id", id}, {"can_manage", true}}, false, "  ", false}};
  for (const auto& entry : cases) {
    holdSettings(entry.reply);
    // Set in every case, not just the offline one, so the flag does not carry over into the next
    // case.
    portalState().setUsingOfflineCache(entry.offline);
    EXPECT_EQ(QVDPortal::CanModifyWorkspaceSettings(portalClient(), entry.asked), entry.expected) << entry.name;
  }
  // Everything else is put back to a state that grants the change, which leaves the unconfirmed
  // access as the only reason for the refusal below.
  portalState().setUsingOfflineCache(false);
  holdSettings({{"workspace_id", id}, {"can_manage", true}});
  portalClient().state().accessValidated = false;
  EXPECT_FALSE(QVDPortal::CanModifyWorkspaceSettings(portalClient(), id));
}

// A waiting change is not a list of payloads: the second call replaces the first, and the one
// PATCH carries observer "2" with illuminant "D65", never the "10" in between.
TEST_F(WorkspaceSettingsTest, TwoQuickChangesWhileAnotherJobRunsSendOnePatchWithTheSecondState) {
  signInToDemo();
  mPortal->clearRequests();
  occupyGeneralSlot();
  tolerances()->DefaultObs = "10";
  QVDPortal::QueueWorkspaceSettingsSave(portalClient());
  tolerances()->DefaultObs = "2";
  tolerances()->defaultIll = "D65";
  QVDPortal::QueueWorkspaceSettingsSave(portalClient());
  // Events are processed during this wait, so a save that wrongly ignored the taken slot would
  // have the chance to send its PATCH.
  QTest::qWait(50);
  EXPECT_TRUE(patches().isEmpty());  // the slot is taken: the change waits

  releaseBlocker();
  // A free slot alone would not show that the save has run, since the blocker's end also frees it;
  // a PATCH must have arrived as well.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !patches().isEmpty() && !QVDPortal::GeneralWorker(portalClient()); }, 10000));
  ASSERT_EQ(patches().size(), 1);
  EXPECT_EQ(patches()[0]["observer"].toString(), "2");
  EXPECT_EQ(patches()[0]["illuminant"].toString(), "D65");
  EXPECT_EQ(mPortal->store().settings(mDemo.workspaceID)["illuminant"].toString(), "D65");
  // The portal's answer has replaced the held reply, so the client and the portal agree on the new
  // illuminant.
  EXPECT_EQ(QVDPortal::WorkspaceSettings(portalClient())->value("settings").toObject()["illuminant"].toString(), "D65");
  EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
}

// The first PATCH carries D65 with observer "2". While it is under way the user picks "10", and
// the answer still says "2". The second save is made to fail, so a local "10" at the end can only
// be the user's own choice left standing, not a later answer restoring it.
TEST_F(WorkspaceSettingsTest, AChangeMadeWhileASaveRunsIsNotUndoneByThatSavesAnswer) {
  signInToDemo();
  int patchCount = 0;
  mPortal->setRequestObserver([&](const PortalStandIn::Request& request) {
    if (request.method != "PATCH") return;
    if (++patchCount == 1) {
      tolerances()->DefaultObs = "10";  // the user changes again while the first save waits
      // Queued while the first save still holds the general slot, so this change has to wait for
      // that job to end.
      QVDPortal::QueueWorkspaceSettingsSave(portalClient());
    } else {
      // The fault is set only when the second PATCH arrives, so the first one is answered
      // normally.
      mPortal->setFault(PortalStandIn::kSettingsPatch, {Fault::Kind::Status, 500, {}, 1});
    }
  });
  tolerances()->defaultIll = "D65";
  QVDPortal::QueueWorkspaceSettingsSave(portalClient());
  ASSERT_TRUE(QTest::qWaitFor([&] { return patchCount == 2 && !QVDPortal::GeneralWorker(portalClient()); }, 10000));
  // The observer refers to the local patchCount, so it is removed before that variable goes out of
  // scope.
  mPortal->setRequestObserver({});
  // Exactly one question: the first save succeeded silently and only the second one reported its
  // failure.
  EXPECT_EQ(asked, QStringList({"The workspace settings could not be saved. / Choose Refresh access and try again. / OK"}));
  EXPECT_EQ(tolerances()->DefaultObs, "10");  // the user's last choice stays in force
  EXPECT_EQ(tolerances()->defaultIll, "D65");
  EXPECT_EQ(observerOf(QVDPortal::WorkspaceSettings(portalClient())), "2");  // what the portal holds
}

TEST_F(WorkspaceSettingsTest, AFailedSaveSaysSoAndLeavesBothTheHeldReplyAndTheLocalChange) {
  const struct {
    const char* name;
    bool otherWorkspace;  // else refused with 403: no longer an administrator
  } cases[] = {{"reply of another workspace", true}, {"refused with 403", false}};
  for (const auto& entry : cases) {
    // Each case gets a new client, so the held reply and the right to change settings do not come
    // from the case before.
    restart();
    signInToDemo();
    // A copy taken before the save, to compare with the reply held after the failure.
    const auto held = QVDPortal::WorkspaceSettings(portalClient());
    if (entry.otherWorkspace) {
      mPortal->setFault(PortalStandIn::kSettingsPatch, {Fault::Kind::OtherWorkspace, 0, {}, 1});
    } else {
      PortalStandInStore::Member member;
      member.role = "member";
      // The role changes at the portal only, after signing in. The client still holds a reply that
      // grants managing, so it does send the save and the refusal comes from the portal.
      mPortal->store().addMember(mDemo.workspaceID, mDemo.accountID, member);
    }
    // The recorded questions pile up across cases, and the check below expects exactly one.
    asked.clear();
    const QJsonObject portalHeld = mPortal->store().settings(mDemo.workspaceID);
    tolerances()->DefaultObs = "10";
    QVDPortal::QueueWorkspaceSettingsSave(portalClient());
    ASSERT_TRUE(generalSlotFrees()) << entry.name;
    EXPECT_EQ(asked, QStringList({"The workspace settings could not be saved. / Choose Refresh access and try again. / OK"}))
        << entry.name;
    EXPECT_EQ(QVDPortal::WorkspaceSettings(portalClient()), held) << entry.name;
    EXPECT_EQ(tolerances()->DefaultObs, "10") << entry.name;
    // The untouched store is checked for the refusal only; in the other case it is the answer that
    // names the wrong workspace.
    if (!entry.otherWorkspace) EXPECT_EQ(mPortal->store().settings(mDemo.workspaceID), portalHeld);
    mPortal->clearFaults();
  }
}

TEST_F(WorkspaceSettingsTest, AChangedConditionRefreshesTheLibrariesAtOnceAndAgainAfterTheSave) {
  signInToDemo();
  // Signing in may have refreshed the window already, so counting starts here.
  pings = 0;
  tolerances()->defaultMCondition = T7NCM::MeasurementModes::M1;
  QVDPortal::QueueWorkspaceSettingsSave(portalClient());
  // No events are processed between the queueing and this check, so the first refresh must happen
  // inside the call itself.
  EXPECT_EQ(pings, 1);  // before the portal has answered
  ASSERT_TRUE(generalSlotFrees());
  // At least one more refresh must follow the save; the exact number is left open.
  EXPECT_GE(pings, 2);
  EXPECT_FALSE(QVDPortal::PortalLibraryReconciliationRequired(portalClient()));
  EXPECT_EQ(QVDPortal::SettingsMeasurementCondition(QVDPortal::WorkspaceSettings(portalClient())), "M1");
  EXPECT_EQ(mPortal->store().settings(mDemo.workspaceID)["measurement_mode"].toString(), "M1");
  EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
}

// A save belongs to the workspace it was made in. Before it starts, a switch discards it; once
// sent, the portal may keep the change, but its answer must not replace the settings of the
// workspace now selected.
TEST_F(WorkspaceSettingsTest, ASwitchRightAfterAChangeDropsItsPendingSaveAndTheAnswerOfOneUnderWay) {
  const QString second = mPortal->addWorkspace("Second", mDemo.accountID);
  signInToDemo();
  QString message;

  // Switched before the save could start: nothing is sent.
  mPortal->clearRequests();
  occupyGeneralSlot();
  tolerances()->DefaultObs = "10";
  QVDPortal::QueueWorkspaceSettingsSave(portalClient());
  // The selection succeeds although the blocker still holds the general slot, so the change is
  // dropped while it is still waiting.
  ASSERT_TRUE(QVDPortal::SelectWorkspace(portalClient(), second, message)) << message.toStdString();
  releaseBlocker();
  ASSERT_TRUE(generalSlotFrees());
  EXPECT_TRUE(patches().isEmpty());
  EXPECT_EQ(tolerances()->DefaultObs, "2");  // the second workspace's settings stand

  // Switched while the PATCH is under way: the job succeeds and its answer is not kept.
  bool switched = false;
  mPortal->setRequestObserver([&](const PortalStandIn::Request& request) {
    // std::exchange returns the old value, so the first PATCH gets past this line and sets the
    // flag, and any later one returns here. The switch back to the demo workspace happens once.
    if (request.method != "PATCH" || std::exchange(switched, true)) return;
    EXPECT_TRUE(QVDPortal::SelectWorkspace(portalClient(), mDemo.workspaceID, message)) << message.toStdString();
  });
  // The second workspace is the selected one at this point, so this change is saved there.
  tolerances()->defaultIll = "D65";
  QVDPortal::QueueWorkspaceSettingsSave(portalClient());
  ASSERT_TRUE(generalSlotFrees());
  mPortal->setRequestObserver({});
  ASSERT_EQ(patches().size(), 1);
  EXPECT_EQ(mPortal->store().settings(second)["illuminant"].toString(), "D65");  // the portal took it
  EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
  EXPECT_TRUE(QVDPortal::WorkspaceResponseMatches(QVDPortal::WorkspaceSettings(portalClient()), mDemo.workspaceID));
  // D65 went to the second workspace; seeing D50 here shows that neither the local change nor the
  // late answer leaked into the demo workspace.
  EXPECT_EQ(tolerances()->defaultIll, "D50");  // the demo workspace's own settings
}

// A change waiting for the general slot is its client's: a second client, over a state of its
// own, starting its saves neither sends nor drops it.
TEST_F(WorkspaceSettingsTest, APendingSaveIsItsClientsAlone) {
  signInToDemo();
  occupyGeneralSlot();
  tolerances()->DefaultObs = "10";
  QVDPortal::QueueWorkspaceSettingsSave(portalClient());
  {
    // The state is declared before the client that refers to it, so it is destroyed after it. Both
    // are gone before the blocker is released.
    QVDPortal::PortalState otherState;
    QVDPortal::PortalClient other(otherState);
    QVDPortal::BeginWorkspaceSettingsSave(other);
    EXPECT_FALSE(QVDPortal::GeneralWorker(other)) << "the second client has nothing to save";
    // Discarding through the second client must leave the first client's waiting change alone,
    // which the PATCH further down proves.
    QVDPortal::Connection::discardPendingWorkspaceSettings(other);
  }
  releaseBlocker();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !patches().isEmpty() && !QVDPortal::GeneralWorker(portalClient()); }, 10000));
  ASSERT_EQ(patches().size(), 1);
  EXPECT_EQ(patches()[0]["observer"].toString(), "10");
}

// A change still waiting when its client ends (the program quits while another job runs) is
// kept on this computer and sent once the next start signs in.
TEST_F(WorkspaceSettingsTest, ASaveStillPendingWhenTheClientEndsGoesAtTheNextStart) {
  signInToDemo();
  occupyGeneralSlot();
  tolerances()->DefaultObs = "10";
  QVDPortal::QueueWorkspaceSettingsSave(portalClient());
  // Releasing lets the thread finish, but no events are processed before restart(), so the waiting
  // save gets no chance to start in this client.
  releaseBlocker();  // its end is never handled: the client goes first
  restart();
  // The portal still has the old observer, so the save was not sent while the first client was
  // shutting down.
  EXPECT_EQ(mPortal->store().settings(mDemo.workspaceID)["observer"].toString(), "2");
  // This helper waits for the general slot to free up, so a save started by signing in or
  // selecting is finished when it returns.
  signInToDemo();
  EXPECT_EQ(mPortal->store().settings(mDemo.workspaceID)["observer"].toString(), "10");
  // The portal's old "2" must not be applied over the kept change on the way in; the local set
  // ends with the user's "10".
  EXPECT_EQ(tolerances()->DefaultObs, "10");
}

}  // namespace
