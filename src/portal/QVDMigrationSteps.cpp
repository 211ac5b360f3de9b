// The two steps of a migration run: each chosen legacy library becomes a new workspace library
// with all its colours, each chosen colour bar a local and workspace colour bar. A step passes
// over what is done or unreadable and stops at the first failure; what it finished stays
// migrated and recorded, so the next run offers the rest.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "library_store/SpotColorLibrary.h"
#include "model/PatchSet.h"
#include "portal/QVDMigrationInventory.h"
#include "portal/QVDPortalColorBars.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalLibraries.h"
#include "portal_state/QVDPortal.h"
#include "colour_bar_store/ColorBarStore.h"

namespace {

QString quoted(const QString& name) { return QStringLiteral("\u201C") + name + QStringLiteral("\u201D"); }

// A blank reason leaves the text as it is, without a trailing space.
QString withReason(const QString& text, const QString& reason) {
  return reason.trimmed().isEmpty() ? text : text + QLatin1Char(' ') + reason;
}

// Copies of the colours a workspace library can hold, in stored order.
QList<std::shared_ptr<CMColor>> migratableColours(const SpotColorLibrary& library) {
  // A stored colour of any other type is left out without notice here. MigrateOneLibrary notices
  // it, since the list then comes out shorter than the count taken by SQL.
  QList<std::shared_ptr<CMColor>> colours;
  for (const auto& colour : library.Colors) {
    if (const auto spectral = std::dynamic_pointer_cast<cmSpectral>(colour))
      colours << spectral->Copy();
    else if (const auto lab = std::dynamic_pointer_cast<CMLab>(colour))
      colours << lab->Copy();
  }
  return colours;
}

}  // namespace

// --- Libraries -----------------------------------------------------------------------------------

bool QVDMigrationInventory::MigrateLibraries(const QStringList& files, qint64& migrated, qint64& skipped,
                                             QString& errorText) {
  // Both counts start anew on each call and keep what was reached when the step stops early, so
  // they are meaningful after a false return too.
  migrated = 0;
  skipped = 0;
  if (files.isEmpty()) return true;
  try {
    if (!QVDPortal::WorkspaceColorLibrariesResponse(mClient)) {
      errorText = QStringLiteral("The workspace library list is not ready. Refresh your workspace, then try the "
                                 "migration again.");
      return false;
    }
    // Every copy of the step lives here, so that none outlives it, whichever way it ends.
    const QTemporaryDir folder(TemporaryFolderTemplate());
    // The first false ends the loop. A library that is merely passed over returns true and does
    // not stop the ones after it.
    for (const QString& file : files) {
      if (!MigrateOneLibrary(folder, file, migrated, skipped, errorText)) return false;
    }
    if (migrated > 0) mClient.portal().BeginBackgroundRefresh();
    return true;
  } catch (const std::exception& error) {
    errorText = QStringLiteral("The Vexo Orvel 1 libraries could not be migrated: ") + QString::fromUtf8(error.what());
    return false;
  }
}

// True means that the step may go on, not that the library was migrated: only `migrated` and
// `skipped` tell these apart. A file that does not pass as a legacy library raises neither count.
bool QVDMigrationInventory::MigrateOneLibrary(const QTemporaryDir& folder, const QString& file, qint64& migrated,
                                              qint64& skipped, QString& errorText) {
  if (!IsLegacyLibraryFile(file)) return true;
  const QString copy = TemporaryCopy(folder, file, QFileInfo(file).fileName());
  if (copy.isEmpty()) {
    ++skipped;
    return true;
  }
  // The copy goes whatever the outcome; the source library is closed before it.
  const auto removeCopy = qScopeGuard([&copy] { QFile::remove(copy); });
  SpotColorLibrary source(copy, false);
  const auto closeSource = qScopeGuard([&source] { source.disconnect(); });
  if (!source.Live()) {
    ++skipped;
    return true;
  }
  // Two independent readings are compared: the number of rows SQL counts, -1 when that fails, and
  // the colours that were really decoded.
  const qint64 sourceCount = RawLibraryColorCount(&source);
  const QList<std::shared_ptr<CMColor>> colours = migratableColours(source);
  // A damaged file that cannot count its colours gives what it reads; the user chose it so.
  const bool damagedButReadable = sourceCount < 0 && !colours.isEmpty();
  // With 120 rows and 118 decoded colours the step stops, as it does with 0 rows. With a count of
  // -1 it goes on if 40 colours were decoded and stops if none were.
  if (!damagedButReadable && (sourceCount <= 0 || colours.size() != sourceCount)) {
    errorText = QStringLiteral("The library %1 could not be migrated safely because %2 of %3 stored colors could be "
                               "read. The original file was not changed.")
                    .arg(quoted(SourceLibraryName(file)))
                    .arg(colours.size())
                    .arg(sourceCount);
    return false;
  }
  if (LibraryWasAlreadyMigrated(file, colours.size())) {
    ++skipped;
    return true;
  }
  // A library that counts as migrated has returned above, so an ID still on record here belongs to
  // a run that did not finish. Its target is removed before a new one is made, or the workspace
  // would keep both.
  if (!MigrationLibraryID(file).isEmpty()) {
    QString reason;
    if (!RemoveIncompleteMigration(file, reason)) {
      errorText = QStringLiteral("The incomplete migration for %1 could not be restarted. ")
                      .arg(quoted(SourceLibraryName(file))) +
                  reason;
      return false;
    }
  }
  // Chosen only after the removal above, so that the half-made library no longer stands in the way
  // of its own name.
  const QString name = LibraryNameForMigration(file);
  if (name.isEmpty()) {
    ++skipped;
    return true;
  }
  QString reason;
  const std::shared_ptr<SpotColorLibrary> target = SpotColorLibrary::CreateWorkspaceLibrary(mClient.portal(), name, reason);
  // Nothing has been recorded for the new library at this point, so this failure has no record to
  // take back.
  if (!target) {
    errorText = QStringLiteral("The library %1 could not be created: ").arg(quoted(name)) + reason;
    return false;
  }
  // Recorded before any colour is sent: an import that never ends leaves a record that lets the
  // next run find and remove the half-made library.
  MarkLibraryMigrated(file, target->PortalLibraryID);
  const auto response = QVDPortal::ImportWorkspaceColors(mClient, target->PortalWorkspaceID, target->PortalLibraryID, colours,
                                                         QFileInfo(file).fileName(), reason);
  // The guard disconnects once more on return, so disconnect() has to bear a second call.
  source.disconnect();
  if (response) {
    MarkLibraryMigrated(file, target->PortalLibraryID);
    target->disconnect();
    ++migrated;
    return true;
  }
  errorText = withReason(QStringLiteral("The colors in %1 could not be migrated.").arg(quoted(name)), reason);
  // The record goes only when the deletion is confirmed. Otherwise it keeps the ID by which the
  // next run can find the remainder.
  if (target->DeleteConfirmed()) ClearLibraryMigrationRecord(file);
  target->disconnect();
  return false;
}

