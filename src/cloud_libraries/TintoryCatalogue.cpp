#include "cloud_libraries/TintoryCatalogue.h"

#include <QDebug>
#include <QJsonArray>

#include "cloud_libraries/TintoryCache.h"
#include "cloud_libraries/TintoryManager.h"
#include "cloud_libraries/TintorySession.h"
#include "cloud_libraries/TintoryThread.h"

namespace {

using Tintory::Library;
using Tintory::LibraryPtr;
using Categories = Tintory::Library::Categories;

using Tintory::Catalogue;

// The category's list, under the catalogue lock; none for a value that names no category.
QList<LibraryPtr>* listOf(Catalogue& catalogue, Categories category) {
  switch (category) {
  case Categories::Custom: return &catalogue.custom;
  case Categories::Shared: return &catalogue.shared;
  case Categories::Purchased: return &catalogue.purchased;
  case Categories::OtherMaterials: return &catalogue.other;
  }
  return nullptr;
}

std::optional<QJsonObject> fetch(Catalogue& catalogue, const QString& path, bool colours = false) {
  Tintory::Manager manager(catalogue);
  return manager.GetData(path, false, colours);
}

QString libraryPath(Catalogue& catalogue, const LibraryPtr& library, const QString& tail = {}) {
  const QString id = Tintory::CatalogueRead(catalogue, library, [](const Library& l) { return l.ID; });
  return QStringLiteral("libraries/") + Tintory::Manager::PathSegment(id) + tail;
}

// A library beyond the setting is refused whole, and nothing of it is kept: reading it would take
// minutes and gigabytes.
bool tooManyColours(Catalogue& catalogue, const LibraryPtr& library, const QJsonObject& reply) {
  const qint64 listed = reply.value(QLatin1String("data")).toArray().size();
  const qint64 limit = Tintory::Settings().maxColours;
  if (listed <= limit) return false;
  const QString name = Tintory::CatalogueRead(catalogue, library, [](const Library& l) { return l.Name; });
  qWarning().noquote() << QStringLiteral("The cloud library \u201C%1\u201D holds %2 colors, more than the %3 that are "
                                         "read; raise the setting \u201C%4\u201D to load it.")
                              .arg(name)
                              .arg(listed)
                              .arg(limit)
                              .arg(QLatin1String(Tintory::kColourLimitSetting));
  return true;
}

void setCollectionsAndColours(Catalogue& catalogue, const LibraryPtr& library,
                              const QList<Tintory::CollectionPtr>& collections) {
  Tintory::CatalogueChange(catalogue, [&] {
    library->Collections = collections;
    if (collections.isEmpty()) library->Colors.clear();
  });
}

}  // namespace

