#include <QDateTime>
#include <QFile>
#include <QThread>
#include <unistd.h>
#include <atomic>
#include <thread>

#include "colour/cmDensity.h"
#include "colour/cmSpectral.h"
#include "job_history/HistorySalvage.h"
#include "job_history/JobHistory.h"
#include "platform/WorkPool.h"
#include "portal_state/QVDPortalModule.h"
#include "storage/T7NAppFixture.h"
#include "support/ChildProcess.h"
#include "support/MeasuredJob.h"

namespace {

class T7NAppJobs : public T7NAppTest {
protected:
  void SetUp() override {
    T7NAppTest::SetUp();
    signIn();
    start();
  }

  Sqlite::Connection& db() { return *jobStore.history(); }

  // A job row written directly, bound as given (NULL for a null text).
  void addRow(const QString& id, const QString& stamp, const QString& workspace, const QString& creator,
              const QString& data = {}) {
    auto insert = db().prepare(
        "insert into history (id, stamp, title, comment, data, workspace_id, created_by_user_id) values (?, ?, ?, ?, ?, ?, ?)");
    insert.bindText(1, id).bindText(2, stamp).bindText(3, "job " + id).bindText(4, "comment " + id);
    insert.bindText(5, data.isNull() ? record(id) : data);
    workspace.isNull() ? insert.bindNull(6) : insert.bindText(6, workspace);
    creator.isNull() ? insert.bindNull(7) : insert.bindText(7, creator);
    insert.step();
  }
  static QString record(const QString& id) {
    auto job = bar("Job " + id);
    QJsonObject json = job->toJSON(true, false, true, true);
    json.insert("id", id);
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
  }
  static QStringList ids(const QList<PatchSetPtr>& jobs) {
    QStringList result;
    for (const auto& job : jobs) result << job->ID;
    return result;
  }
};

// --- Saving -------------------------------------------------------------------------------------

TEST_F(T7NAppJobs, SavingWritesTheJobItsMetadataAndColoursAndReturnsTheStoredCopy) {
  const PatchSetPtr job = bar("  Press Run 12  ", {"Cyan", "Cyan ", ""}, "Shift B ",
                              {{"Operator ", " J. Smith"}, {"Operator", "Second"}, {"Épreuve", "ÉCRAN"}});
  job->ID = "own-id";

  const PatchSetPtr stored = jobStore.saveMeasuredJob(job);

  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->fixed);
  EXPECT_EQ(job->ID, "own-id");
  EXPECT_NE(stored->ID, job->ID);
  const QStringList history = rows(db(), "select id, title, comment, workspace_id, created_by_user_id, created_by_email, "
                                         "stamp, data from history");
  ASSERT_EQ(history.size(), 1);
  const QStringList columns = history.first().split('|');
  EXPECT_EQ(columns.mid(0, 6), (QStringList{stored->ID, "press run 12", "Shift B ", kWorkspace, kUser, kEmail}));
  const QJsonObject data = json(columns.mid(7).join('|'));
  EXPECT_EQ(data.value("name").toString(), "  Press Run 12  ");
  EXPECT_EQ(data.value("id").toString(), stored->ID);
  // One moment, to the second, in the row, its record and the copy.
  EXPECT_EQ(columns[6], data.value("stamp").toString());
  EXPECT_EQ(columns[6], stored->stamp.toString("yyyy-MM-dd HH:mm:ss"));
  EXPECT_LE(qAbs(stored->stamp.secsTo(QDateTime::currentDateTime())), 5);

  EXPECT_EQ(rows(db(), "select job_id, key, value from metadata order by rowid"),
            (QStringList{stored->ID + "|operator|j. smith", stored->ID + "|operator|second", stored->ID + "|épreuve|écran"}));
  EXPECT_EQ(rows(db(), "select job_id, color from colors order by rowid"),
            (QStringList{stored->ID + "|Cyan", stored->ID + "|Cyan", stored->ID + "|"}));
  EXPECT_EQ(saves, 1);
}

// A job's rows go in many to a statement, and a statement holds at most 999 values: a job of
// more patches and metadata than one statement holds keeps every row, in order.
TEST_F(T7NAppJobs, ALargeJobsColoursAndMetadataAreAllStoredInOrder) {
  QStringList names;
  for (int i = 0; i < 1000; ++i) names << QString("Patch %1").arg(i);
  QList<QPair<QString, QString>> metadata;
  for (int i = 0; i < 600; ++i) metadata.append({QString("Key %1").arg(i), QString("Value %1").arg(i)});

  const PatchSetPtr stored = jobStore.saveMeasuredJob(bar("Large", names, {}, metadata));

  ASSERT_TRUE(stored);
  QStringList colours, fields;
  for (const QString& name : names) colours << stored->ID + "|" + name;
  for (const auto& [key, value] : metadata) fields << stored->ID + "|" + key.toLower() + "|" + value.toLower();
  EXPECT_EQ(rows(db(), "select job_id, color from colors order by rowid"), colours);
  EXPECT_EQ(rows(db(), "select job_id, key, value from metadata order by rowid"), fields);
}