// A name must be free both locally and in the workspace. The number is always added to the base,
// not to the last candidate: if "Inks" and "Inks v1" are taken, the result is "Inks v2".
QString QVDMigrationInventory::LibraryNameForMigration(const QString& file) {
  try {
    const QString base = SourceLibraryName(file);
    if (base.isEmpty()) return {};
    QString candidate = base;
    for (qint64 n = 1; !SpotColorLibrary::CanAddLibraryWithName(candidate) || WorkspaceLibraryNameExists(candidate);
         ++n)
      candidate = base + QStringLiteral(" v") + QString::number(n);
    return candidate;
  } catch (const std::exception&) {
    // The caller takes an empty name as a reason to skip this library, so a failed lookup does not
    // end the whole step.
    return {};
  }
}

// --- Colour bars ---------------------------------------------------------------------------------

bool QVDMigrationInventory::MigrateColorBars(T7NApp::ColorBarRegistry& list, const QList<LegacyColorBar>& colorBars,
                                             qint64& migrated, qint64& skipped, QString& errorText) {
  migrated = 0;
  skipped = 0;
  try {
    for (const LegacyColorBar& legacy : colorBars) {
      if (!legacy.colorBar || ColorBarWasAlreadyMigrated(list, legacy.fingerprint)) {
        ++skipped;
        continue;
      }
      // The bar is rebuilt from its JSON, so that the new name below goes to the copy and the
      // legacy bar keeps its own.
      const QJsonObject record = legacy.colorBar->toJSON(false, false, true, true);
      auto copy = std::make_shared<PatchSet>(&record, false);
      copy->Name = ColorBarNameForMigration(list, legacy.colorBar->Name);
      // Stored locally first, because the upload works from the stored bar. If the upload is
      // refused, the local one is removed again, so that no bar stays behind in one place only.
      const T7NApp::PatchSetPtr stored = T7NApp::AddMigratedColorBar(list, copy);
      if (!stored) {
        errorText = QStringLiteral("The color bar %1 could not be migrated.").arg(quoted(copy->Name));
        return false;
      }
      QString reason;
      const std::shared_ptr<QVDWorkspace> workspace = mClient.portal().SelectedWorkspace();
      if (!QVDPortal::ImportWorkspaceColorBar(mClient, workspace ? workspace->ID : QString(), stored.get(), reason)) {
        T7NApp::removeColorbar(list, stored);
        errorText = withReason(QStringLiteral("The color bar %1 could not be uploaded.").arg(quoted(copy->Name)), reason);
        return false;
      }
      // Recorded only after both the local store and the upload succeeded, unlike a library, which
      // is recorded before its colours are sent. A bar that failed is therefore offered again.
      MarkColorBarMigrated(legacy.fingerprint, stored->ID);
      ++migrated;
    }
    return true;
  } catch (const std::exception& error) {
    errorText = QStringLiteral("The selected color bars could not be migrated: ") + QString::fromUtf8(error.what());
    return false;
  }
}

// A blank name becomes "Untitled color bar", and a second such bar "Untitled color bar v1".
QString QVDMigrationInventory::ColorBarNameForMigration(const T7NApp::ColorBarRegistry& list, const QString& name) {
  QString base = name.trimmed();
  if (base.isEmpty()) base = QStringLiteral("Untitled color bar");
  QString candidate = base;
  for (qint64 n = 1; ColorBarNameExists(list, candidate); ++n) candidate = base + QStringLiteral(" v") + QString::number(n);
  return candidate;
}

// Case and outer spaces do not count: " Press A " and "press a" are the same name. Null entries in
// the list are passed over.
bool QVDMigrationInventory::ColorBarNameExists(const T7NApp::ColorBarRegistry& list, const QString& name) {
  try {
    const QString key = name.trimmed().toLower();
    if (key.isEmpty()) return false;
    for (const auto& colorBar : list.colorBars)
      if (colorBar && colorBar->Name.trimmed().toLower() == key) return true;
    return false;
  } catch (const std::exception&) {
    // Answering false also ends the search in ColorBarNameForMigration, which then keeps its
    // current candidate.
    return false;
  }
}
