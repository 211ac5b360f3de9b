#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include "cloud_libraries/Tintory.h"

// The cache of the cloud libraries' colours: one encrypted database per account in the caches
// folder, holding each library's colour reply with the version it belongs to. Every routine
// works silently: when the cache cannot be used the catalogue simply goes to the service.
//
// The cache is the catalogue's, chosen for the account it is signed in to; two catalogues keep
// two. Threads: each thread that uses a catalogue's cache opens its own connection to the
// account's file at its first use (a keyed open is slow: the UI thread never needs to make one)
// and reopens when the account changes.
namespace Tintory {

class Catalogue;

// Makes the account's file the catalogue's cache. The same account (letter case and surrounding
// spaces aside) changes nothing, also after its file failed to open; another account is tried
// anew.
void Initialize(Catalogue& catalogue, const QString& email);
// Deletes every row; the file stays.
void EmptyCache(Catalogue& catalogue);
// Each reads (and changes) records of the catalogue given under its lock.
// True when the library's colours are cached in its current version; drops its older rows.
bool HasLibraryColorsCached(Catalogue& catalogue, const LibraryPtr& library);
// Fills the library's colours from its current row and marks it loaded.
bool LoadLibraryColorsFromCache(Catalogue& catalogue, const LibraryPtr& library);
// Replaces the library's row by one holding the colours reply.
void UpdateLibraryColors(Catalogue& catalogue, const LibraryPtr& library, const QJsonObject* reply);
// Deletes the rows of the libraries' category whose library is no longer listed, or is listed
// with a newer version.
void VerifyLibraryInclusion(Catalogue& catalogue, const QList<LibraryPtr>& libraries);

// The setting the cache files are enciphered with.
QString CacheKey();
// True after the account's file could not be opened or made.
bool DBERROR(Catalogue& catalogue);
// The e-mail the catalogue's cache was last initialised with, as given.
QString initializedEmail(Catalogue& catalogue);
// The account's cache file: named by the e-mail when that makes a safe file name, otherwise by
// its SHA-256.
QString CacheFileFor(const QString& email);

}  // namespace Tintory
