// The stand-in portal's library content for the content sync (PROTOCOL.md): the managed-library
// list with the addresses of its artifacts, pages of a managed library's colour references per
// measurement condition, pages of a workspace colour library's colours, the artifact downloads,
// and libraries made for tests and the demo run. An artifact is a real library file, made with
// the program's own library store.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <cmath>
#include <stdexcept>

#include "PortalStandIn.h"
#include "colour/CMLab.h"
#include "library_store/SpotColorLibrary.h"

namespace {

// The page size when the query gives none, and the most a page holds when it asks for more.
constexpr qint64 kPageCap = 250;
// The conditions a managed library's page can be asked for, in upper case, as the query's value is
// put before the comparison.
const QStringList kConditions = {QStringLiteral("M0"), QStringLiteral("M1"), QStringLiteral("M2")};

struct Ink {
  const char* name;
  double L, a, b;
};

// Full-strength spot inks on coated paper, D50/2°, M0.
constexpr Ink kInks[] = {
    {"Yellow", 88.5, -4.7, 93.1},        {"Golden Yellow", 80.2, 12.4, 88.0}, {"Orange", 63.1, 58.2, 80.6},
    {"Warm Red", 52.1, 68.4, 52.0},      {"Red", 47.5, 72.0, 40.2},           {"Rubine Red", 44.3, 75.1, 5.6},
    {"Rhodamine Red", 52.0, 77.3, -17.5}, {"Purple", 40.2, 63.4, -42.0},      {"Violet", 33.0, 47.2, -55.4},
    {"Reflex Blue", 24.6, 18.9, -61.2},  {"Process Blue", 45.1, -8.6, -52.3}, {"Cyan", 55.0, -37.0, -50.0},
    {"Teal", 52.4, -45.8, -10.2},        {"Green", 54.3, -72.1, 17.8},        {"Leaf Green", 62.0, -50.3, 45.0},
    {"Brown", 38.5, 18.2, 28.9},         {"Warm Grey", 60.1, 2.1, 6.3},       {"Cool Grey", 62.3, -0.8, -3.1},
};
constexpr int kInkCount = int(std::size(kInks));

// Keeps two decimals, so 66.061 becomes 66.06.
double rounded(double value) { return std::round(value * 100.0) / 100.0; }

// The index-th colour of a guide: each ink in turn, every further round a lighter tint of it,
// its b* moved as the paper's optical brighteners move it under M1 (bluer) and M2 (no UV).
QJsonObject inkColour(int index, const QString& condition) {
  // With 18 inks, index 20 is the third ink, Orange, in round 1.
  const Ink& ink = kInks[index % kInkCount];
  const int round = index / kInkCount;
  // The tint grows by 0.09 a round, from 0 to 0.81, and starts again after ten rounds. For index
  // 20 it is 0.09, so L* rises from 63.1 towards the paper's 96 by 2.961 and is written as 66.06.
  const double tint = (round % 10) * 0.09;
  const double L = ink.L + (96.0 - ink.L) * tint;
  // Scaled by L* / 100 below, so light colours, which show more of the paper, move further than
  // dark ones.
  const double paperShift = condition == QLatin1String("M1") ? -2.0 : condition == QLatin1String("M2") ? 0.8 : 0.0;
  // The number keeps names apart when an ink returns: index 0 is "Yellow 100", index 18 "Yellow
  // 118". The 1.5 added to a* for every ten rounds does the same for the values, since round 10
  // has the tint of round 0 again.
  return {{"display_name", QStringLiteral("%1 %2").arg(QLatin1String(ink.name)).arg(100 + index)},
          {"l_value", rounded(L)},
          {"a_value", rounded(ink.a * (1.0 - tint) + (round / 10) * 1.5)},
          {"b_value", rounded(ink.b * (1.0 - tint) + paperShift * L / 100.0)},
          {"illuminant", "D50"},
          {"observer", "2"},
          {"measurement_condition", condition}};
}

QJsonArray references(const QString& libraryID, const QString& condition, int count) {
  // The library id serves as the namespace of the reference ids, so it has to be a UUID: a text
  // that does not parse gives the null UUID, and different libraries would then share ids.
  const QUuid space(libraryID);
  QJsonArray list;
  for (int i = 0; i < count; ++i) {
    QJsonObject reference = inkColour(i, condition);
    // A version 5 UUID depends only on namespace and name, so the same library, condition and
    // index give the same id again, while "M0/3" and "M1/3" differ.
    reference.insert("reference_id", QUuid::createUuidV5(space, QStringLiteral("%1/%2").arg(condition).arg(i))
                                         .toString(QUuid::WithoutBraces));
    list.append(reference);
  }
  return list;
}

// The references as a library file of the program's own store.
QByteArray libraryFile(const QJsonArray& references) {
  QList<std::shared_ptr<CMColor>> colours;
  for (const QJsonValue& value : references) {
    const QJsonObject record = value.toObject();
    auto lab = std::make_shared<CMLab>(record.value("l_value").toDouble(), record.value("a_value").toDouble(),
                                       record.value("b_value").toDouble(), record.value("illuminant").toString(),
                                       record.value("observer").toString());
    lab->name = record.value("display_name").toString();
    lab->MeasurementMode = record.value("measurement_condition").toString();
    colours.append(lab);
  }
  // The folder is deleted when this object goes out of scope, so the file must be read before the
  // function returns.
  QTemporaryDir folder;
  const QString path = QDir(folder.path()).filePath(QStringLiteral("artifact.vexo"));
  QString error;
  {
    // The inner block disconnects and destroys the library before the file is opened for reading
    // below.
    SpotColorLibrary library(path);
    // Adding fewer colours than given counts as a failure too, so an artifact never holds fewer
    // than its references.
    if (!folder.isValid() || !library.Live() || library.AddColorsToLocalCache(colours, error) != colours.size()) {
      throw std::runtime_error("The stand-in portal could not make a library file: " + error.toStdString());
    }
    library.disconnect();
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("The stand-in portal could not read its library file.");
  return file.readAll();
}

QJsonObject refusal(const char* reasonCode, const QString& message) {
  return {{"reason_code", QLatin1String(reasonCode)}, {"message", message}};
}

// The initial values stand for whatever the query leaves out.
struct Paging {
  qint64 offset = 0;
  qint64 limit = kPageCap;
};

// The page asked for, its limit capped; none when offset or limit is no whole number in range.
std::optional<Paging> pagingOf(const QUrlQuery& query) {
  Paging paging;
  // Starts as true so that an absent item counts as valid; toLongLong overwrites it for one that
  // is present.
  bool ok = true;
  if (query.hasQueryItem("offset")) paging.offset = query.queryItemValue("offset").toLongLong(&ok);
  if (!ok || paging.offset < 0) return std::nullopt;
  if (query.hasQueryItem("limit")) paging.limit = query.queryItemValue("limit").toLongLong(&ok);
  if (!ok || paging.limit < 1) return std::nullopt;
  // Capped only after the range check: limit=1000 becomes 250, while limit=0 has already been
  // refused.
  paging.limit = std::min(paging.limit, kPageCap);
  return paging;
}

}  // namespace

void PortalStandIn::handleContentPage(const QString& route, const QStringList& parts, const Request& request,
                                      QTcpSocket* socket, const QString& swapWorkspace) {
  const bool managed = route == QLatin1String(kLibraryReferences);
  const QString workspace = parts[2];
  const QString kind = QString::fromLatin1(managed ? kLibraries : kColorLibraries);
  // The lookup is made within the route's own kind of library, so managed and workspace colour
  // libraries are not mixed.
  const auto library = mStore->listedLibrary(workspace, kind, parts[4]);
  const QUrlQuery query(QUrl(request.path).query());
  const auto paging = pagingOf(query);
  const QString condition = query.queryItemValue("measurement_condition").trimmed().toUpper();
  // The library is checked before the query, so an unknown one gives 404 even when the offset or
  // limit is wrong too.
  if (!library) {
    replyJson(socket, 404, refusal("NOT_FOUND", QStringLiteral("The library was not found.")));
    return;
  }
  if (!paging) {
    replyJson(socket, 400, refusal("VALIDATION_FAILED", QStringLiteral("The offset must be a whole number of 0 or "
                                                                       "more and the limit one of 1 or more.")));
    return;
  }
  // Only managed libraries keep their colours per condition. A missing condition reads as empty
  // text and is refused; "m1" was put in upper case above and is accepted.
  if (managed && !kConditions.contains(condition)) {
    replyJson(socket, 400, refusal("VALIDATION_FAILED", QStringLiteral("The measurement condition must be M0, M1 or M2.")));
    return;
  }
  // Taken from the listed record rather than the path, so the answer and the store calls below use
  // the id as it is listed.
  const QString id = library->value("library_id").toString();
  QJsonObject page{
      {"workspace_id", workspace}, {"library_id", id}, {"offset", paging->offset}, {"limit", paging->limit}};
  QJsonArray records;
  if (managed) {
    page.insert("measurement_condition", condition);
    // Counts the references of this condition only, whatever the page's offset and limit.
    page.insert("total", mStore->referenceCount(workspace, id, condition));
    records = mStore->references(workspace, id, condition, paging->offset, paging->limit);
  } else {
    page.insert("total", mStore->colorCount(workspace, id));
    records = mStore->colorsPage(workspace, id, paging->offset, paging->limit);
  }
  // Only the records are emptied. The total stays true, so a client sees an empty page although
  // the count says there is more to fetch.
  if (std::exchange(mEmptyPageNext, false)) records = {};
  page.insert(managed ? "references" : "colors", records);
  replyJson(socket, 200, page, swapWorkspace);
}

// Builds the list as a client gets it; the download addresses are put into copies and the store
// goes on keeping names.
QJsonArray PortalStandIn::servedManagedLibraries(const QString& workspaceID) const {
  QJsonArray libraries = mStore->libraries(workspaceID, QString::fromLatin1(kLibraries));
  // toObject and toArray return copies, so each changed level has to be written back through its
  // iterator, or the address would be lost.
  for (auto library = libraries.begin(); library != libraries.end(); ++library) {
    QJsonObject record = library->toObject();
    QJsonArray artifacts = record.value("artifacts").toArray();
    for (auto artifact = artifacts.begin(); artifact != artifacts.end(); ++artifact) {
      QJsonObject served = artifact->toObject();
      // Kept as a name, so that the address follows the download listener's port of this run.
      if (!served.contains("download_name")) continue;
      // take removes the name while reading it, so the client sees only the address. An artifact
      // without a name is left as it was.
      served.insert("download_url", downloadURL(served.take("download_name").toString()));
      *artifact = served;
    }
    // A record that came without artifacts is not given an empty list.
    if (record.contains("artifacts")) record.insert("artifacts", artifacts);
    *library = record;
  }
  return libraries;
}

void PortalStandIn::serveDownload(const Request& request, QTcpSocket* socket) {
  const QString prefix = QStringLiteral("/downloads/");
  // A path outside the prefix leaves the name empty, which ends in the 404 below.
  const QString name =
      request.path.startsWith(prefix) ? QUrl::fromPercentEncoding(request.path.mid(prefix.size()).toUtf8()) : QString();
  // Files held in memory come first, so one set there hides a stored artifact of the same name.
  const std::optional<QByteArray> bytes = mFiles.contains(name) ? mFiles.value(name) : mStore->artifactFile(name);
  // Another method than GET is answered with 404 as well, not with a status of its own.
  if (request.method == "GET" && !name.isEmpty() && bytes) {
    reply(socket, 200, *bytes, "application/octet-stream");
  } else {
    reply(socket, 404, "Not found", "text/plain");
  }
}

// Stores the references and files first and lists the library last, so a listed library already
// has its content. The record returned holds download names; servedManagedLibraries turns them
// into addresses.
QJsonObject PortalStandIn::addManagedLibrary(const QString& workspaceID, const ManagedLibrary& library) {
  const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  QJsonArray artifacts;
  QStringList conditions;
  // Normalised just as handleContentPage treats the query, so a library made with " m1 " is found
  // under M1.
  for (const QString& given : library.conditions) conditions << given.trimmed().toUpper();
  for (const QString& condition : conditions) {
    // One array feeds both the stored references and the artifact, so a client gets the same
    // colours from the pages and the file.
    const QJsonArray colours = references(id, condition, library.colourCount);
    mStore->addReferences(workspaceID, id, condition, colours);
    if (!library.withArtifacts) continue;
    const QByteArray bytes = libraryFile(colours);
    const QString downloadName = QStringLiteral("%1-%2.vexo").arg(id, condition);
    mStore->setArtifactFile(downloadName, bytes);
    // Size and checksum are taken from the very bytes stored for download, so a client can check
    // what it received against them.
    artifacts.append(QJsonObject{
        {"measurement_condition", condition},
        {"file_name", QStringLiteral("%1 %2.vexo").arg(library.displayName, condition)},
        {"size_bytes", qint64(bytes.size())},
        {"checksum_sha256", QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())},
        {"download_name", downloadName}});
  }
  // The colour count is per condition: 300 colours under M0 and M1 are 600 stored references but a
  // count of 300.
  const QJsonObject record{{"library_id", id},
                           {"display_name", library.displayName},
                           {"is_available", library.isAvailable},
                           {"color_count", library.colourCount},
                           {"updated_at", library.updatedAt},
                           {"measurement_conditions", QJsonArray::fromStringList(conditions)},
                           {"artifacts", artifacts}};
  // The list is set as a whole, so the new record is appended to the present one; setting it alone
  // would drop the earlier libraries.
  QJsonArray listed = mStore->libraries(workspaceID, QString::fromLatin1(kLibraries));
  listed.append(record);
  mStore->setLibraries(workspaceID, QString::fromLatin1(kLibraries), listed);
  return record;
}

