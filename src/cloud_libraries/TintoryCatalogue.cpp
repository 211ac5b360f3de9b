#include "cloud_libraries/TintoryCatalogue.h"

#include <QDebug>
#include <QJsonArray>

#include "cloud_libraries/TintoryCache.h"
#include "cloud_libraries/TintoryManager.h"
#include "platform/ProcessState.h"

namespace {

using Tintory::Library;
using Tintory::LibraryPtr;
using Categories = Tintory::Library::Categories;

using Tintory::Catalogue;

Catalogue& catalogue() { return Catalogue::current(); }

// The category's list, under the catalogue lock; none for a value that names no category.
QList<LibraryPtr>* listOf(Categories category) {
  switch (category) {
  case Categories::Custom: return &catalogue().custom;
  case Categories::Shared: return &catalogue().shared;
  case Categories::Purchased: return &catalogue().purchased;
  case Categories::OtherMaterials: return &catalogue().other;
  }
  return nullptr;
}

std::optional<QJsonObject> fetch(const QString& path, bool colours = false) {
  Tintory::Manager manager;
  return manager.GetData(path, false, colours);
}

QString libraryPath(const LibraryPtr& library, const QString& tail = {}) {
  const QString id = Tintory::CatalogueRead(library, [](const Library& l) { return l.ID; });
  return QStringLiteral("libraries/") + Tintory::Manager::PathSegment(id) + tail;
}

// A library beyond the setting is refused whole, and nothing of it is kept: reading it would take
// minutes and gigabytes.
bool tooManyColours(const LibraryPtr& library, const QJsonObject& reply) {
  const qint64 listed = reply.value(QLatin1String("data")).toArray().size();
  const qint64 limit = Tintory::Settings().maxColours;
  if (listed <= limit) return false;
  const QString name = Tintory::CatalogueRead(library, [](const Library& l) { return l.Name; });
  qWarning().noquote() << QStringLiteral("The cloud library \u201C%1\u201D holds %2 colors, more than the %3 that are "
                                         "read; raise the setting \u201C%4\u201D to load it.")
                              .arg(name)
                              .arg(listed)
                              .arg(limit)
                              .arg(QLatin1String(Tintory::kColourLimitSetting));
  return true;
}

void setCollectionsAndColours(const LibraryPtr& library, const QList<Tintory::CollectionPtr>& collections) {
  Tintory::CatalogueChange([&] {
    library->Collections = collections;
    if (collections.isEmpty()) library->Colors.clear();
  });
}

}  // namespace