TEST_F(T7NAppJobs, AJobWithoutMetadataOrPatchesStillSaves) {
  const PatchSetPtr empty = bar("Empty", {});
  empty->setTolerances(T7NCM::defaultTolerance());  // a bar without patches has none of its own
  ASSERT_TRUE(jobStore.saveMeasuredJob(empty));
  EXPECT_EQ(count(db(), "history"), 1);
  EXPECT_EQ(count(db(), "metadata"), 0);
  EXPECT_EQ(count(db(), "colors"), 0);
}

TEST_F(T7NAppJobs, SavingTwiceAddsTwoJobs) {
  const PatchSetPtr job = bar("Twice");
  const PatchSetPtr first = jobStore.saveMeasuredJob(job);
  const PatchSetPtr second = jobStore.saveMeasuredJob(job);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->ID, second->ID);
  EXPECT_EQ(count(db(), "history"), 2);
  EXPECT_EQ(count(db(), "colors"), 2);
}

TEST_F(T7NAppJobs, TheStoredRecordIsTheJobsCompactJsonAndTheCopyIsWhatTheHistoryReadsBack) {
  // Texts that JSON must escape or that are not ASCII, and measured patches, so that the record
  // holds every kind of member.
  const QString awkward = QString::fromUtf8("Quote \" back\\slash\ttab\x01 Grün 青 😀");
  const PatchSetPtr job = bar(awkward, {}, awkward + " notes", {{awkward, awkward}, {"Run", "7"}});
  for (int i = 0; i < 3; ++i) {
    QList<double> bands;
    for (int nm = 380; nm <= 730; nm += 10) bands << 0.2 + 0.6 * ((nm / 10 + 7 * i) % 36) / 36.0;
    auto reference = ColorBarPatchDefinition::CreateGenericReference(std::make_shared<cmSpectral>(bands, "M0"), 100);
    reference->Title = awkward + QString::number(i);
    job->addPatch(reference, false);
    for (double& band : bands) band += 0.01 * i;
    reference->setSampleValue(std::make_shared<cmSpectral>(bands, "M0"));
  }

  const PatchSetPtr stored = jobStore.saveMeasuredJob(job);
  ASSERT_TRUE(stored);

  // Byte for byte the text that Qt's compact writer makes of the job's record, stored as text.
  Sqlite::Statement row = db().prepare("select data, typeof(data) from history");
  ASSERT_TRUE(row.step());
  QJsonObject expected = job->toJSON(true, false, true, true);
  expected.insert("id", stored->ID);
  EXPECT_EQ(row.columnBlob(0), QJsonDocument(expected).toJson(QJsonDocument::Compact));
  EXPECT_EQ(row.columnText(1), "text");

  // The copy decoded alongside the writing equals the job that the history decodes from its row.
  const auto record = T7NApp::JobHistory::GetHistoryRowByID(portalState, stored->ID, false, std::nullopt);
  ASSERT_TRUE(record && record->job());
  EXPECT_EQ(stored->toJSON(true, false, true, true), record->job()->toJSON(true, false, true, true));
  EXPECT_EQ(stored->count(), 3);
}

// A press sheet of `patches` measured patches: the paper, then process solids and tints,
// overprints, greys, builds and spot solids and tints in turn, each measured with a spectrum of its
// own, so that every role list is filled and the tints carry their solid and the paper.
T7NApp::PatchSetPtr pressSheet(int patches) {
  struct Kind {
    double c, m, y, k;  // none: a spot colour from a spectrum
    double tint;
  };
  static const Kind kinds[] = {
      {0, 0, 0, 0, 100},     {100, 0, 0, 0, 100}, {0, 100, 0, 0, 100},  {0, 0, 100, 0, 100},  {0, 0, 0, 100, 100},
      {50, 0, 0, 0, 100},    {25, 0, 0, 0, 100},  {0, 50, 0, 0, 100},   {0, 0, 0, 50, 100},   {0, 0, 0, 25, 100},
      {0, 100, 100, 0, 100}, {100, 0, 100, 0, 100}, {100, 100, 0, 0, 100}, {50, 40, 40, 0, 100}, {25, 19, 19, 0, 100},
      {20, 40, 60, 0, 100},  {70, 10, 30, 5, 100}, {-1, 0, 0, 0, 100},   {-1, 0, 0, 0, 50},    {-1, 0, 0, 0, 25},
      {-1, 0, 0, 0, 100},    {75, 0, 0, 0, 100},  {0, 0, 75, 0, 100},   {0, 0, 0, 75, 100}};
  auto job = std::make_shared<PatchSet>();
  job->Name = QString("Sheet of %1").arg(patches);
  for (int i = 0; i < patches; ++i) {
    // One paper leads the sheet, as on a press sheet; the other kinds repeat after it.
    const int kindIndex = i == 0 ? 0 : 1 + (i - 1) % int(std::size(kinds) - 1);
    const Kind& kind = kinds[kindIndex];
    PatchSet::Patch patch;
    if (kind.c < 0) {
      // The two tints after the first spot solid are its tints; the second solid stands alone.
      // The aims repeat with the kinds, as a bar's do from sheet to sheet, so that each contour is
      // searched once.
      auto aim = MeasuredJob::spectrum(kindIndex + 3);
      aim->name = QString(kindIndex == 20 ? "Other %1" : "Spot %1").arg((i - 1) / int(std::size(kinds) - 1));
      patch = ColorBarPatchDefinition::CreateGenericReference(aim, kind.tint);
    } else {
      patch = ColorBarPatchDefinition::CreateBuild(std::make_shared<CMCMYK>(kind.c, kind.m, kind.y, kind.k),
                                                   std::make_shared<CMLab>(90 - kind.c / 2 - kind.k / 2, kind.m / 3 - kind.c / 4,
                                                                           kind.y / 2 - kind.c / 3, "D50", "2"),
                                                   {});
    }
    patch->Title = QString("Patch %1").arg(i + 1);
    job->addPatch(patch, false);
    job->setMeasurement(patch, MeasuredJob::spectrum(i));
  }
  return job;
}