// Returns the new library's id, or an empty string when the store does not create it. The colours
// are the inkColour series under M0.
QString PortalStandIn::addWorkspaceColorLibrary(const QString& workspaceID, const QString& displayName,
                                                int colourCount) {
  const auto library = mStore->createColorLibrary(workspaceID, displayName);
  if (!library) return {};
  const QString id = library->value("library_id").toString();
  for (int i = 0; i < colourCount; ++i) mStore->addColor(workspaceID, id, inkColour(i, QStringLiteral("M0")));
  return id;
}

void PortalStandIn::seedDemoLibraries(const QString& workspaceID) {
  // 300 colours exceed the page cap of 250, so each condition takes two pages, 250 and then 50,
  // and the demo exercises paging as well as the artifact downloads.
  addManagedLibrary(workspaceID, {.displayName = QStringLiteral("Spot Ink Guide Coated"),
                                  .colourCount = 300,
                                  .conditions = {QStringLiteral("M0"), QStringLiteral("M1")},
                                  .withArtifacts = true});
  addManagedLibrary(workspaceID, {.displayName = QStringLiteral("Spot Ink Guide Uncoated"), .colourCount = 120});
  // Twelve colours stay within the first round, so they are the first twelve inks at full
  // strength, Yellow to Cyan.
  addWorkspaceColorLibrary(workspaceID, QStringLiteral("Brand Colours"), 12);
}
