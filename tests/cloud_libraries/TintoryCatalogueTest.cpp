#include <gtest/gtest.h>

#include "TintoryFixture.h"

namespace {

using Kind = CloudLibraryStandIn::Fault::Kind;
using Categories = Tintory::Library::Categories;
using Tintory::LibraryPtr;
using Tintory::Manager;

// Supplies two kinds of starting record: one built by hand that knows little more than its
// identifier, and one looked up in the catalogue's own list, which is the object the catalogue may
// replace or drop.
class TintoryCatalogue : public TintoryTest {
protected:
  // A library as the service has it, known to the program by its identifier.
  LibraryPtr serviceLibrary() {
    auto library = std::make_shared<Tintory::Library>();
    library->ID = mService->addLibrary("custom", "Press Room");
    return library;
  }
  // The code is the first character of the name, so "Red" and "Rose" both get "R". The Lab values
  // are passed through unchecked, which lets a test make a colour with two of them instead of
  // three.
  static Tintory::ColorPtr colour(const QString& name, const QList<double>& lab) {
    auto made = std::make_shared<Tintory::VexoColor>();
    made->name = name;
    made->ccode = name.left(1);
    made->HexString = "#C01020";
    made->Lab = lab;
    made->xyz = {20.5, 11, 3};
    return made;
  }

