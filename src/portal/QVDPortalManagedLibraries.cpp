// The catalogue-library records of the managed-libraries reply, the list the sync works through,
// the measurement conditions and revision texts of the generated files, the routes of the paged
// requests, and the prefetch of the further conditions.

#include "portal/QVDPortalManagedLibraries.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QDebug>
#include <algorithm>
#include <cmath>
#include <limits>
#include <exception>
#include <mutex>

#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalLibrarySyncModule.h"
#include "portal/QVDPortalSettings.h"
#include "portal/QVDPortalWorkspaceSettings.h"

namespace {

// The fixed order here is the order in which further conditions are listed and built. A code
// outside this list is never offered by a library, and in a revision it gives way to the
// workspace's condition.
const QStringList kConditions{QStringLiteral("M0"), QStringLiteral("M1"), QStringLiteral("M2")};

// A value that is not a string gives empty text, which matches no known code. As " m1 " becomes
// "M1" here, later checks can compare plainly.
QString condition(const QJsonValue& value) { return value.toString().trimmed().toUpper(); }

bool isHttps(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
         !url.host().isEmpty();
}

bool isChecksum(const QString& text) {
  static const QRegularExpression sha256(QStringLiteral("^[0-9a-fA-F]{64}$"));
  return sha256.match(text).hasMatch();
}

// Encoding also covers "/", "?" and "&", so an id stays a single segment and cannot change the
// route: "a/b" becomes "a%2Fb".
QString pathSegment(const QString& id) { return QString::fromLatin1(QUrl::toPercentEncoding(id.trimmed())); }

QString paging(qint64 offset, qint64 limit) {
  return QStringLiteral("offset=%1&limit=%2").arg(offset).arg(limit);
}

}  // namespace

qint64 QVDPortal::LibrarySync::count(const QJsonValue& value) {
  // A number sent as text, such as "12", is not converted and counts as 0.
  if (!value.isDouble()) return 0;
  const double number = value.toDouble();
  if (!(number > 0)) return 0;  // negative, zero and NaN alike
  // A count past what 64 bits hold is as good as endless; the sums that use it saturate.
  constexpr double kLargest = 9.0e18;
  // Converting a double beyond the 64-bit range is undefined, so the cap comes before the cast. A
  // fraction is cut off: 2.7 gives 2 and 0.5 gives 0.
  return number >= kLargest ? qint64(kLargest) : qint64(number);
}

std::optional<QVDLibraryArtifact> QVDLibraryArtifact::FromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject json = value.toObject();
  QVDLibraryArtifact artifact;
  // Lower case keeps the revision text built from this checksum the same when the portal only
  // changes the case of its digits.
  artifact.ChecksumSHA256 = json.value("checksum_sha256").toString().trimmed().toLower();
  artifact.FileName = json.value("file_name").toString().trimmed();
  artifact.MeasurementCondition = condition(json.value("measurement_condition"));
  artifact.DownloadURL = json.value("download_url").toString().trimmed();
  // A missing size reads as 0 and does not reject the artifact; only the address, the checksum and
  // the file name decide that.
  artifact.SizeBytes = QVDPortal::LibrarySync::count(json.value("size_bytes"));
  // An artifact that could arrive over plain HTTP, or could not be checked, is not fetched at all.
  if (!isHttps(artifact.DownloadURL) || !isChecksum(artifact.ChecksumSHA256) || artifact.FileName.isEmpty())
    return std::nullopt;
  return artifact;
}