// The copy the save returns is decoded from the stored record's parts on several threads: it must
// be the job that the history reads back from the row, down to what the QC panel, the trend and
// the hot folder read of each patch.
TEST_F(T7NAppJobs, TheReturnedCopyOfALargeJobIsTheJobTheHistoryReadsBack) {
  // The curves are worked out again on one thread for the smaller sheet only: a large sheet's take
  // long, and its shares are split no differently.
  for (const auto& [patches, curvesAgain] : {std::pair{24, true}, std::pair{500, false}}) {
    SCOPED_TRACE(patches);
    const PatchSetPtr job = pressSheet(patches);
    const PatchSetPtr stored = jobStore.saveMeasuredJob(job);
    ASSERT_TRUE(stored);
    const auto record = T7NApp::JobHistory::GetHistoryRowByID(portalState, stored->ID, false, std::nullopt);
    ASSERT_TRUE(record && record->job());
    const PatchSetPtr read = record->job();

    const QJsonObject storedRecord = stored->toJSON(true, false, true, true);
    EXPECT_EQ(storedRecord, read->toJSON(true, false, true, true));
    EXPECT_TRUE(stored->fixed);
    // The density curves the save worked out on several threads are those one thread works out.
    const QJsonObject alone = curvesAgain ? pressSheet(patches)->toJSON(true, false, true, true) : storedRecord;
    int curves = 0;
    for (int i = 0; i < patches; ++i) {
      const QJsonValue optimal = storedRecord.value(QString("patch_%1").arg(i)).toObject().value("optimal");
      EXPECT_EQ(optimal, alone.value(QString("patch_%1").arg(i)).toObject().value("optimal")) << i;
      curves += optimal.toObject().contains("optimalcurve") ? 1 : 0;
    }
    EXPECT_GT(curves, patches / 4);
    {
      // The record written patch by patch, the large sheet's split on the pool, is Qt's text of the
      // whole record.
      Sqlite::Statement row = db().prepare("select data from history where id = ?");
      row.bindText(1, stored->ID);
      ASSERT_TRUE(row.step());
      QJsonObject expected = job->toJSON(true, false, true, true);
      expected.insert("id", stored->ID);
      EXPECT_EQ(row.columnBlob(0), QJsonDocument(expected).toJson(QJsonDocument::Compact));
    }
    EXPECT_EQ(stored->getOveralStatus(), read->getOveralStatus());
    const auto roleSizes = [](const PatchSet& set) {
      return QList<qsizetype>{set.substrates.size(), set.primaries.size(), set.PrimaryTints.size(), set.Blacks.size(),
                              set.blackTints.size(),  set.overprints.size(), set.Grays.size(),     set.Builds.size(),
                              set.spots.size(),       set.SpotTints.size(),  set.others.size()};
    };
    EXPECT_EQ(roleSizes(*stored), roleSizes(*read));
    EXPECT_EQ(roleSizes(*stored), roleSizes(*job));
    ASSERT_EQ(stored->count(), patches);
    ASSERT_EQ(read->count(), patches);

    const auto lab = [](const std::shared_ptr<CMLab>& value) {
      return value ? QList<double>{value->L(), value->a(), value->b()} : QList<double>{};
    };
    const auto density = [](const std::shared_ptr<cmDensity>& value) {
      return value ? QList<double>{value->C(), value->M(), value->Y(), value->V()} : QList<double>{};
    };
    for (qint64 i = 0; i < patches; ++i) {
      SCOPED_TRACE(i);
      const auto mine = stored->getPatchAtIdx(i);
      const auto theirs = read->getPatchAtIdx(i);
      EXPECT_EQ(mine->Title, theirs->Title);
      EXPECT_TRUE(mine->fixed);
      EXPECT_EQ(mine->LocalTolerances, stored->theTolerances);
      EXPECT_EQ(lab(mine->ReferenceLab()), lab(theirs->ReferenceLab()));
      EXPECT_EQ(lab(mine->getSampleLab()), lab(theirs->getSampleLab()));
      EXPECT_EQ(density(mine->GetReferenceDensity()), density(theirs->GetReferenceDensity()));
      EXPECT_EQ(density(mine->GetSampleDensity()), density(theirs->GetSampleDensity()));
      EXPECT_EQ(density(mine->GetSolidDensity()), density(theirs->GetSolidDensity()));
      // The paper each patch was judged against.
      EXPECT_EQ(mine->MeasuredSubstrate != nullptr, theirs->MeasuredSubstrate != nullptr);
      if (mine->MeasuredSubstrate && theirs->MeasuredSubstrate) {
        EXPECT_EQ(lab(mine->MeasuredSubstrate->ToLab()), lab(theirs->MeasuredSubstrate->ToLab()));
      }
      EXPECT_EQ(mine->Result, theirs->Result);
      EXPECT_EQ(mine->computedDE, theirs->computedDE);
    }
  }
}

