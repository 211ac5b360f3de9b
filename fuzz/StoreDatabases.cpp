// The program's own databases as a start finds them: the input is both the history and the
// colour-bar database, enciphered with the store's keys (raw keys here, which spare the key
// derivation), opened as start-up opens them, searched, let go of and opened again. Whatever
// their pages hold, each ends opened, or kept aside and replaced, or refused; nothing may crash,
// hang or read memory that is not its own.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <memory>

#include "fuzz/ColourScience.h"
#include "fuzz/FuzzTarget.h"
#include "job_history/JobHistory.h"
#include "portal_state/QVDPortal.h"
#include "preferences/StorageSettings.h"
#include "preferences/Preferences.h"
#include "colour_bar_store/ColorBarStore.h"
#include "job_store/JobStore.h"

namespace {

const QString kKey = QStringLiteral("x'2f4e6a81c3d5b7092e4f6a8c1d3b5e7f90a2c4e6081b3d5f7a9c2e4b6d8f0a13'");
const QString kWorkspace = QStringLiteral("ws-fuzz");

void writeAs(const QByteArray& content, const QString& file) {
  QFile out(file);
  if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(content);
}

// Signed in to a workspace whose content the history is bound to, so that a search reads it.
void signIn(QVDPortal::PortalState& portal) {
  auto workspace = std::make_shared<QVDWorkspace>();
  workspace->ID = kWorkspace;
  workspace->Role = QStringLiteral("owner");
  portal.setWorkspaces({workspace});
  portal.setSelectedWorkspaceID(kWorkspace);
  portal.setWorkspaceContentID(kWorkspace);
  portal.setSignedInUser(QStringLiteral("fuzz-user"), QStringLiteral("fuzz@example.com"));
}

}  // namespace

ORVEL_FUZZ_TARGET(StoreDatabases) {
  FuzzInput::startColourScience();
  StorageSettings::setHistoryDatabaseKey(kKey);
  StorageSettings::setColorBarDatabaseKey(kKey);
  const QString folder = QDir(Folders::applicationData()).absoluteFilePath(QStringLiteral("store"));
  // Each input starts from an empty folder, so that files kept aside do not pile up.
  if (folder.isEmpty() || !QFileInfo(folder).isAbsolute()) std::abort();
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  const QByteArray content = FuzzInput::bytes(data, size);
  writeAs(content, QDir(folder).filePath(QLatin1String(T7NApp::kHistoryFileName)));
  writeAs(content, QDir(folder).filePath(QLatin1String(T7NApp::kColorBarFileName)));

  QVDPortal::PortalState portal;
  signIn(portal);
  T7NApp::JobStore jobs(portal);
  for (int open = 0; open < 2; ++open) {
    // The second open meets what the first found: a file whose statements found damage is
    // checked again and repaired.
    T7NApp::ColorBarRecovery bars;
    T7NApp::setColorBars(T7NApp::OpenColorBarDatabase(folder, &bars));
    T7NApp::ColorBarRegistry listed(portal);
    T7NApp::LoadColorBars(listed);
    T7NApp::HistoryRecovery recovery;
    jobs.setHistory(T7NApp::OpenHistoryDatabase(folder, {}, &recovery));
    T7NApp::JobHistory::Search(portal, {{}, kWorkspace}, {});
    jobs.setHistory(nullptr);
    T7NApp::setColorBars(nullptr);
  }
  T7NApp::reset();
  StorageSettings::reset();
}