std::optional<QVDLibrary> QVDLibrary::FromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject json = value.toObject();
  QVDLibrary library;
  library.ID = json.value("library_id").toString().trimmed();
  if (library.ID.isEmpty()) return std::nullopt;
  library.DisplayName = json.value("display_name").toString().trimmed();
  library.UpdatedAt = json.value("updated_at").toString();
  // Without a boolean here the library counts as unavailable, and the sync steps pass over it.
  library.IsAvailable = json.value("is_available").toBool(false);
  library.ColorCount = QVDPortal::LibrarySync::count(json.value("color_count"));
  const auto offer = [&](const QString& code) {
    if (kConditions.contains(code) && !library.MeasurementConditions.contains(code)) library.MeasurementConditions << code;
  };
  // The offered conditions are the union of the listed codes and those of the usable artifacts: a
  // library that lists only M0 but has an M2 artifact offers both.
  for (const QJsonValue& code : json.value("measurement_conditions").toArray()) offer(condition(code));
  for (const QJsonValue& element : json.value("artifacts").toArray()) {
    if (auto artifact = QVDLibraryArtifact::FromJson(element)) {
      // An artifact with an unknown condition adds no offer but is still kept in the list.
      offer(artifact->MeasurementCondition);
      library.Artifacts << *artifact;
    }
  }
  return library;
}