// A save's record text and the decoding of its copy are split on the pool its store was made with;
// a store made without one saves the same sheet on the saving thread alone.
TEST_F(T7NAppJobs, AStoreSplitsItsSavesOnThePoolItWasMadeWithOrSavesAlone) {
  WorkPool pool(2);
  for (WorkPool* given : {&pool, static_cast<WorkPool*>(nullptr)}) {
    SCOPED_TRACE(given ? "with a pool" : "without one");
    QVDPortal::PortalState state;
    signInToPortal(state, kWorkspace, kUser, kEmail, true, false);
    T7NApp::JobStore store(state, given);
    store.setHistory(jobStore.history());
    const qint64 lentBefore = pool.helpersLent();
    // A sheet judged against its paper, its curves in the record: a megabyte of text, which splits.
    const PatchSetPtr stored = store.saveMeasuredJob(pressSheet(24));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->count(), 24);
    const auto record = T7NApp::JobHistory::GetHistoryRowByID(state, stored->ID, false, std::nullopt);
    ASSERT_TRUE(record && record->job());
    EXPECT_EQ(stored->toJSON(true, false, true, true), record->job()->toJSON(true, false, true, true));
    if (given) EXPECT_GT(pool.helpersLent(), lentBefore) << "the save's work never reached the store's pool";
    else EXPECT_EQ(pool.helpersLent(), lentBefore);
  }
}

