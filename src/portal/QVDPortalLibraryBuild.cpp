// Generated library files of portal libraries: the colours of the portal's records, and the
// file built beside its final place and renamed into it only once complete.

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "library_store/LibraryFiles.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/Leftovers.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalLibrarySyncModule.h"
#include "portal_cache/QVDCache.h"

namespace QVDPortal::LibrarySync {

namespace {

// Reflectances are fractions; a brightened paper reflects a little more than all of the light,
// never twice as much.
constexpr double kMaxReflectance = 2.0;

QString textOrDefault(const QJsonValue& value, const char* fallback) {
  const QString text = value.toString().trimmed();
  return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

// The program's own range of Lab values (CMLab::Clip); a value outside it is no colour a
// catalogue can mean.
bool labInRange(double L, double a, double b) {
  const auto within = [](double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; };
  return within(L, 0, 100) && within(a, -128, 128) && within(b, -128, 128);
}

bool reflectanceInRange(double reflectance) { return reflectance >= 0 && reflectance <= kMaxReflectance; }

std::optional<QList<double>> reflectancesOf(const QJsonValue& value) {
  const QJsonArray array = value.toArray();
  if (array.size() != 36 && array.size() != 31) return std::nullopt;
  QList<double> reflectances;
  for (const QJsonValue& band : array) {
    const double reflectance = band.toDouble(-1);
    if (!band.isDouble() || !reflectanceInRange(reflectance)) return std::nullopt;
    reflectances << reflectance;
  }
  return reflectances;
}

std::shared_ptr<CMColor> colourOfRecord(const QJsonObject& record, const QString& condition) {
  const QString illuminant = textOrDefault(record.value("illuminant"), "D50");
  const QString observer = textOrDefault(record.value("observer"), "2");
  const QString mode = textOrDefault(record.value("measurement_condition"), "").toUpper();
  const QString colourCondition = mode.isEmpty() ? condition : mode;
  if (const auto reflectances = reflectancesOf(record.value("spectral_values"))) {
    auto spectral = std::make_shared<cmSpectral>(*reflectances, colourCondition);
    spectral->DefaultIll = illuminant;
    spectral->DefaultObs = observer;
    return spectral;
  }
  const QJsonValue L = record.value("l_value"), a = record.value("a_value"), b = record.value("b_value");
  if (!L.isDouble() || !a.isDouble() || !b.isDouble() || !labInRange(L.toDouble(), a.toDouble(), b.toDouble()))
    return nullptr;
  auto lab = std::make_shared<CMLab>(L.toDouble(), a.toDouble(), b.toDouble(), illuminant, observer);
  lab->MeasurementMode = colourCondition;
  return lab;
}

QString recordID(const QJsonObject& record) {
  const QString colourID = LibraryFiles::jsonText(record.value("color_id")).trimmed();
  return colourID.isEmpty() ? LibraryFiles::jsonText(record.value("reference_id")).trimmed() : colourID;
}

// The registered file of that library already lies where the build must write: the lists may
// have it open.
bool registeredAt(const QString& libraryID, const QString& target) {
  return QFileInfo::exists(target) && SpotColorLibrary::SameFile(SpotColorLibrary::RegisteredPortalLibraryFile(libraryID), target);
}

bool holdsRevision(const QString& file, const GeneratedIdentity& identity) {
  SpotColorLibrary existing(file, true);
  const bool holds = existing.Live() && existing.PortalLibraryID.compare(identity.libraryID, Qt::CaseInsensitive) == 0 &&
                     existing.PortalRevision == identity.revision;
  existing.disconnect();
  return holds;
}

// Writes the colours and the identity into a new file; false with the reason, the file then
// half made (the caller removes it).
bool writeLibrary(const QString& file, const GeneratedIdentity& identity, const QList<std::shared_ptr<CMColor>>& colours,
                  QString& message) {
  SpotColorLibrary library(file, false);
  if (!library.Live()) {
    message = QStringLiteral("The library file could not be created.");
    return false;
  }
  QString error;
  const bool written = library.AddColorsToLocalCache(colours, error) >= 0 &&
                       library.SetPortalMetadata(identity.libraryID, identity.workspaceID, identity.displayName,
                                                 identity.managed, identity.canModify, identity.revision);
  library.disconnect();
  if (!written) message = error.isEmpty() ? QStringLiteral("The library file could not be written.") : error;
  return written;
}

bool moveIntoPlace(const QString& from, const QString& to) {
  std::error_code failed;
  // Replaces a file left at that place by an earlier build in one step, as rename(2) does.
  std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), failed);
  return !failed;
}

}  // namespace

QList<std::shared_ptr<CMColor>> coloursOfRecords(const QJsonArray& records, const QString& condition) {
  QList<std::shared_ptr<CMColor>> colours;
  QSet<QString> ids;
  for (const QJsonValue& element : records) {
    if (!element.isObject()) continue;
    const QJsonObject record = element.toObject();
    const QString name = record.value("display_name").toString().trimmed();
    const QString id = recordID(record);
    if (name.isEmpty() || (!id.isEmpty() && ids.contains(id.toLower()))) continue;
    auto colour = colourOfRecord(record, condition);
    if (!colour) continue;
    if (!id.isEmpty()) ids.insert(id.toLower());
    colour->name = name;
    colour->GUID = id;
    colour->Comment = record.value("notes").toString();
    colours << colour;
  }
  return colours;
}