namespace Tintory {

Catalogue::Catalogue() : mSession(std::make_unique<Session>()) {}

// A catalogue made after this one (a restart within a test) is loaded by a new worker, and
// starts with no account and no requests refused.
Catalogue::~Catalogue() {
  TintoryThread::StopFor(*this);
}

void Catalogue::setAccount(const QString& email, const QString& password) {
  std::lock_guard guard(mSession->mutex);
  mSession->email = email;
  mSession->password = password;
}

QString Catalogue::email() const {
  std::lock_guard guard(mSession->mutex);
  return mSession->email;
}

QString Catalogue::password() const {
  std::lock_guard guard(mSession->mutex);
  return mSession->password;
}

void Catalogue::abortRequests() { mSession->requests.abortAll(); }
void Catalogue::resumeRequests() { mSession->requests.resume(); }

QString Manager::LibraryCategoryToString(Library::Categories category, bool caption) {
  switch (category) {
  case Categories::Custom: return caption ? QStringLiteral("Custom") : QStringLiteral("custom");
  case Categories::Shared: return caption ? QStringLiteral("Shared") : QStringLiteral("shared");
  case Categories::Purchased: return caption ? QStringLiteral("Premium") : QStringLiteral("purchased");
  case Categories::OtherMaterials: return caption ? QStringLiteral("Other Materials") : QStringLiteral("other_materials");
  }
  return {};
}

int Manager::TotalLibraryCount(Catalogue& catalogue) {
  const auto lock = LockCatalogue(catalogue);
  return int(catalogue.custom.size() + catalogue.other.size() + catalogue.privateLibraries.size() +
             catalogue.purchased.size() + catalogue.shared.size());
}

LibraryPtr Manager::CopyOf(Catalogue& catalogue, const LibraryPtr& library) {
  const auto lock = LockCatalogue(catalogue);
  return library ? library->Copy() : nullptr;
}

QList<LibraryPtr> Manager::GetLibraryArray(Catalogue& catalogue, Library::Categories category) {
  QList<LibraryPtr> libraries;
  CatalogueChange(catalogue, [&] {
    if (const QList<LibraryPtr>* list = listOf(catalogue, category)) libraries = *list;
  });
  VerifyLibraryInclusion(catalogue, libraries);
  return libraries;
}

QList<LibraryPtr> Manager::GetLibraryList(Catalogue& catalogue, Library::Categories category, bool forced) {
  QList<LibraryPtr> libraries;
  try {
    libraries = GetLibraryArray(catalogue, category);
    if (libraries.isEmpty() || forced) {
      libraries.clear();
      CatalogueChange(catalogue, [&] {
        if (QList<LibraryPtr>* list = listOf(catalogue, category)) list->clear();
      });
      const std::optional<QJsonObject> reply = fetch(catalogue, QStringLiteral("libraries/") + LibraryCategoryToString(category, false));
      if (!reply) return {};
      QList<LibraryPtr> read = Library::LibraryListFromJSON(&*reply);
      for (const LibraryPtr& library : std::as_const(read)) library->Category = category;
      CatalogueChange(catalogue, [&] {
        QList<LibraryPtr>* list = listOf(catalogue, category);
        if (list) list->append(read);
        libraries = list ? *list : read;
      });
    }
    VerifyLibraryInclusion(catalogue, libraries);
  } catch (const std::exception&) {
    // the list as far as it came
  }
  return libraries;
}

QList<Library::Categories> Manager::ListCategories(Catalogue& catalogue, bool forced) {
  return ListCategories(catalogue, forced, {Categories::Custom, Categories::Purchased, Categories::Shared, Categories::OtherMaterials});
}

QList<Library::Categories> Manager::ListCategories(Catalogue& catalogue, bool forced,
                                                  const QList<Library::Categories>& categories) {
  if (forced || TotalLibraryCount(catalogue) == 0) {
    for (const Categories category : categories) GetLibraryList(catalogue, category, true);
  }
  QList<Categories> holding;
  for (const Categories category : categories) {
    if (!GetLibraryArray(catalogue, category).isEmpty()) holding.append(category);
  }
  return holding;
}

bool Manager::ListCollections(Catalogue& catalogue, const LibraryPtr& library) {
  if (!library || CatalogueRead(catalogue, library, [](const Library& l) { return l.ID.trimmed().isEmpty(); }))
    return false;
  try {
    const std::optional<QJsonObject> reply = fetch(catalogue, libraryPath(catalogue, library, QStringLiteral("/collections")));
    if (!reply) return false;
    const QList<CollectionPtr> collections = Collection::CollectionsFromJSON(&*reply);
    CatalogueChange(catalogue, [&] { library->Collections = collections; });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool Manager::LoadLibrary(Catalogue& catalogue, const LibraryPtr& library) {
  if (!library) return false;
  try {
    ListCollections(catalogue, library);
    if (HasLibraryColorsCached(catalogue, library) && LoadLibraryColorsFromCache(catalogue, library)) return true;
    const std::optional<QJsonObject> collectionsReply =
        fetch(catalogue, libraryPath(catalogue, library, QStringLiteral("/collections")));
    if (!collectionsReply) {
      setCollectionsAndColours(catalogue, library, {});
      return false;
    }
    const QList<CollectionPtr> collections = Collection::CollectionsFromJSON(&*collectionsReply);
    setCollectionsAndColours(catalogue, library, collections);
    if (collections.isEmpty()) return false;
    const std::optional<QJsonObject> coloursReply =
        fetch(catalogue, libraryPath(catalogue, library, QStringLiteral("/colors")), true);
    if (!coloursReply || tooManyColours(catalogue, library, *coloursReply)) return false;
    const QList<ColorPtr> colours = VexoColor::ColorsFromJSON(&*coloursReply);
    CatalogueChange(catalogue, [&] { library->Colors = colours; });
    UpdateLibraryColors(catalogue, library, &*coloursReply);
    CatalogueChange(catalogue, [&] { library->hasLoaded = true; });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

LibraryPtr Manager::GetCurrent(Catalogue& catalogue, const LibraryPtr& library) {
  if (!library) return nullptr;
  try {
    const std::optional<QJsonObject> reply = fetch(catalogue, libraryPath(catalogue, library));
    if (!reply) return nullptr;
    const Categories category = CatalogueRead(catalogue, library, [](const Library& l) { return l.Category; });
    GetLibraryArray(catalogue, category);  // prunes the cache against the list
    auto fresh = std::make_shared<Library>(&*reply);
    fresh->Category = category;
    LibraryPtr current;
    CatalogueChange(catalogue, [&] {
      QList<LibraryPtr>* list = listOf(catalogue, category);
      const qsizetype at = list ? list->indexOf(library) : -1;
      if (fresh->ID.compare(library->ID, Qt::CaseInsensitive) != 0 ||
          fresh->CustomLibraryFileVersion < library->CustomLibraryFileVersion) {
        if (at >= 0) list->removeAt(at);
      } else if (fresh->CustomLibraryFileVersion == library->CustomLibraryFileVersion) {
        current = library;
      } else if (at >= 0) {
        (*list)[at] = fresh;
        current = fresh;
      }
    });
    if (!current) return nullptr;
    if (CatalogueRead(catalogue, current, [](const Library& l) { return l.hasLoaded; })) {
      ListCollections(catalogue, current);
    } else {
      LoadLibrary(catalogue, current);
    }
    return current;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace Tintory
