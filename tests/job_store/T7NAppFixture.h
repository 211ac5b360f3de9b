#pragma once

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <memory>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/ModalQuestions.h"
#include "database/Sqlite.h"
#include "portal_state/QVDPortal.h"
#include "PortalSignIn.h"
#include "preferences/StorageSettings.h"
#include "preferences/Preferences.h"
#include "colour_bar_store/ColorBarStore.h"
#include "job_store/JobStore.h"
#include "preferences/T7NDictionary.h"
#include "support/TempFolder.h"
#include "support/TestWorkPool.h"

// A fresh application data folder, preferences and portal state for every test of the job and
// colour-bar stores, with helpers that build colour bars and jobs, sign in to a workspace and look into the
// database files directly.
class T7NAppTest : public TempFolderTest {
protected:
  // The portal state the test hands to what it calls, and the job store made with it, as the
  // shell owns the program's.
  QVDPortal::PortalState portalState;
  T7NApp::JobStore jobStore{portalState, &testWorkPool()};

  using PatchSetPtr = T7NApp::PatchSetPtr;

  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    // Patches need colour management for their screen colours.
    if (!T7NCM::LabTosRGBTransform()) {
      const QString store = path("cmyk");
      ASSERT_TRUE(QDir().mkpath(store));
      T7NCM::setCmykFolder(store);
      T7NCM::setSystemFolder(dataFolder());
      T7NCM::Initialize();
    }
    T7NCM::setSystemFolder(dataFolder());
    T7NCM::setDefaultTolerance(std::make_shared<T7NCM::ToleranceSet>());
    preferences = std::make_unique<T7NDictionary>(path("Orvel.prefs"), QString());
    T7NApp::setPreferences(preferences.get());
  }
  void TearDown() override {
    jobStore.setHistory(nullptr);  // closed while its folder is there
    TempFolderTest::TearDown();
  }

  QString dataFolder() const { return path("data"); }
  QString dataFile(const QString& name) const { return QDir(dataFolder()).filePath(name); }
  QString historyFile() const { return dataFile("history.db"); }
  QString colorBarFile() const { return dataFile("colorbars.db"); }

  // Start-up as the application runs it; `restart` first drops every handle and the list of
  // colour bars, as a new run would. The saves the store tells of are counted in `saves`, where
  // the portal's sync would hear them.
  void start() {
    T7NApp::init(jobStore, colorBars());
    savesHeard = T7NApp::listenToSaves([this] { ++saves; });
  }
  void restart() {
    closeDatabases();
    mColorBars = std::make_unique<T7NApp::ColorBarRegistry>(portalState);
    T7NApp::setPreferences(preferences.get());
    start();
  }
  // Lets go of both databases (and the store's module state: preferences, shortcut), as the end
  // of a run does, so that the files can be looked into, changed or opened again.
  void closeDatabases() {
    T7NApp::reset();
    T7NApp::resetColorBars();
    jobStore.setHistory(nullptr);
  }
  // The list of saved colour bars of this run, as the shell would own it.
  T7NApp::ColorBarRegistry& colorBars() const { return *mColorBars; }

  // --- Bars and jobs ---------------------------------------------------------------------------

  static std::shared_ptr<ColorBarPatchDefinition> patch(const QString& title) {
    auto definition = ColorBarPatchDefinition::CreateBuild(std::make_shared<CMCMYK>(20, 40, 60, 0),
                                                           std::make_shared<CMLab>(60, 10, 30, "D50", "2"), "patch");
    definition->Title = title;
    return definition;
  }

  static PatchSetPtr bar(const QString& name, const QStringList& patchTitles = {"Cyan"}, const QString& notes = {},
                         const QList<PatchSet::MetadataPair>& metadata = {}) {
    auto set = std::make_shared<PatchSet>();
    set->Name = name;
    set->Notes = notes;
    set->setMetadata(metadata);
    for (const QString& title : patchTitles) set->addPatch(patch(title), false);
    return set;
  }

  // --- Portal ----------------------------------------------------------------------------------

  static constexpr const char* kWorkspace = "ws-1";
  static constexpr const char* kUser = "user-a";
  static constexpr const char* kEmail = "A.User@example.com";

  // Signed in as kUser, online, with kWorkspace selected, its content bound and the given rights.
  void signIn(bool owner = true, bool canViewAll = false) {
    signInToPortal(portalState, kWorkspace, kUser, kEmail, owner, canViewAll);
  }

  // --- Looking into the files ------------------------------------------------------------------

  static std::unique_ptr<Sqlite::Connection> openFile(const QString& file, const QString& key) {
    return std::make_unique<Sqlite::Connection>(file, key, Sqlite::Connection::OpenMode::OpenExisting);
  }
  std::unique_ptr<Sqlite::Connection> openHistory() const { return openFile(historyFile(), StorageSettings::historyDatabaseKey()); }
  std::unique_ptr<Sqlite::Connection> openColorBars() const {
    return openFile(colorBarFile(), StorageSettings::colorBarDatabaseKey());
  }

  // Every row of the query, its columns joined by "|" (NULL written as "<null>").
  static QStringList rows(Sqlite::Connection& database, const QString& sql, const QStringList& values = {}) {
    Sqlite::Statement query = database.prepare(sql);
    for (int i = 0; i < values.size(); ++i) query.bindText(i + 1, values.at(i));
    QStringList result;
    while (query.step()) {
      QStringList columns;
      for (int c = 0; c < query.columnCount(); ++c) columns << (query.isNull(c) ? QString("<null>") : query.columnText(c));
      result << columns.join('|');
    }
    return result;
  }
  static qint64 count(Sqlite::Connection& database, const QString& table) {
    return rows(database, QString("select count(*) from %1").arg(table)).value(0).toLongLong();
  }

  static QJsonObject json(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

  std::unique_ptr<T7NDictionary> preferences;
  int saves = 0;
  T7NApp::SaveListeners::Registration savesHeard;

private:
  std::unique_ptr<T7NApp::ColorBarRegistry> mColorBars = std::make_unique<T7NApp::ColorBarRegistry>(portalState);
};