QList<std::shared_ptr<CMColor>> plausibleColours(const QList<std::shared_ptr<CMColor>>& colours) {
  QList<std::shared_ptr<CMColor>> plausible;
  for (const auto& colour : colours) {
    const QList<double> values = colour ? colour->GetCoordinates() : QList<double>();
    bool fits = false;
    if (dynamic_cast<const CMLab*>(colour.get()))
      fits = values.size() == 3 && labInRange(values[0], values[1], values[2]);
    else if (dynamic_cast<const cmSpectral*>(colour.get()))
      fits = !values.isEmpty() && std::all_of(values.begin(), values.end(), reflectanceInRange);
    if (fits) plausible << colour;
  }
  return plausible;
}

void noteUnitDone(PortalClient& portalClient) {
  portalClient.state().contentSyncDidWork = true;
  portalClient.state().reconciliationRequired = true;
}

bool buildGeneratedFile(PortalClient& portalClient, QVDCache& cache, const GeneratedIdentity& identity, const QList<std::shared_ptr<CMColor>>& colours,
                        const QString& inUseMessage, QString& message) {
  message.clear();
  const QString target = cache.ManagedLibraryGeneratedFile(identity.libraryID, identity.revision);
  const QString failed = QStringLiteral("The library \"%1\" could not be stored in the portal cache: ")
                             .arg(identity.displayName.isEmpty() ? identity.libraryID : identity.displayName);
  if (target.isEmpty() || !cache.MakeManagedLibraryFolder(identity.libraryID)) {
    message = failed + QStringLiteral("its folder could not be made.");
    return false;
  }
  if (registeredAt(identity.libraryID, target)) {
    // Only a complete build is ever renamed to this name: one that names the revision is it.
    if (!holdsRevision(target, identity)) {
      message = inUseMessage;
      return false;
    }
  } else {
    const QString partial = target + QLatin1Char('.') + Leftovers::ownerTag() + QLatin1Char('.') +
                            QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".partial");
    QString reason;
    if (!writeLibrary(partial, identity, colours, reason) || !moveIntoPlace(partial, target)) {
      LibraryFiles::removeDatabaseFile(partial);
      message = failed + (reason.isEmpty() ? QStringLiteral("the file could not be put in place.") : reason);
      return false;
    }
  }
  if (!cache.MarkManagedLibraryGenerated(identity.libraryID, identity.revision, colours.size())) {
    message = failed + QStringLiteral("its record could not be written.");
    return false;
  }
  noteUnitDone(portalClient);
  return true;
}

void removeUnsoundBuilds(const QVDCache& cache) {
  // Builds made before their names carried the process have no tag and are left over too. A run
  // killed while the database layer still built the partial file under its own temporary name
  // leaves that file, its journal and its lock.
  static const QRegularExpression partial(QStringLiteral(
      "^.+?(?:\\.(?<owner>p[0-9]+))?\\.[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.partial"
      "(?:\\.new|\\.lock)?(?:-journal)?$"));
  const QString libraries = cache.ManagedLibrariesFolder();
  if (libraries.isEmpty()) return;
  for (const QFileInfo& library : QDir(libraries).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
    const QString versions = QDir(library.absoluteFilePath()).filePath(QStringLiteral("Versions"));
    Leftovers::removeEnded(versions, partial);
    for (const QFileInfo& built : QDir(versions).entryInfoList({QStringLiteral("*") + LibraryFiles::kExtension}, QDir::Files)) {
      const QString reason = LibraryFiles::unreadableLibraryReason(built.absoluteFilePath());
      if (reason.isEmpty()) continue;
      // Only the portal's records make this file; without it the library is built again from them.
      qWarning().noquote() << "The portal library file" << built.absoluteFilePath() << "is built again:" << reason;
      LibraryFiles::removeDatabaseFile(built.absoluteFilePath());
    }
  }
}

namespace {

const QRegularExpression& conditionForm() {
  static const QRegularExpression form(QStringLiteral("-m(M[012])(-[0-9a-f]{16})?$"));
  return form;
}

// The revision without its condition and artifact: the content it was built from.
QString revisionContent(const QString& revision) { return QString(revision).remove(conditionForm()); }

}  // namespace

QString revisionCondition(const QString& revision) {
  const auto match = conditionForm().match(revision);
  return match.hasMatch() ? match.captured(1) : QString();
}

void removeSuperseded(const QVDCache& cache, const QString& libraryID, const QString& current) {
  const QString kept = QVDCache::SafePathComponent(current);
  if (kept.isEmpty()) return;
  for (const QString& revision : cache.ManagedLibraryGeneratedRevisions(libraryID)) {
    if (revision == kept) continue;
    const bool variant = revisionContent(revision) == revisionContent(kept) && revisionCondition(revision) != revisionCondition(kept);
    if (!variant) cache.RemoveManagedLibraryGenerated(libraryID, revision);
  }
}

}  // namespace QVDPortal::LibrarySync