namespace QVDPortal {

qint64 ManagedLibrariesReplyBytes() {
  const ConnectionSettings settings = Settings();
  const qint64 most = std::numeric_limits<qint64>::max();
  // At least 1, as the next line divides by it.
  const qint64 each = std::max<qint64>(settings.managedLibraryBytes, 1);
  // Dividing first tests for overflow without causing it. With the default settings the result is
  // 2000 * 4096 = 8,192,000 bytes.
  return settings.maxManagedLibraries > most / each ? most : settings.maxManagedLibraries * each;
}

namespace {
QString raiseToRead(const QString& reason) {
  return reason + QStringLiteral(" Raise the setting \u201C%1\u201D to read them.").arg(QLatin1String(kManagedLibraryLimitSetting));
}
}  // namespace

QString ManagedLibrariesRefusal(const QJsonObject& reply) {
  // Elements are counted as they stand, invalid and repeated ones included; a reply without the
  // array counts as 0. At a limit of 2000, a list of 2000 passes and one of 2001 is refused.
  const qint64 listed = reply.value("libraries").toArray().size();
  const qint64 limit = Settings().maxManagedLibraries;
  if (listed <= limit) return {};
  return raiseToRead(
      QStringLiteral("The portal lists %1 managed libraries, more than the %2 that are read.").arg(listed).arg(limit));
}

QString ManagedLibrariesTooLong() {
  return raiseToRead(QStringLiteral("The portal's list of managed libraries is longer than the %1 libraries that are "
                                    "read may take.")
                         .arg(Settings().maxManagedLibraries));
}

void ApplyManagedLibraries(PortalClient& portalClient, const std::optional<QJsonObject>& reply) {
  QList<std::shared_ptr<const QVDLibrary>> libraries;
  QSet<QString> seen;
  const QString refusal = reply ? ManagedLibrariesRefusal(*reply) : QString();
  if (!refusal.isEmpty()) qWarning().noquote() << refusal;
  if (reply && refusal.isEmpty()) {
    for (const QJsonValue& element : reply->value("libraries").toArray()) {
      auto library = QVDLibrary::FromJson(element);
      // A second record of one id would build the same files twice over: the first one counts.
      if (!library || seen.contains(library->ID.toLower())) continue;
      // Ids are compared without regard to case, so "Lib-A" and "lib-a" are one library. An
      // invalid record takes no id, and a valid one after it still counts.
      seen.insert(library->ID.toLower());
      libraries << std::make_shared<const QVDLibrary>(std::move(*library));
    }
  }
  Connection::State& session = portalClient.state();
  // The new list is complete before the lock is taken, so a reader gets either the old list or the
  // new one, never a part.
  std::lock_guard guard(session.managedLibrariesMutex);
  session.managedLibraries = std::move(libraries);
}

QList<std::shared_ptr<const QVDLibrary>> ManagedLibraries(PortalClient& portalClient) {
  Connection::State& session = portalClient.state();
  // The caller gets its own list of shared records, so a worker can go through it without the lock
  // while a newer reply replaces the session's list.
  std::lock_guard guard(session.managedLibrariesMutex);
  return session.managedLibraries;
}

QStringList ManagedLibraryMeasurementConditions(const QVDLibrary* library) {
  if (!library) return {};
  // The workspace's condition is listed even when the library does not offer it. With M1 in the
  // workspace and all three offered, the order is M1, M0, M2.
  QStringList conditions{WorkspaceMeasurementCondition()};
  for (const QString& code : kConditions) {
    if (library->MeasurementConditions.contains(code) && !conditions.contains(code)) conditions << code;
  }
  return conditions;
}

std::optional<QVDLibraryArtifact> PreferredManagedArtifact(const QVDLibrary& library, const QString& condition) {
  const QString wanted = condition.trimmed().toUpper();
  // The first match in the portal's order wins. There is no fallback to an artifact of another
  // condition; the caller gets none instead.
  for (const QVDLibraryArtifact& artifact : library.Artifacts) {
    if (artifact.MeasurementCondition == wanted && artifact.FileName.endsWith(QLatin1String(".vexo"), Qt::CaseInsensitive))
      return artifact;
  }
  return std::nullopt;
}

QString ManagedLibraryContentRevision(const QString& updatedAt, qint64 colourCount, const QString& condition) {
  QString code = condition.trimmed().toUpper();
  if (!kConditions.contains(code)) code = WorkspaceMeasurementCondition();
  // An empty stamp with 120 colours and the condition "m2" gives "unknown-c120-mM2".
  return PortalLibraryRevision(updatedAt, colourCount) + QStringLiteral("-m") + code;
}

QString ManagedLibraryRevision(const QVDLibrary& library, const std::optional<QVDLibraryArtifact>& artifact,
                               const QString& condition) {
  QString revision = ManagedLibraryContentRevision(library.UpdatedAt, library.ColorCount, condition);
  // With the checksum in the text, a replaced artifact gives a new revision even when the stamp
  // and the colour count stay the same.
  if (artifact && !artifact->ChecksumSHA256.isEmpty()) revision += QLatin1Char('-') + artifact->ChecksumSHA256.left(16);
  return revision;
}

bool SyncNextManagedVariant(PortalClient& portalClient, QString& message) {
  message.clear();
  // Cleared first, because the worker's finish reads a success with this flag set as a sign that
  // more may be left to build.
  portalClient.state().contentSyncDidWork = false;
  try {
    if (!portalClient.portal().Cache()) {
      message = LibrarySync::kCacheUnavailable;
      return false;
    }
    QVDAPIClient client = CreateAPIClient(portalClient);
    const QString own = WorkspaceMeasurementCondition();
    for (const auto& library : ManagedLibraries(portalClient)) {
      if (!library || !library->IsAvailable) continue;
      for (const QString& code : ManagedLibraryMeasurementConditions(library.get())) {
        if (code == own) continue;
        if (SyncManagedLibraryCondition(portalClient, client, *library, code, message)) return true;
        // False without a message means that this condition needed nothing, so the search goes on;
        // a message ends it as a failure.
        if (!message.trimmed().isEmpty()) return false;
      }
    }
    // Nothing was left to build: the call succeeds with the did-work flag still clear, which ends
    // the prefetch.
    return true;
  } catch (const std::exception& failure) {
    message = QStringLiteral("The catalogue library conditions could not be synchronized: ") +
              QString::fromUtf8(failure.what());
    return false;
  }
}

namespace Routes {

QString ManagedLibraryReferences(const QString& workspaceID, const QString& libraryID, const QString& condition,
                                 qint64 offset, qint64 limit) {
  // The second page of library "a/b" in workspace "w1" for "m1" ends in
  // "/w1/libraries/a%2Fb/references?measurement_condition=M1&offset=250&limit=250".
  return QStringLiteral("/v1/workspaces/") + pathSegment(workspaceID) + QStringLiteral("/libraries/") +
         pathSegment(libraryID) + QStringLiteral("/references?measurement_condition=") + pathSegment(condition.toUpper()) +
         QLatin1Char('&') + paging(offset, limit);
}

QString WorkspaceLibraryColors(const QString& workspaceID, const QString& libraryID, qint64 offset, qint64 limit) {
  return QStringLiteral("/v1/workspaces/") + pathSegment(workspaceID) + QStringLiteral("/color-libraries/") +
         pathSegment(libraryID) + QStringLiteral("/colors?") + paging(offset, limit);
}

}  // namespace Routes

}  // namespace QVDPortal
