#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "job_history/JobHistory.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "portal_state/QVDPortal.h"
#include "job_store/PortalSignIn.h"
#include "preferences/StorageSettings.h"
#include "job_store/JobStore.h"
#include "support/ColourManagement.h"
#include "support/TempFolder.h"
#include "support/TextPrinting.h"
#include "support/TestWorkPool.h"

// A job named `name` of one patch for each of `colors` (its title), with the notes and metadata.
inline T7NApp::PatchSetPtr makeHistoryJob(const QString& name, const QStringList& colors = {"Cyan"},
                                          const QString& notes = {},
                                          const QList<T7NApp::JobHistory::MetadataPair>& metadata = {}) {
  auto set = std::make_shared<PatchSet>();
  set->Name = name;
  set->Notes = notes;
  set->setMetadata(metadata);
  for (const QString& title : colors) {
    auto patch = ColorBarPatchDefinition::CreateBuild(std::make_shared<CMCMYK>(20, 40, 60, 0),
                                                      std::make_shared<CMLab>(60, 10, 30, "D50", "2"), "patch");
    patch->Title = title;
    set->addPatch(patch, false);
  }
  return set;
}

// A history database of its own in a temporary folder, open in a job store of its own made with a
// portal state of its own that tests set and hand to what they call:
// sign-in, workspace, and a page of portal jobs with their cached full records. Rows go in
// directly (any content, also what saving never writes) or through the module's own save.
class JobHistoryTest : public TempFolderTest {
protected:
  QVDPortal::PortalState portal;
  T7NApp::JobStore jobStore{portal, &testWorkPool()};

  using PatchSetPtr = T7NApp::PatchSetPtr;
  using Pairs = QList<T7NApp::JobHistory::MetadataPair>;

  static constexpr const char* kWorkspace = "ws-1";
  static constexpr const char* kUser = "user-a";
  static constexpr const char* kEmail = "a.user@example.com";

  void SetUp() override {
    TempFolderTest::SetUp();
    // Patches need colour management for their screen colours.
    ASSERT_TRUE(startColourManagement(path("data")));
    T7NCM::setSystemFolder({});
    T7NCM::setDefaultTolerance(std::make_shared<T7NCM::ToleranceSet>());
    jobStore.setHistory(T7NApp::HistoryDB().GetDatabase(historyFile(), StorageSettings::historyDatabaseKey(),
                                                        T7NApp::HistoryDB::kVersion));
    ASSERT_TRUE(jobStore.history());
  }
  void TearDown() override {
    jobStore.setHistory(nullptr);  // closed while its folder is there
    TempFolderTest::TearDown();
  }

  QString historyFile() const { return path("history.db"); }
  Sqlite::Connection& db() { return *jobStore.history(); }

  // A job identifier of 32 hexadecimal digits, numbered.
  static QString jobID(int number) { return QString("%1").arg(number, 32, 16, QChar('0')); }
  static QString captureOf(int number) { return QVDPortal::CaptureIDForHistoryJob(jobID(number)); }

  // --- Portal state ----------------------------------------------------------------------------

  // Signed in online as `user` with kWorkspace selected and its content bound.
  void signIn(bool owner = true, bool canViewAll = false, const QString& user = kUser) {
    signInToPortal(portal, kWorkspace, user, kEmail, owner, canViewAll);
  }

  // --- Rows written directly -------------------------------------------------------------------

  // One job as it may lie in the file; a null text is stored as NULL.
  struct Row {
    QString id{};
    QString title{};
    QString comment{};
    QString stamp{};
    QString workspace{kWorkspace};
    QString creator{kUser};
    QString email{};
    QStringList colors{};
    Pairs metadata{};
    QString data{};
  };

  // Through the store's history connection unless another is given.
  void insert(const Row& row, Sqlite::Connection* through = nullptr) {
    Sqlite::Connection& database = through ? *through : db();
    Sqlite::Statement job = database.prepare(
        "insert into history (id, stamp, title, comment, data, workspace_id, created_by_user_id, created_by_email)"
        " values (?, ?, ?, ?, ?, ?, ?, ?)");
    const QStringList values{row.id,   row.stamp,     row.title,   row.comment,
                             row.data, row.workspace, row.creator, row.email};
    for (int i = 0; i < values.size(); ++i) {
      if (values[i].isNull())
        job.bindNull(i + 1);
      else
        job.bindText(i + 1, values[i]);
    }
    job.step();
    for (const QString& color : row.colors)
      database.prepare("insert into colors (job_id, color) values (?, ?)").bindText(1, row.id).bindText(2, color).step();
    for (const auto& [key, value] : row.metadata)
      database.prepare("insert into metadata (job_id, key, value) values (?, ?, ?)")
          .bindText(1, row.id)
          .bindText(2, key)
          .bindText(3, value)
          .step();
  }

