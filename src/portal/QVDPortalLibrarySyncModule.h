#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>

class CMColor;
class QVDCache;
namespace QVDPortal {
class PortalClient;
}

// What the portal libraries' source files share: turning the portal's colour records into
// colours, and writing a generated library file so that a failed or cut build never leaves half
// a library behind.
namespace QVDPortal::LibrarySync {

inline const QString kCacheUnavailable = QStringLiteral("The portal content cache is unavailable.");
inline const QString kManagedInUse =
    QStringLiteral("The current managed library cache is in use and will be refreshed after it is closed.");
inline const QString kWorkspaceInUse =
    QStringLiteral("The current Portal library cache is in use and will be refreshed after it is closed.");

// A count or size of the portal as a 64-bit number: anything but a positive number is 0, and a
// number past 64 bits is capped.
qint64 count(const QJsonValue& value);

// The colours of colour records ("color_id" or "reference_id", "display_name", Lab values with
// illuminant and observer, optional reflectances and notes), in order. A record without a name,
// with an id already taken, or without Lab values inside the program's range (or finite
// reflectances) is passed over.
QList<std::shared_ptr<CMColor>> coloursOfRecords(const QJsonArray& records, const QString& condition);
// The Lab colours inside the program's range and the spectral colours with finite reflectances
// of a library file from outside; the rest is passed over.
QList<std::shared_ptr<CMColor>> plausibleColours(const QList<std::shared_ptr<CMColor>>& colours);

// How far the reading of a catalogue library's references had come, from the document kept in
// the cache: the references read, the pages they came in and whether that was all. A document
// whose page count no reading of a library of the listed count reaches gives a fresh start.
struct ReferencesReading {
  QJsonArray references;
  qint64 pages = 0;
  bool complete = false;
};
ReferencesReading resumedReading(const QJsonObject& stored, qint64 listedCount);

// The portal identity a generated file carries.
struct GeneratedIdentity {
  QString libraryID;
  QString workspaceID;
  QString displayName;
  bool managed = false;
  bool canModify = false;
  QString revision;
};

// Builds the generated file of the identity's revision from the colours: under a name of its
// own in the same folder, renamed into place only once complete, then marked in the cache. A
// registered file of that library already at that place is not rebuilt under the lists: when it
// holds that revision it is only marked again, else the in-use message is the answer. True
// after the unit (the pass's did-work flag and the reconciliation flag set); false with a
// message otherwise, the old file untouched.
bool buildGeneratedFile(PortalClient& client, QVDCache& cache, const GeneratedIdentity& identity, const QList<std::shared_ptr<CMColor>>& colours,
                        const QString& inUseMessage, QString& message);

// Removes from the cache's library folders the partly built files that a run killed during a
// build left (those another copy of the program is building stay), and the built files that no
// longer read whole, so that the next sync builds them again instead of listing them empty.
void removeUnsoundBuilds(const QVDCache& cache);

// A unit of library work is done: the pass did work and the registered files need reconciling.
void noteUnitDone(PortalClient& client);

// The measurement condition a managed library's revision was made for ("M0", "M1", "M2"), or
// empty when the text is no such revision.
QString revisionCondition(const QString& revision);
// Removes the library's generated files that the current revision supersedes: those of older
// content, and those of its own condition built before. The current content's variants for
// other conditions stay for a change of condition.
void removeSuperseded(const QVDCache& cache, const QString& libraryID, const QString& current);

}  // namespace QVDPortal::LibrarySync