// Each store follows the portal state it was made with, not one made after it (the one in use):
// the sign-in and workspace its saves, bindings and colour bars read, and the history it offers
// that state, which goes with the store.
TEST_F(T7NAppJobs, EachStoreServesThePortalStateItWasMadeWith) {
  QVDPortal::PortalState later;
  signInToPortal(later, "ws-2", "user-b", "b@example.com", true, false);
  const PatchSetPtr stored = jobStore.saveMeasuredJob(bar("Measured"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(rows(db(), "select workspace_id, created_by_user_id from history where id = ?", {stored->ID}),
            QStringList{"ws-1|user-a"});
  addRow("unbound", "2024-01-01 10:00:00", QString(), QString());
  EXPECT_TRUE(T7NApp::BindHistoryJobToWorkspace(portalState, "unbound", kWorkspace));
  EXPECT_EQ(T7NApp::ActiveColorBarOwner(portalState), (T7NApp::ColorBarOwner{kUser, kWorkspace}));
  EXPECT_EQ(T7NApp::HistoryUploadEntries(portalState, kWorkspace, true).size(), 2);

  const auto offered = [](QVDPortal::PortalState& state) {
    return bool(QVDPortal::Module::localHistory(state).hooks.JobIDsForCaptures);
  };
  EXPECT_TRUE(offered(portalState));
  EXPECT_FALSE(offered(later));
  EXPECT_EQ(T7NApp::history(later), nullptr);
  {
    T7NApp::JobStore other(later);
    other.setHistory(jobStore.history());
    const PatchSetPtr theirs = other.saveMeasuredJob(bar("Measured later"));
    ASSERT_TRUE(theirs);
    EXPECT_EQ(rows(db(), "select workspace_id, created_by_user_id from history where id = ?", {theirs->ID}),
              QStringList{"ws-2|user-b"});
    EXPECT_TRUE(offered(later));
    EXPECT_TRUE(offered(portalState)) << "a second store leaves the first one's state alone";
  }
  EXPECT_FALSE(offered(later)) << "the state of a store let go of still finds its history";
  EXPECT_EQ(T7NApp::history(later), nullptr);
  EXPECT_TRUE(offered(portalState));
}

// A measurement is never lost for want of the portal: working offline the job keeps the last
// known workspace and creator, and without them it is stored bound to none.
TEST_F(T7NAppJobs, AJobIsSavedWithTheWorkspaceAndCreatorKnownOrWithNone) {
  struct Case {
    const char* name;
    std::function<void()> change;
    QString workspace, creator, email;
  };
  const QList<Case> cases = {
      {"working offline", [this] { portalState.setUsingOfflineCache(true); }, "ws-1", kUser, kEmail},
      {"signed out", [this] { portalState.setSignedInUser({}, kEmail); }, "", "", ""},
      {"no workspace selected", [this] { portalState.setSelectedWorkspaceID({}); }, "", "", ""},
      {"content of another workspace", [this] { portalState.setWorkspaceContentID("ws-2"); }, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn();
    portalState.setUsingOfflineCache(false);
    c.change();
    const PatchSetPtr stored = jobStore.saveMeasuredJob(bar("Measured"));
    ASSERT_TRUE(stored);
    auto row = db().prepare("select workspace_id, created_by_user_id, created_by_email from history where id = ?");
    row.bindText(1, stored->ID);
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.columnText(0), c.workspace);
    EXPECT_EQ(row.columnText(1), c.creator);
    EXPECT_EQ(row.columnText(2), c.email);
  }
  EXPECT_FALSE(jobStore.saveMeasuredJob(nullptr));
  EXPECT_EQ(count(db(), "history"), cases.size());
}

TEST_F(T7NAppJobs, AFailedInsertUndoesTheWholeSave) {
  db().exec("create trigger second_colour before insert on colors when (select count(*) from colors where job_id = "
            "new.job_id) >= 1 begin select raise(abort, 'refused'); end;");

  EXPECT_FALSE(jobStore.saveMeasuredJob(bar("Half", {"Cyan", "Magenta"}, {}, {{"Operator", "Jo"}})));

  for (const char* table : {"history", "metadata", "colors"}) EXPECT_EQ(count(db(), table), 0) << table;
  EXPECT_EQ(saves, 0);
}

// A refused save tells why, in words of what to do, for the box to show. A history a save found
// damaged is not noted as closed sound, so that the next start checks and repairs it.
TEST_F(T7NAppJobs, ARefusedSaveSaysWhyAndADamagedHistoryIsCheckedAtTheNextStart) {
  ASSERT_TRUE(jobStore.saveMeasuredJob(bar("First")));
  const auto saveRefused = [this](const char* because) {
    QString whyNot;
    EXPECT_FALSE(jobStore.saveMeasuredJob(bar("Refused"), &whyNot)) << because;
    return whyNot;
  };

  {
    const auto history = jobStore.history();
    jobStore.setHistory(nullptr);
    EXPECT_TRUE(saveRefused("no history").contains("not open"));
    jobStore.setHistory(history);
  }
  {
    Sqlite::Connection otherCopy(historyFile(), StorageSettings::historyDatabaseKey(),
                                 Sqlite::Connection::OpenMode::OpenExisting);
    otherCopy.exec("begin exclusive");
    EXPECT_TRUE(saveRefused("busy").contains("busy"));
  }
  {
    const qint64 root = rows(db(), "select rootpage from sqlite_master where name = 'history'").value(0).toLongLong();
    const qint64 pageSize = rows(db(), "PRAGMA page_size").value(0).toLongLong();
    QFile file(historyFile());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek((root - 1) * pageSize + 100);
    file.write(QByteArray(16, '\x5a'));
    file.close();
    db().releaseCachedPages();
    const QString whyNot = saveRefused("damaged");
    EXPECT_TRUE(whyNot.contains("damaged")) << whyNot.toStdString();
    EXPECT_TRUE(whyNot.contains("stay on the sheet")) << whyNot.toStdString();
  }
  closeDatabases();
  EXPECT_FALSE(HistorySalvage::unchangedSinceClosed(historyFile())) << "the next start checks the history";
}

TEST_F(T7NAppJobs, SavingAndReadingFromTwoThreadsAtOnce) {
  constexpr int kJobs = 25;
  QList<PatchSetPtr> jobs;
  for (int i = 0; i < kJobs; ++i) jobs << bar(QString("Job %1").arg(i), {"Cyan", "Magenta"}, {}, {{"Run", QString::number(i)}});

  // A portal worker lists and binds jobs while the jobs are being saved.
  std::atomic<bool> saving = true;
  std::atomic<int> reads = 0;
  std::atomic<bool> shrank = false;
  std::thread worker([&] {
    qsizetype last = 0;
    while (saving || reads == 0) {
      const QList<PatchSetPtr> listed = T7NApp::HistoryJobsForPortal(portalState, kWorkspace, true);
      if (listed.size() < last) shrank = true;
      last = listed.size();
      if (!listed.isEmpty()) T7NApp::BindHistoryJobToWorkspace(portalState, listed.last()->ID, kWorkspace);
      ++reads;
    }
  });
  int saved = 0;
  for (const PatchSetPtr& job : jobs) saved += jobStore.saveMeasuredJob(job) ? 1 : 0;
  saving = false;
  worker.join();

  EXPECT_EQ(saved, kJobs);
  EXPECT_FALSE(shrank);
  EXPECT_EQ(T7NApp::HistoryJobsForPortal(portalState, kWorkspace, true).size(), kJobs);
  EXPECT_EQ(count(db(), "colors"), 2 * kJobs);
  EXPECT_EQ(count(db(), "metadata"), kJobs);
}

TEST_F(T7NAppJobs, TwoProgramsStartingWhileAThirdWritesBothKeepTheirHistory) {
  int locked[2];
  ASSERT_EQ(pipe(locked), 0);
  const pid_t writer = startChild([&] {
    auto database = openHistory();
    database->exec("begin exclusive");
    const char ready = 1;
    if (write(locked[1], &ready, 1) != 1) return 1;
    QThread::msleep(300);
    database->exec("commit");
    return 0;
  });
  char ready = 0;
  ASSERT_EQ(read(locked[0], &ready, 1), 1);
  // Each program starts up, opening the history while the writer holds it, and saves a job.
  QList<pid_t> programs;
  for (int i = 0; i < 2; ++i) {
    programs << startChild([&] {
      restart();
      return jobStore.history() && jobStore.saveMeasuredJob(bar(QString("Program %1").arg(i))) ? 0 : 1;
    });
  }
  EXPECT_EQ(exitCodeOf(writer), 0);
  for (const pid_t program : programs) EXPECT_EQ(exitCodeOf(program), 0) << "a program started without its history";
  EXPECT_EQ(count(db(), "history"), 2);
  close(locked[0]);
  close(locked[1]);
}

// --- Binding to a workspace ---------------------------------------------------------------------

TEST_F(T7NAppJobs, BindingFillsAnEmptyBindingOrConfirmsTheSameOne) {
  addRow("unbound", "2024-01-01 10:00:00", QString(), QString());
  addRow("same", "2024-01-01 10:00:00", " WS-1 ", kUser);
  addRow("other-ws", "2024-01-01 10:00:00", "ws-2", kUser);
  addRow("other-user", "2024-01-01 10:00:00", kWorkspace, "user-b");

  EXPECT_TRUE(T7NApp::BindHistoryJobToWorkspace(portalState, " unbound ", " ws-1 "));
  EXPECT_TRUE(T7NApp::BindHistoryJobToWorkspace(portalState, "same", kWorkspace));
  EXPECT_FALSE(T7NApp::BindHistoryJobToWorkspace(portalState, "other-ws", kWorkspace));
  EXPECT_FALSE(T7NApp::BindHistoryJobToWorkspace(portalState, "other-user", kWorkspace));
  EXPECT_FALSE(T7NApp::BindHistoryJobToWorkspace(portalState, "nobody-has-this", kWorkspace));
  EXPECT_FALSE(T7NApp::BindHistoryJobToWorkspace(portalState, "  ", kWorkspace));
  EXPECT_FALSE(T7NApp::BindHistoryJobToWorkspace(portalState, "unbound", "  "));

  EXPECT_EQ(rows(db(), "select id, workspace_id, created_by_user_id, created_by_email from history order by rowid"),
            (QStringList{QString("unbound|ws-1|user-a|") + kEmail, QString("same|ws-1|user-a|") + kEmail,
                         "other-ws|ws-2|user-a|<null>", "other-user|ws-1|user-b|<null>"}));

  // Binding again to the same values confirms them without writing.
  db().exec("create trigger no_writes before update on history begin select raise(abort, 'written'); end;");
  EXPECT_TRUE(T7NApp::BindHistoryJobToWorkspace(portalState, "unbound", kWorkspace));
  db().exec("drop trigger no_writes");
  // A new e-mail address is still written.
  portalState.setSignedInUser(kUser, "new@example.com");
  EXPECT_TRUE(T7NApp::BindHistoryJobToWorkspace(portalState, "unbound", kWorkspace));
  EXPECT_EQ(rows(db(), "select created_by_email from history where id = 'unbound'"), QStringList{"new@example.com"});
}

TEST_F(T7NAppJobs, BindingNeedsAWorkspaceActiveForHistory) {
  addRow("unbound", "2024-01-01 10:00:00", QString(), QString());
  portalState.setUsingOfflineCache(true);
  EXPECT_FALSE(T7NApp::BindHistoryJobToWorkspace(portalState, "unbound", kWorkspace));
  EXPECT_EQ(rows(db(), "select workspace_id from history"), QStringList{"<null>"});
}

// --- Jobs for the portal ------------------------------------------------------------------------

TEST_F(T7NAppJobs, JobsForThePortalAreTheWorkspacesOwnOldestFirst) {
  addRow("late", "2024-03-01 10:00:00", kWorkspace, kUser);
  addRow("early", "2024-01-01 10:00:00", kWorkspace, "");
  addRow("null-ws", "2024-02-01 10:00:00", QString(), QString());
  addRow("empty-ws", "2024-02-02 10:00:00", "", kUser);
  addRow("blank-ws", "2024-02-03 10:00:00", "   ", kUser);
  addRow("other-ws", "2024-02-04 10:00:00", "ws-2", kUser);
  addRow("empty-data", "2024-02-05 10:00:00", kWorkspace, kUser, " ");
  addRow("not-json", "2024-02-06 10:00:00", kWorkspace, kUser, "{oops");
  addRow("no-id", "2024-02-07 10:00:00", kWorkspace, kUser, R"({"type":"patchset","name":"x"})");
  addRow("after-bad", "2024-02-08 10:00:00", kWorkspace, " USER-A ");

  EXPECT_EQ(ids(T7NApp::HistoryJobsForPortal(portalState, " ws-1 ", true)),
            (QStringList{"early", "null-ws", "empty-ws", "blank-ws", "after-bad", "late"}));
  EXPECT_EQ(ids(T7NApp::HistoryJobsForPortal(portalState, kWorkspace, false)),
            (QStringList{"early", "after-bad", "late"}));
  EXPECT_TRUE(T7NApp::HistoryJobsForPortal(portalState, "ws-2", false).isEmpty());  // not the history workspace
  EXPECT_TRUE(T7NApp::HistoryJobsForPortal(portalState, "  ", true).isEmpty());

  // A member uploads only its own jobs; the owner also those without a creator.
  signIn(false);
  EXPECT_EQ(ids(T7NApp::HistoryJobsForPortal(portalState, kWorkspace, false)), (QStringList{"after-bad", "late"}));
}

TEST_F(T7NAppJobs, UploadEntriesFollowTheJobsOrderWithoutReadingRecordsAndTellTheUploadedOnes) {
  addRow("late", "2024-03-01 10:00:00", kWorkspace, kUser);
  addRow("early", "2024-01-01 10:00:00", kWorkspace, "");
  addRow("null-ws", "2024-02-01 10:00:00", QString(), QString());
  addRow("same-stamp-first", "2024-02-02 10:00:00", kWorkspace, kUser);
  addRow("same-stamp-second", "2024-02-02 10:00:00", kWorkspace, kUser);
  addRow("other-ws", "2024-02-04 10:00:00", "ws-2", kUser);
  addRow("not-json", "2024-02-06 10:00:00", kWorkspace, kUser, "{oops");
  addRow("other-user", "2024-02-07 10:00:00", kWorkspace, "user-b");
  const auto entries = [this](bool includeUnbound) {
    QStringList listed;
    for (const auto& entry : T7NApp::HistoryUploadEntries(portalState, " ws-1 ", includeUnbound))
      listed << entry.jobID + (entry.uploaded ? "*" : "");
    return listed;
  };
  // The listing of the jobs, in its order; a record that cannot become a job is found out only
  // when the job is read.
  EXPECT_EQ(entries(true), (QStringList{"early", "null-ws", "same-stamp-first", "same-stamp-second", "not-json", "late"}));
  EXPECT_EQ(entries(false), (QStringList{"early", "same-stamp-first", "same-stamp-second", "not-json", "late"}));
  EXPECT_FALSE(T7NApp::HistoryJobForPortal(portalState, "not-json"));
  EXPECT_FALSE(T7NApp::HistoryJobForPortal(portalState, "missing"));
  ASSERT_TRUE(T7NApp::HistoryJobForPortal(portalState, " late "));
  EXPECT_EQ(T7NApp::HistoryJobForPortal(portalState, " late ")->ID, "late");

  // Noted only in the job's own workspace, and counted as uploaded only while the job is bound to
  // it and to the signed-in creator.
  EXPECT_TRUE(T7NApp::MarkHistoryJobRecordCached(portalState, "late", kWorkspace, "portal-1"));
  EXPECT_TRUE(T7NApp::MarkHistoryJobRecordCached(portalState, "early", kWorkspace, "portal-2"));
  EXPECT_TRUE(T7NApp::MarkHistoryJobRecordCached(portalState, "null-ws", kWorkspace, "portal-3"));
  EXPECT_FALSE(T7NApp::MarkHistoryJobRecordCached(portalState, "late", kWorkspace, " "));
  EXPECT_EQ(entries(true), (QStringList{"early", "null-ws", "same-stamp-first", "same-stamp-second", "not-json", "late*"}));
  EXPECT_EQ(rows(db(), "select portal_job_id from job_keys where job_id in ('late', 'early', 'null-ws') order by job_id"),
            (QStringList{"portal-2", "portal-1", "<null>"}));
  // Saving the job again under its identifier forgets the note with the old row.
  db().exec("delete from history where id = 'late'");
  addRow("late", "2024-03-01 10:00:00", kWorkspace, kUser);
  EXPECT_EQ(entries(true).last(), "late");

  // A history whose keys were made before the note existed gets it when listed.
  db().exec("create table earlier_keys as select job_id, capture_id, stamp, workspace_id, creator, title, "
            "portal_job_id from job_keys");
  db().exec("drop table job_keys");
  db().exec("alter table earlier_keys rename to job_keys");
  EXPECT_EQ(entries(false).size(), 5);
  EXPECT_TRUE(T7NApp::MarkHistoryJobRecordCached(portalState, "late", kWorkspace, "portal-1"));
  EXPECT_EQ(entries(false).last(), "late*");
}

TEST_F(T7NAppJobs, JobIdentifiersOfCapturesComeFromTheStoredCaptureIDsWithoutReadingRecords) {
  const QString lower = "0123456789ab4def8123456789abcdef";
  const QString upper = "FEDCBA9876543210FEDCBA9876543210";
  const QString grouped = "11111111-2222-4333-8444-555555555555";
  const QString older = "aaaaaaaaaaaa0aaa0aaaaaaaaaaaaaaa";  // two jobs of one capture id
  const QString newer = "aaaaaaaaaaaa9aaa1aaaaaaaaaaaaaaa";
  const QString elsewhere = "bbbbbbbbbbbb4bbb8bbbbbbbbbbbbbbb";
  const QString colleagues = "cccccccccccc4ccc8ccccccccccccccc";
  const QString unreadable = "dddddddddddd4ddd8ddddddddddddddd";
  addRow(newer, "2024-03-01 10:00:00", kWorkspace, kUser);
  addRow(lower, "2024-01-01 10:00:00", kWorkspace, kUser);
  addRow(upper, "2024-01-02 10:00:00", kWorkspace, "");
  addRow(grouped, "2024-01-03 10:00:00", QString(), QString());
  addRow(older, "2024-01-04 10:00:00", kWorkspace, kUser);
  addRow(elsewhere, "2024-01-05 10:00:00", "ws-2", kUser);
  addRow(colleagues, "2024-01-06 10:00:00", kWorkspace, "user-b");
  addRow(unreadable, "2024-01-07 10:00:00", kWorkspace, kUser, "{oops");
  const auto capture = [](const QString& id) { return QVDPortal::CaptureIDForHistoryJob(id); };
  QSet<QString> asked{"99999999-9999-5999-8999-999999999999"};
  for (const QString& id : {lower, upper, grouped, older, elsewhere, colleagues, unreadable}) asked << capture(id);

  const QHash<QString, QString> found = T7NApp::HistoryJobIDsForCaptures(portalState, " ws-1 ", true, asked);
  EXPECT_EQ(found, (QHash<QString, QString>{{capture(lower), lower},
                                            {capture(upper), upper},
                                            {capture(grouped), grouped},
                                            {capture(newer), newer},
                                            {capture(unreadable), unreadable}}))
      << "the newest of one capture id; a record that is not JSON is never read";
  EXPECT_FALSE(T7NApp::HistoryJobIDsForCaptures(portalState, kWorkspace, false, asked).contains(capture(grouped)));
  EXPECT_EQ(T7NApp::HistoryJobIDsForCaptures(portalState, kWorkspace, true, {capture(lower)}).keys(),
            QList<QString>{capture(lower)});
  EXPECT_TRUE(T7NApp::HistoryJobIDsForCaptures(portalState, kWorkspace, true, {}).isEmpty());
  EXPECT_TRUE(
      T7NApp::HistoryJobIDsForCaptures(portalState, "ws-2", true, asked).isEmpty());  // not the history workspace

  signIn(false);  // a member: no job without a creator
  EXPECT_FALSE(T7NApp::HistoryJobIDsForCaptures(portalState, kWorkspace, false, asked).contains(capture(upper)));
  EXPECT_TRUE(T7NApp::HistoryJobIDsForCaptures(portalState, kWorkspace, false, asked).contains(capture(lower)));
}

// --- Portal renames -----------------------------------------------------------------------------

TEST_F(T7NAppJobs, PortalRenamesReachTheLocalJob) {
  addRow("job", "2024-01-01 10:00:00", kWorkspace, kUser);

  EXPECT_TRUE(
      T7NApp::UpdateHistoryJobFromPortal(portalState, " job ", kWorkspace, " USER-A ", "  New Name ", " New comment "));
  EXPECT_EQ(rows(db(), "select title, comment from history"), QStringList{"new name|New comment"});
  const QJsonObject data = json(rows(db(), "select data from history").first());
  EXPECT_EQ(data.value("name").toString(), "New Name");
  EXPECT_EQ(data.value("notes").toString(), "New comment");
  EXPECT_FALSE(data.value("patch_0").isUndefined());  // the rest of the record is kept

  // A change of letter case only is no change: nothing is written.
  db().exec("create trigger no_writes before update on history begin select raise(abort, 'written'); end;");
  EXPECT_TRUE(T7NApp::UpdateHistoryJobFromPortal(portalState, "job", kWorkspace, kUser, "NEW NAME", "new COMMENT"));
  EXPECT_FALSE(T7NApp::UpdateHistoryJobFromPortal(portalState, "job", kWorkspace, kUser, "Other", ""));
  db().exec("drop trigger no_writes");

  EXPECT_TRUE(T7NApp::UpdateHistoryJobFromPortal(portalState, "unknown", kWorkspace, kUser, "Name", ""));
  EXPECT_EQ(count(db(), "history"), 1);
}

TEST_F(T7NAppJobs, PortalRenamesAreCheckedBeforeAnythingIsWritten) {
  addRow("job", "2024-01-01 10:00:00", kWorkspace, kUser);
  addRow("unbound", "2024-01-01 10:00:00", QString(), kUser);
  addRow("no-creator", "2024-01-01 10:00:00", kWorkspace, QString());
  const QString name160(160, QChar(0x00E9));
  const QString comment5000(5000, 'c');

  struct Case {
    QString id, workspace, creator, name, comment;
    bool expected;
  };
  for (const Case& c : {Case{"job", kWorkspace, kUser, name160, comment5000, true},
                        Case{"job", kWorkspace, kUser, name160 + "x", "", false},
                        Case{"job", kWorkspace, kUser, "Name", comment5000 + "c", false},
                        Case{"job", kWorkspace, kUser, "   ", "", false},
                        Case{"job", kWorkspace, kUser, "Name", "", true},
                        Case{"job", "ws-2", kUser, "Name", "", false},
                        Case{"job", kWorkspace, "user-b", "Name", "", false},
                        Case{"job", kWorkspace, " ", "Name", "", false},
                        Case{"unbound", kWorkspace, kUser, "Name", "", false},
                        Case{"no-creator", kWorkspace, kUser, "Name", "", false}}) {
    EXPECT_EQ(T7NApp::UpdateHistoryJobFromPortal(portalState, c.id, c.workspace, c.creator, c.name, c.comment),
              c.expected)
        << c.id.toStdString() << " " << c.workspace.toStdString() << " " << c.creator.toStdString() << " "
        << c.name.size() << " " << c.comment.size();
  }
  EXPECT_EQ(rows(db(), "select title, comment from history where id = 'job'"), QStringList{"name|"});
}

}  // namespace