namespace Tintory {

std::unique_lock<std::recursive_mutex> LockCatalogue() { return std::unique_lock(catalogue().mutex); }

QString Manager::LibraryCategoryToString(Library::Categories category, bool caption) {
  switch (category) {
  case Categories::Custom: return caption ? QStringLiteral("Custom") : QStringLiteral("custom");
  case Categories::Shared: return caption ? QStringLiteral("Shared") : QStringLiteral("shared");
  case Categories::Purchased: return caption ? QStringLiteral("Premium") : QStringLiteral("purchased");
  case Categories::OtherMaterials: return caption ? QStringLiteral("Other Materials") : QStringLiteral("other_materials");
  }
  return {};
}

int Manager::TotalLibraryCount() {
  const auto lock = LockCatalogue();
  const Catalogue& held = catalogue();
  return int(held.custom.size() + held.other.size() + held.privateLibraries.size() + held.purchased.size() +
             held.shared.size());
}

LibraryPtr Manager::CopyOf(const LibraryPtr& library) {
  const auto lock = LockCatalogue();
  return library ? library->Copy() : nullptr;
}

void Manager::ResetCatalogue() {
  const auto lock = LockCatalogue();
  Catalogue& held = catalogue();
  for (QList<LibraryPtr>* list : {&held.custom, &held.shared, &held.purchased, &held.other, &held.privateLibraries}) {
    list->clear();
  }
}
const ProcessState::OnReset kResetWithTheProcess(&Catalogue::dropSpare);

QList<LibraryPtr> Manager::GetLibraryArray(Library::Categories category) {
  QList<LibraryPtr> libraries;
  CatalogueChange([&] {
    if (const QList<LibraryPtr>* list = listOf(category)) libraries = *list;
  });
  VerifyLibraryInclusion(libraries);
  return libraries;
}

QList<LibraryPtr> Manager::GetLibraryList(Library::Categories category, bool forced) {
  QList<LibraryPtr> libraries;
  try {
    libraries = GetLibraryArray(category);
    if (libraries.isEmpty() || forced) {
      libraries.clear();
      CatalogueChange([&] {
        if (QList<LibraryPtr>* list = listOf(category)) list->clear();
      });
      const std::optional<QJsonObject> reply = fetch(QStringLiteral("libraries/") + LibraryCategoryToString(category, false));
      if (!reply) return {};
      QList<LibraryPtr> read = Library::LibraryListFromJSON(&*reply);
      for (const LibraryPtr& library : std::as_const(read)) library->Category = category;
      CatalogueChange([&] {
        QList<LibraryPtr>* list = listOf(category);
        if (list) list->append(read);
        libraries = list ? *list : read;
      });
    }
    VerifyLibraryInclusion(libraries);
  } catch (const std::exception&) {
    // the list as far as it came
  }
  return libraries;
}

QList<Library::Categories> Manager::ListCategories(bool forced) {
  return ListCategories(forced, {Categories::Custom, Categories::Purchased, Categories::Shared, Categories::OtherMaterials});
}

QList<Library::Categories> Manager::ListCategories(bool forced, const QList<Library::Categories>& categories) {
  if (forced || TotalLibraryCount() == 0) {
    for (const Categories category : categories) GetLibraryList(category, true);
  }
  QList<Categories> holding;
  for (const Categories category : categories) {
    if (!GetLibraryArray(category).isEmpty()) holding.append(category);
  }
  return holding;
}

bool Manager::ListCollections(const LibraryPtr& library) {
  if (!library || CatalogueRead(library, [](const Library& l) { return l.ID.trimmed().isEmpty(); })) return false;
  try {
    const std::optional<QJsonObject> reply = fetch(libraryPath(library, QStringLiteral("/collections")));
    if (!reply) return false;
    const QList<CollectionPtr> collections = Collection::CollectionsFromJSON(&*reply);
    CatalogueChange([&] { library->Collections = collections; });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool Manager::LoadLibrary(const LibraryPtr& library) {
  if (!library) return false;
  try {
    ListCollections(library);
    if (HasLibraryColorsCached(library) && LoadLibraryColorsFromCache(library)) return true;
    const std::optional<QJsonObject> collectionsReply = fetch(libraryPath(library, QStringLiteral("/collections")));
    if (!collectionsReply) {
      setCollectionsAndColours(library, {});
      return false;
    }
    const QList<CollectionPtr> collections = Collection::CollectionsFromJSON(&*collectionsReply);
    setCollectionsAndColours(library, collections);
    if (collections.isEmpty()) return false;
    const std::optional<QJsonObject> coloursReply = fetch(libraryPath(library, QStringLiteral("/colors")), true);
    if (!coloursReply || tooManyColours(library, *coloursReply)) return false;
    const QList<ColorPtr> colours = VexoColor::ColorsFromJSON(&*coloursReply);
    CatalogueChange([&] { library->Colors = colours; });
    UpdateLibraryColors(library, &*coloursReply);
    CatalogueChange([&] { library->hasLoaded = true; });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

LibraryPtr Manager::GetCurrent(const LibraryPtr& library) {
  if (!library) return nullptr;
  try {
    const std::optional<QJsonObject> reply = fetch(libraryPath(library));
    if (!reply) return nullptr;
    const Categories category = CatalogueRead(library, [](const Library& l) { return l.Category; });
    GetLibraryArray(category);  // prunes the cache against the list
    auto fresh = std::make_shared<Library>(&*reply);
    fresh->Category = category;
    LibraryPtr current;
    CatalogueChange([&] {
      QList<LibraryPtr>* list = listOf(category);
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
    if (CatalogueRead(current, [](const Library& l) { return l.hasLoaded; })) {
      ListCollections(current);
    } else {
      LoadLibrary(current);
    }
    return current;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace Tintory