  // A job numbered n, saved at 2024-03-<day> 12:00:00 unless a stamp is given.
  void insertJob(int n, const QString& title, int day) { insertJob(n, title, day, Row{}); }
  void insertJob(int n, const QString& title, int day, Row row) {
    row.id = jobID(n);
    row.title = title;
    if (row.stamp.isNull()) row.stamp = QString("2024-03-%1 12:00:00").arg(day, 2, 10, QChar('0'));
    insert(row);
  }

  // --- Patch sets ------------------------------------------------------------------------------

  static PatchSetPtr makeJob(const QString& name, const QStringList& colors = {"Cyan"}, const QString& notes = {},
                             const Pairs& metadata = {}) {
    return makeHistoryJob(name, colors, notes, metadata);
  }

  // --- Portal jobs -----------------------------------------------------------------------------

  struct PortalJob {
    QString capture{};  // its capture identifier
    QString name{};
    QString comments{};
    QDateTime measuredAt{};
    QString createdBy{kUser};
    QStringList colors{"Cyan"};
    Pairs metadata{};
    QString displayName{};
    QString cacheKey{};  // where the full record is filed: the capture without hyphens unless given
  };

  // Holds a first page of the history workspace with these jobs and files their full records.
  void holdPortalPage(const QList<PortalJob>& jobs, qint64 offset = 0) {
    QJsonArray records;
    for (qsizetype i = 0; i < jobs.size(); ++i) {
      const PortalJob& job = jobs[i];
      const QJsonObject patchRecord = makeJob(job.name, job.colors)->toJSON(false, false, true, true);
      QJsonArray patches;
      for (qsizetype p = 0; p < job.colors.size(); ++p) patches.append(patchRecord.value(QString("patch_%1").arg(p)));
      QJsonObject summary{{"schema_version", 1}, {"patch_count", job.colors.size()}};
      QJsonObject record{{"workspace_id", kWorkspace},
                         {"record_kind", "job"},
                         {"source_platform", "ios"},
                         {"job_id", QString("portal-job-%1").arg(i)},
                         {"capture_id", job.capture},
                         {"created_by", job.createdBy},
                         {"creator", QJsonObject{{"user_id", job.createdBy},
                                                 {"display_name", job.displayName},
                                                 {"verified_email", job.createdBy + "@example.com"}}},
                         {"summary_snapshot", summary}};
      records.append(record);

      QJsonArray fields;
      for (const auto& [key, value] : job.metadata) fields.append(QJsonObject{{"key", key}, {"value", value}});
      record.insert("job_snapshot", QJsonObject{{"schema_version", 1},
                                                {"patches", patches},
                                                {"rows", 1},
                                                {"tolerances", patchRecord.value("tolerances")}});
      record.insert("measured_at", job.measuredAt.toUTC().toString(Qt::ISODate));
      record.insert("job_name", job.name);
      record.insert("comments", job.comments);
      record.insert("metadata", QJsonObject{{"fields", fields}});
      const QString key = job.cacheKey.isEmpty() ? QString(job.capture).remove('-') : job.cacheKey;
      portal.Cache()->SaveJobRecord(kEmail, kWorkspace, key, record);
    }
    const QJsonObject page{{"workspace_id", kWorkspace},
                           {"records", records},
                           {"offset", offset},
                           {"total", offset + records.size()},
                           {"limit", 50}};
    mPortalPage = QVDPortal::HistoryPage(page, offset, 50, portal.JobUploadMark());
  }
  // The portal's page as its search returns it to the browser, which hands it to the history;
  // none until holdPortalPage.
  T7NApp::PortalPage mPortalPage;

  static QDateTime at(int day, int hour = 12) { return QDateTime(QDate(2024, 3, day), QTime(hour, 0)); }

  static QStringList idsOf(const QList<T7NApp::JobHistoryPtr>& records) {
    QStringList ids;
    for (const auto& record : records) ids << record->jobID;
    return ids;
  }
  static QStringList namesOf(const QList<T7NApp::JobHistoryPtr>& records) {
    QStringList names;
    for (const auto& record : records) names << record->JobName;
    return names;
  }
};