  // The catalogue's record of a library of the category.
  LibraryPtr held(Categories category, const QString& id) {
    for (const LibraryPtr& library : Manager::GetLibraryArray(catalogue, category)) {
      if (library->ID == id) return library;
    }
    // Null means that the list has no such record; the tests use this to see that a record has
    // left its list.
    return nullptr;
  }
};

TEST_F(TintoryCatalogue, CategoriesAreLoadedOnceInTheirOrderAndOnlyThoseHoldingLibrariesAreAnswered) {
  // The shared library is added before the custom one, so the order of the answer cannot be the
  // order of adding.
  addLibrary("shared", "Shared one");
  addLibrary("custom", "Custom one");
  const QList<Categories> found = Manager::ListCategories(catalogue, false);
  EXPECT_EQ(found, (QList<Categories>{Categories::Custom, Categories::Shared}));
  // All four categories are asked for, although only two hold libraries; the empty ones are left
  // out of the answer, not out of the requests.
  EXPECT_EQ(allPaths(), (QStringList{"/api/v1/libraries/custom", "/api/v1/libraries/purchased", "/api/v1/libraries/shared",
                                     "/api/v1/libraries/other_materials"}));
  mService->clearRequests();
  EXPECT_EQ(Manager::ListCategories(catalogue, false), found);
  EXPECT_TRUE(mService->requests().isEmpty());

  // The caller's order; a value that names no category asks for "libraries/" and is never answered.
  const QList<Categories> asked{Categories::Shared, Categories(7), Categories::Custom};
  // Passing true asks the service again for categories already held. Three values give three
  // requests in the order given, the one for 7 included.
  EXPECT_EQ(Manager::ListCategories(catalogue, true, asked), (QList<Categories>{Categories::Shared, Categories::Custom}));
  EXPECT_EQ(allPaths(), (QStringList{"/api/v1/libraries/shared", "/api/v1/libraries/", "/api/v1/libraries/custom"}));
}

TEST_F(TintoryCatalogue, ALibraryListIsKeptUntilAskedForAgainAndCarriesItsCategory) {
  addLibrary("shared", "Partner");
  const QList<LibraryPtr> first = Manager::GetLibraryList(catalogue, Categories::Shared, false);
  ASSERT_EQ(first.size(), 1);
  EXPECT_EQ(first[0]->Category, Categories::Shared);
  // A list answered under a category is that category's, whatever its records say.
  mService->addLibrary("custom", "Mislabelled");
  // Comparing lists of shared pointers compares addresses, so equality here means the very same
  // records and not equal copies.
  EXPECT_EQ(Manager::GetLibraryList(catalogue, Categories::Shared, false), first);
  EXPECT_EQ(mService->requestCount(CloudLibraryStandIn::kCategory), 1);

  // A reload that fails does not fall back on the list held before: the one library known until
  // now is gone from the answer and from the catalogue.
  mService->setFault(CloudLibraryStandIn::kCategory, fault(Kind::NotJson));
  EXPECT_TRUE(Manager::GetLibraryList(catalogue, Categories::Shared, true).isEmpty());
  EXPECT_TRUE(Manager::GetLibraryArray(catalogue, Categories::Shared).isEmpty());
  EXPECT_TRUE(Manager::FailedToConnect(catalogue));
  EXPECT_TRUE(Manager::ListCategories(catalogue, false, {Categories::Shared}).isEmpty());  // dropped out until loaded again
}

TEST_F(TintoryCatalogue, ALibrarysColoursComeFromTheServiceOnceAndThenFromTheCache) {
  // The cache is set up before the first load, since the second half expects to find that load's
  // colours there.
  Tintory::Initialize(catalogue, kEmail);
  const QString id = addLibrary("custom", "House", 5);
  const LibraryPtr house = Manager::GetLibraryList(catalogue, Categories::Custom, false).value(0);
  ASSERT_TRUE(house);
  mService->clearRequests();
  EXPECT_TRUE(Manager::LoadLibrary(catalogue, house));
  EXPECT_TRUE(house->hasLoaded);
  EXPECT_EQ(house->Colors.size(), 5);
  EXPECT_EQ(house->Collections.size(), 1);
  // A first load makes two requests for collections and one for colours; the load from the cache
  // further down makes a single request in all.
  EXPECT_EQ(mService->requestCount(CloudLibraryStandIn::kCollections), 2);
  EXPECT_EQ(mService->requestCount(CloudLibraryStandIn::kColors), 1);

  mService->clearRequests();
  // The copy keeps the identifier and version but loses its colours and its loaded mark, so the
  // five colours it ends up with must have been read again. As no colour request is logged, they
  // came from the cache.
  auto again = std::make_shared<Tintory::Library>(*house);
  again->Colors.clear();
  again->hasLoaded = false;
  EXPECT_TRUE(Manager::LoadLibrary(catalogue, again));
  EXPECT_TRUE(again->hasLoaded);
  EXPECT_EQ(again->Colors.size(), 5);
  EXPECT_EQ(pathsOf(CloudLibraryStandIn::kCollections), QStringList{"/api/v1/libraries/" + id + "/collections"});
  EXPECT_EQ(mService->requests().size(), 1);
}

TEST_F(TintoryCatalogue, ALibraryWithoutCollectionsOrWhoseColoursFailLoadsNothingMore) {
  // Added on the service directly, this library has no collection, whereas the fixture's
  // addLibrary gives each library one.
  const QString bare = mService->addLibrary("custom", "Bare");
  const QString house = addLibrary("custom", "House");
  // The result is dropped on purpose: the call fills the catalogue's list, without which held()
  // would return null below.
  Manager::GetLibraryList(catalogue, Categories::Custom, false);
  mService->clearRequests();
  const LibraryPtr empty = held(Categories::Custom, bare);
  // A leftover colour is planted so that the empty list afterwards proves the failed load cleared
  // it.
  empty->Colors.append(std::make_shared<Tintory::VexoColor>());
  EXPECT_FALSE(Manager::LoadLibrary(catalogue, empty));
  EXPECT_TRUE(empty->Collections.isEmpty());
  EXPECT_TRUE(empty->Colors.isEmpty());
  EXPECT_EQ(mService->requestCount(CloudLibraryStandIn::kColors), 0);

  mService->setFault(CloudLibraryStandIn::kColors, fault(Kind::Stall));
  Tintory::ServiceSettings settings = Tintory::Settings();
  // The stalled reply never completes, so the load ends only when this time runs out; 300 ms keeps
  // the wait short.
  settings.requestTimeoutMs = 300;
  Tintory::setSettings(settings);
  const LibraryPtr failing = held(Categories::Custom, house);
  EXPECT_FALSE(Manager::LoadLibrary(catalogue, failing));
  EXPECT_TRUE(Manager::FailedToConnect(catalogue));
  EXPECT_FALSE(failing->hasLoaded);
  // The collections are read before the colours, and they stay on the record when the colours
  // fail.
  EXPECT_EQ(failing->Collections.size(), 1);

  // An error status with a body of JSON is a failure too, and leaves nothing in the cache to be
  // taken for the library's colours on the next load.
  Tintory::Initialize(catalogue, kEmail);
  CloudLibraryStandIn::Fault unavailable = fault(Kind::Status);
  unavailable.status = 503;
  // The body is well formed and lists no colours. If the status were ignored, it would pass for a
  // library that is simply empty.
  unavailable.text = R"({"data": []})";
  mService->setFault(CloudLibraryStandIn::kColors, unavailable);
  EXPECT_FALSE(Manager::LoadLibrary(catalogue, failing));
  EXPECT_FALSE(failing->hasLoaded);
  EXPECT_FALSE(Tintory::HasLibraryColorsCached(catalogue, failing));
  mService->clearFaults();
  // The same record can be tried again after a failure without being reset. The three colours are
  // the fixture's default number.
  EXPECT_TRUE(Manager::LoadLibrary(catalogue, failing));
  EXPECT_EQ(failing->Colors.size(), 3);

  // A library of more colours than the setting is refused whole, and nothing of it is cached.
  settings = Tintory::Settings();
  // The library has three colours, one more than this limit.
  settings.maxColours = 2;
  Tintory::setSettings(settings);
  // The load above succeeded, so its mark, its colours and its cache entry are all removed;
  // otherwise the refusal could not be told from what was left over.
  failing->hasLoaded = false;
  failing->Colors.clear();
  Tintory::EmptyCache(catalogue);
  EXPECT_FALSE(Manager::LoadLibrary(catalogue, failing));
  EXPECT_FALSE(failing->hasLoaded);
  EXPECT_TRUE(failing->Colors.isEmpty());
  EXPECT_FALSE(Tintory::HasLibraryColorsCached(catalogue, failing));

  auto blank = std::make_shared<Tintory::Library>();
  // An identifier of spaces counts as none, and the call gives up before sending anything.
  blank->ID = QStringLiteral("  ");
  mService->clearRequests();
  EXPECT_FALSE(Manager::ListCollections(catalogue, blank));
  EXPECT_TRUE(mService->requests().isEmpty());
}

TEST_F(TintoryCatalogue, TheCurrentRecordFollowsTheVersionOnTheService) {
  Tintory::Initialize(catalogue, kEmail);
  const QString id = addLibrary("custom", "House", 4);
  const QString gone = addLibrary("custom", "Gone");
  const QString renamed = addLibrary("custom", "Renamed");
  Manager::GetLibraryList(catalogue, Categories::Custom, false);

  // The same version: the same record, loaded once and afterwards only refreshed.
  const LibraryPtr house = held(Categories::Custom, id);
  EXPECT_EQ(Manager::GetCurrent(catalogue, house), house);
  EXPECT_TRUE(house->hasLoaded);
  mService->clearRequests();
  // The second call asks for the collections once and for no colours, because the record is
  // already loaded.
  EXPECT_EQ(Manager::GetCurrent(catalogue, house), house);
  EXPECT_EQ(mService->requestCount(CloudLibraryStandIn::kColors), 0);
  EXPECT_EQ(mService->requestCount(CloudLibraryStandIn::kCollections), 1);

  // A newer version: a new record in the list, loaded from the service and cached anew.
  mService->bumpVersion(id);
  // The extra colour makes the new total 4 + 1 = 5, which the old record's colours could not give.
  mService->addColours(id, house->Collections[0]->ID, 1, "Added");
  mService->clearRequests();
  const LibraryPtr newer = Manager::GetCurrent(catalogue, house);
  ASSERT_TRUE(newer);
  EXPECT_NE(newer, house);
  EXPECT_EQ(newer->CustomLibraryFileVersion, 2);
  EXPECT_EQ(held(Categories::Custom, id), newer);
  EXPECT_EQ(newer->Colors.size(), 5);
  EXPECT_EQ(mService->requestCount(CloudLibraryStandIn::kColors), 1);
  // Both records have the same identifier and differ in version, 1 against 2, so these two checks
  // show that cached colours belong to one version.
  EXPECT_FALSE(Tintory::HasLibraryColorsCached(catalogue, house));
  EXPECT_TRUE(Tintory::HasLibraryColorsCached(catalogue, newer));

  // An older version or another identifier: none, and the record leaves its list.
  const LibraryPtr ahead = held(Categories::Custom, gone);
  // Raising the held version to 5 makes the service's version 1 the older one, with no change on
  // the service.
  ahead->CustomLibraryFileVersion = 5;
  EXPECT_FALSE(Manager::GetCurrent(catalogue, ahead));
  EXPECT_FALSE(held(Categories::Custom, gone));
  // The version in this reply matches the held one, so the foreign identifier alone causes the
  // record to be dropped.
  mService->setFault(CloudLibraryStandIn::kLibrary, okReply(R"({"id": "someone-else", "customLibraryFileVersion": 1})"));
  EXPECT_FALSE(Manager::GetCurrent(catalogue, held(Categories::Custom, renamed)));
  EXPECT_FALSE(held(Categories::Custom, renamed));
  // Of the three libraries listed at the start, only the newer record of "House" is left.
  EXPECT_EQ(Manager::GetLibraryArray(catalogue, Categories::Custom).size(), 1);
}

TEST_F(TintoryCatalogue, CreatingALibrarySendsItsSettingsAndTakesTheNewIdentifier) {
  auto library = std::make_shared<Tintory::Library>();
  library->Name = "Press Room";
  library->Illuminant = Tintory::ILLUMINANT::D65;
  library->ObserverAngle = Tintory::OBSERVER_ANGLE::Degree10;
  library->MeasurementMode = Tintory::MEASUREMENT_MODE::M1;
  library->LibraryType = Tintory::LIBRARY_TYPES::Type4;
  library->PassThreshold = 1.5;
  library->ExcellentMax = 1;
  library->MultiPointAverageCount = 3;
  // Spaces do not count as an identifier, so the library is still taken as new and is sent.
  library->ID = "   ";
  ASSERT_TRUE(Manager::Create(catalogue, library));
  EXPECT_FALSE(library->ID.trimmed().isEmpty());
  EXPECT_EQ(mService->requests().last().path, "/api/v1/libraries");
  EXPECT_EQ(mService->requests().last().headers.value("content-type"), "application/json");
  // The comparison is byte for byte, so it also fixes the order of the keys. PassThreshold arrives
  // as "pass" 1.5, while the record's ExcellentMax of 1 and MultiPointAverageCount of 3 do not
  // appear: the body has 2 and 1 there.
  EXPECT_EQ(mService->requests().last().body,
            R"({"name":"Press Room","countryId":"5c9e1f0a3b7d2e4f6a8c0b1d","multiPointAverageCount":1,"illuminant":5,)"
            R"("observerAngle":4,"measurementMode":1,"deltaEScanThresholds":{"excellent":2,"good":4,"passable":10},)"
            R"("deltaEQualityControlThresholds":{"pass":1.5,"marginalPass":5},"type":4})");

  // On the service already: not sent again.
  EXPECT_FALSE(Manager::Create(catalogue, library));
  EXPECT_EQ(mService->requestCount(CloudLibraryStandIn::kCreateLibrary), 1);

  // A blank identifier in the reply makes the creation fail, and the spaces are not copied to the
  // record.
  mService->setFault(CloudLibraryStandIn::kCreateLibrary, okReply(R"({"id": "   "})"));
  auto unnamed = std::make_shared<Tintory::Library>();
  EXPECT_FALSE(Manager::Create(catalogue, unnamed));
  EXPECT_TRUE(unnamed->ID.isEmpty());
}

TEST_F(TintoryCatalogue, CreatingCollectionsAndColoursTakesTheIdentifiersInOrder) {
  const LibraryPtr library = serviceLibrary();
  auto collection = std::make_shared<Tintory::Collection>();
  collection->Name = " ";
  EXPECT_FALSE(Manager::Create(catalogue, library, collection));
  EXPECT_TRUE(mService->requests().isEmpty());
  collection->Name = "Reds";
  ASSERT_TRUE(Manager::Create(catalogue, library, collection));
  EXPECT_EQ(mService->requests().last().body, R"([{"name":"Reds"}])");
  EXPECT_FALSE(collection->ID.isEmpty());
  // The call that creates colours is given no library, so the collection has to name its own.
  collection->CustomLIbraryID = library->ID;

  const QList<Tintory::ColorPtr> colours{colour("Red", {45, 66, 40}), colour("Rose", {60, 40, 5})};
  mService->clearRequests();
  EXPECT_FALSE(Manager::Create(catalogue, collection, {}));
  // One colour with two Lab values is enough to refuse the whole list; the valid "Red" is not sent
  // by itself.
  EXPECT_FALSE(Manager::Create(catalogue, collection, {colours[0], colour("Short", {45, 66})}));
  EXPECT_TRUE(mService->requests().isEmpty());

  ASSERT_TRUE(Manager::Create(catalogue, collection, colours));
  const QByteArray id = collection->ID.toUtf8();
  // Both colours travel in one request, in list order, and each repeats the collection's
  // identifier.
  EXPECT_EQ(mService->requests().last().body,
            R"([{"customCollectionId":")" + id +
                R"(","name":"Red","code":"R","hexString":"#C01020","labValue":{"channel1":45,"channel2":66,"channel3":40},)"
                R"("xyzValue":{"channel1":20.5,"channel2":11,"channel3":3}},{"customCollectionId":")" + id +
                R"(","name":"Rose","code":"R","hexString":"#C01020","labValue":{"channel1":60,"channel2":40,"channel3":5},)"
                R"("xyzValue":{"channel1":20.5,"channel2":11,"channel3":3}}])");
  EXPECT_FALSE(colours[0]->id.isEmpty());
  EXPECT_NE(colours[0]->id, colours[1]->id);
}

TEST_F(TintoryCatalogue, ACreateReplyWithoutAnIdentifierForEachObjectChangesNothing) {
  const LibraryPtr library = serviceLibrary();
  auto collection = std::make_shared<Tintory::Collection>();
  collection->Name = "Reds";
  collection->ID = "K1";
  collection->CustomLIbraryID = library->ID;
  const QList<Tintory::ColorPtr> colours{colour("Red", {45, 66, 40}), colour("Rose", {60, 40, 5})};
  // The replies are an empty list, one identifier for two colours, a string in place of the list,
  // and a wrong key. With the second, "only-one" must not reach the first colour either:
  // identifiers are given out for the whole list or not at all.
  for (const char* reply : {R"({"ids": []})", R"({"ids": ["only-one"]})", R"({"ids": "x"})", R"({"id": "x"})"}) {
    mService->setFault(CloudLibraryStandIn::kCreateColors, okReply(reply));
    EXPECT_FALSE(Manager::Create(catalogue, collection, colours)) << reply;
    EXPECT_TRUE(colours[0]->id.isEmpty()) << reply;
  }
  mService->setFault(CloudLibraryStandIn::kCreateCollection, okReply(R"({"ids": ["first", "second"]})"));
  // Surplus identifiers do no harm: the first is taken and replaces "K1". Unlike a library, a
  // collection that already has an identifier is sent.
  ASSERT_TRUE(Manager::Create(catalogue, library, collection));
  EXPECT_EQ(collection->ID, "first");
}

}  // namespace
