// The workspace's colour bars against the stand-in portal: the catalogue paged into the manifest,
// local bars uploaded, records cached by revision, the ready mark, the portal bars in the
// colour-bar list, and the faults of a portal that fails, lies or hangs up.
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "controls/MainGUIHook.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "portal/QVDPortalColorBars.h"
#include "portal/QVDPortalColorBarsModule.h"
#include "portal/QVDPortalConnectionModule.h"
#include "portal/QVDPortalSync.h"
#include "portal_cache/QVDCache.h"
#include "support/ColourManagement.h"
#include "support/FileSizeLimit.h"
#include "support/PortalFixture.h"
#include "support/SpotColorBar.h"

namespace {

using Fault = PortalStandIn::Fault;

// Worked into the longer note the passed-over upload test expects for the user, between the bar's
// name and the advice on sharing it, so it has to match the sync's own wording to the letter.
const QString kInvalidLocal = "A local color bar has an invalid name or identifier and was not synchronized.";

class PortalColorBarSyncTest : public PortalTest {
protected:
  // The sign-in gives the sync an account and a workspace to work for. A fatal failure in here
  // makes the test framework skip the test body, so a test does not run half set up.
  void SetUp() override {
    PortalTest::SetUp();
    setRequestTimeout(15000);  // a loaded machine with sanitizers is slow, not a portal that hangs
    ASSERT_TRUE(startColourManagement(path("data")));  // patches written as JSON carry screen colours
    // The default tolerance set is shared by the whole process, so each test puts a fresh one in
    // place.
    T7NCM::setDefaultTolerance(std::make_shared<T7NCM::ToleranceSet>());
    QString message;
    ASSERT_TRUE(signIn(message)) << message.toStdString();
    // Bars that addPortalBar() makes belong to this second account, not to the one signed in.
    mOther = mPortal->store().addAccount("colleague@orvel.test", "colleague-pass");
  }

  // A local colour bar of spot patches, as the colour-bar store lists one.
  static std::shared_ptr<PatchSet> localBar(const QString& id, const QString& name, int patches = 2) {
    return spotColorBar(id, name, patches);
  }
  // The bar goes both into the list on show and among the local bars with their owner. Both hold
  // the same object, so a test that renames its bar afterwards changes it in both. The owner is
  // worked out at the time of the call, so sign-in has to come first.
  void listLocal(const std::shared_ptr<PatchSet>& bar) {
    colorBars().colorBars.append(bar);
    colorBars().local.append({bar, T7NApp::ActiveColorBarOwner(portalState())});
    T7NApp::sortColorBarList(colorBars());
  }

  // A bar another user made on the portal (from the web, unless told otherwise).
  QJsonObject addPortalBar(const QString& name, const QString& sourceApp = "web", QString sourceID = {}) {
    // Numbers start at 1, so the first bar added without a source ID gets the cache key "web_1"
    // and the 101st "web_101". A source ID given by the caller does not use up a number.
    if (sourceID.isEmpty()) sourceID = QString::number(++mAdded);
    QString message;
    // The ID "x" is a throwaway: the bar's identity on the portal comes from the source app and
    // source ID sent beside the definition.
    const auto definition = QVDPortal::PortalColorBarDefinition(localBar("x", name).get(), message);
    if (!definition) {
      // The fatal assertions return without a value and cannot be used in a function that returns
      // an object, so the failure is recorded by hand and an empty object returned.
      ADD_FAILURE() << message.toStdString();
      return {};
    }
    return mPortal->store().addColorBar(
        mDemo.workspaceID,
        {{"display_name", name}, {"source_app", sourceApp}, {"source_id", sourceID}, {"definition", *definition}},
        mOther);
  }

  // True means the unit did some work. False stands for two things, told apart by the message:
  // empty when nothing is left to do, filled when the unit failed. The work mark is lowered first,
  // so one left by an earlier unit does not count for this one.
  bool unit(QString& message) {
    QVDAPIClient client = QVDPortal::CreateAPIClient(portalClient());
    portalClient().state().contentSyncDidWork = false;
    return QVDPortal::SyncNextWorkspaceColorBar(portalClient(), client, message);
  }
  // Units until one does no work; the last one's message.
  QString settle(int* units = nullptr) {
    // A failing unit ends the loop just as a settled one does, so callers compare the returned
    // message with an empty string to know which it was. The count covers the units that did work,
    // without the last one, and the limit of 1000 keeps a sync that does not settle from hanging
    // the test.
    QString message;
    int done = 0;
    while (unit(message) && done < 1000) ++done;
    if (units) *units = done;
    return message;
  }
  // A run of the content sync's passes from its start (fresh copies of the local bars) to the end.
  QString runPasses() {
    // The copies are taken before the first pass because the local step uploads from them and not
    // from the live list. Calling this again therefore picks up edits made since, which settle()
    // does not.
    QVDPortal::CaptureLocalColorBarsForSync(portalClient(), portalColorBars());
    QString message;
    for (int i = 0; i < 1000; ++i) {
      const bool ok = QVDPortal::SyncNextManagedArtifact(portalClient(), message);
      // A pass can succeed without having done anything, and that is the normal end of a run, so
      // both the result and the work mark are looked at.
      if (!ok || !QVDPortal::ContentSyncPassDidWork(portalClient())) break;
    }
    return message;
  }

  qsizetype requestsFor(const QString& part) const {
    qsizetype count = 0;
    // This is a plain substring match, so "offset=1" would also count a request for offset=10 or
    // offset=100. Pick a part that is unambiguous for the size of the catalogue in the test.
    for (const auto& request : mPortal->requests()) count += request.path.contains(part) ? 1 : 0;
    return count;
  }
  QJsonArray manifestEntries() const {
    const auto held = QVDPortal::ColorBars::heldManifest(portalClient().state().colorBarSync);
    // No manifest and a manifest without entries both come back as an empty array. A test that has
    // to tell them apart asks for the held manifest itself.
    return held ? held->manifest.value("color_bars").toArray() : QJsonArray();
  }
  QJsonValue cached(const QString& key) const {
    // Records are kept per remembered account, workspace and cache key. A record that is missing
    // or cannot be read comes back as something other than an object, which is why tests ask
    // isObject().
    return mPortalState->Cache()->LoadColorBarRecord(mPortalState->RememberedEmail(), mDemo.workspaceID, key);
  }
  // The one record file the cache holds.
  QString recordFile() const {
    // The iterator promises no order, so the answer is meaningful when exactly one record is
    // cached. With none it is an empty path, and removing or opening that fails the test's
    // assertion.
    QDirIterator files(mPortalState->Cache()->ColorBarsFolder(), QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
  }
  QStringList listedNames() const {
    QStringList names;
    for (const auto& bar : colorBars().colorBars) names << bar->Name;
    return names;
  }

  QString mOther;
  int mAdded = 0;
};

}  // namespace

// --- Records -----------------------------------------------------------------------------------

TEST(PortalColorBarRecords, CacheKeysFollowTheSourceApp) {
  // Both parts are trimmed and the app is put in lower case: " iOS" with "7" gives "ios_7".
  // Desktop bars go without a prefix, so "Desktop " with " abc " gives "abc", the same key as the
  // local bar they came from. If either part is blank there is no key.
  const struct {
    QJsonObject entry;
    QString key;
  } cases[] = {
      {{{"source_app", "web"}, {"source_id", "42"}}, "web_42"},
      {{{"source_app", "Desktop "}, {"source_id", " abc "}}, "abc"},
      {{{"source_app", " iOS"}, {"source_id", "7"}}, "ios_7"},
      {{{"source_app", "  "}, {"source_id", "7"}}, ""},
      {{{"source_app", "web"}, {"source_id", " "}}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(QVDPortal::ColorBarCacheKey(c.entry), c.key) << c.key.toStdString();
  EXPECT_EQ(QVDPortal::ColorBarCacheKey(QJsonValue()), "");
  EXPECT_EQ(QVDPortal::ColorBarCacheKey(QJsonArray{1}), "");
}

TEST(PortalColorBarRecords, ARecordIsCurrentOnlyForItsEntryRevisionAndWorkspace) {
  const QJsonObject entry{{"workspace_id", "WS"}, {"color_bar_id", "B1"}, {"source_app", "web"},
                          {"source_id", "s"}, {"revision", 3}};
  QJsonObject record = entry;
  record.insert("definition", QJsonObject{{"patches", QJsonArray()}});
  // The workspace is compared without regard to case or surrounding spaces, so " ws " matches the
  // entry's "WS".
  EXPECT_TRUE(QVDPortal::ColorBarRecordIsCurrent(record, entry, " ws "));
  // Each row spoils one member of a record that otherwise matches. Revision 4 against the entry's
  // 3 shows that a newer record is not current either, and the last row stores a null revision,
  // since a default QJsonValue is null and does not remove the member.
  const struct {
    const char* key;
    QJsonValue value;
  } spoilers[] = {{"revision", 4}, {"color_bar_id", "B2"}, {"source_app", "desktop"}, {"source_id", "t"},
                  {"workspace_id", "other"}, {"definition", QJsonArray()}, {"revision", QJsonValue()}};
  for (const auto& spoiler : spoilers) {
    QJsonObject changed = record;
    changed.insert(spoiler.key, spoiler.value);
    EXPECT_FALSE(QVDPortal::ColorBarRecordIsCurrent(changed, entry, "WS")) << spoiler.key;
  }
  EXPECT_FALSE(QVDPortal::ColorBarRecordIsCurrent(QJsonValue(), entry, "WS"));
}

TEST_F(PortalColorBarSyncTest, ADefinitionRoundTripsIntoAPortalColorBar) {
  auto bar = localBar("local-1", "Press check", 3);
  bar->Notes = "Sheet 4";
  bar->Rows = 2;
  bar->setMetadata({{"Press", "Heidelberg 6"}});
  QString message;
  const auto definition = QVDPortal::PortalColorBarDefinition(bar.get(), message);
  ASSERT_TRUE(definition) << message.toStdString();
  EXPECT_EQ(definition->value("schema_version").toInt(), 1);
  EXPECT_EQ(definition->value("patches").toArray().size(), 3);
  EXPECT_EQ(definition->value("metadata")["fields"][0]["value"].toString(), "Heidelberg 6");
  // The spaces around the ID and the name are there to be trimmed: " B9 " becomes "portal-B9". The
  // prefix keeps portal bars apart from local ones in the list.
  const QJsonObject record{{"color_bar_id", " B9 "}, {"display_name", " Press check "}, {"definition", *definition}};
  const auto portal = QVDPortal::PortalColorBarPatchSet(record);
  ASSERT_TRUE(portal);
  EXPECT_EQ(portal->ID, "portal-B9");
  EXPECT_EQ(portal->Name, "Press check");
  EXPECT_EQ(portal->count(), 3);
  EXPECT_EQ(portal->Rows, 2);
  EXPECT_EQ(portal->Notes, "Sheet 4");

  // One patch that is an array instead of an object refuses the whole bar; it is not listed with
  // the remaining patches.
  QJsonObject broken = *definition;
  broken.insert("patches", QJsonArray{QJsonArray{}});
  EXPECT_FALSE(QVDPortal::PortalColorBarPatchSet(QJsonObject{{"color_bar_id", "B9"}, {"display_name", "x"},
                                                            {"definition", broken}}));
  // A name made of spaces is empty once trimmed, and a bar without a name is refused even though
  // its definition is good.
  EXPECT_FALSE(QVDPortal::PortalColorBarPatchSet(QJsonObject{{"color_bar_id", "B9"}, {"display_name", " "},
                                                            {"definition", *definition}}));
}

TEST_F(PortalColorBarSyncTest, DefinitionsThatThePortalCannotTakeAreRefusedWithTheirMessage) {
  QJsonObject record = localBar("local-1", "Bar")->toJSON(false, false, true, true);
  const struct {
    const char* key;
    QJsonValue value;
    QString message;
  } cases[] = {
      {"rows", 65, "The local color bar row count is not supported by the portal."},
      {"rows", 0, "The local color bar row count is not supported by the portal."},
      {"tolerances", QJsonArray(), "The local color bar tolerances are invalid."},
      {"notes", QString(5001, 'n'), "The local color bar notes are too long for synchronization."},
      {"patch_1", QJsonArray(), "A local color bar patch is invalid."},
      {"patch_10000", QJsonObject(), "The local color bar contains too many patches."},
  };
  for (const auto& c : cases) {
    QJsonObject changed = record;
    changed.insert(c.key, c.value);
    if (QString(c.key) == "patch_10000") {
      // The numbers from patch_2 to patch_9999 are filled in as well, so that patch_10000 ends a
      // long run of patches and does not stand alone beyond a gap.
      for (int i = 2; i < 10000; ++i) changed.insert(QStringLiteral("patch_%1").arg(i), QJsonObject());
    }
    QString message;
    EXPECT_FALSE(QVDPortal::PortalColorBarDefinitionFromJSON(changed, message)) << c.key;
    EXPECT_EQ(message, c.message);
  }
  QString message;
  EXPECT_FALSE(QVDPortal::PortalColorBarDefinition(nullptr, message));
  EXPECT_EQ(message, "The local color bar is unavailable.");
}

// --- Catalogue paging --------------------------------------------------------------------------

TEST_F(PortalColorBarSyncTest, AnEmptyCatalogueCompletesInOneUnitAndSettlesReady) {
  QString message;
  // Fetching a page counts as work even when the page is empty, so the first unit returns true.
  // The next one finds nothing left, returns false without a message and sets the ready mark.
  ASSERT_TRUE(unit(message)) << message.toStdString();
  const auto held = QVDPortal::ColorBars::heldManifest(portalClient().state().colorBarSync);
  ASSERT_TRUE(held);
  EXPECT_TRUE(held->complete);
  // The fallback of -1 keeps a missing total from passing for a total of 0.
  EXPECT_EQ(held->manifest.value("total").toInt(-1), 0);
  EXPECT_FALSE(unit(message));
  EXPECT_EQ(message, "");
  EXPECT_TRUE(QVDPortal::TakeWorkspaceColorBarsReady(portalClient()));
  mPortal->clearRequests();
  EXPECT_FALSE(unit(message));  // settled: nothing to do, no request
  EXPECT_EQ(mPortal->requests().size(), 0);
}

TEST_F(PortalColorBarSyncTest, ALongCatalogueIsPagedByHundredsAndEveryRecordCached) {
  // 101 is the smallest catalogue that needs a second page: offset 0 brings 100 entries and offset
  // 100 the last one.
  for (int i = 0; i < 101; ++i) addPortalBar(QStringLiteral("Web bar %1").arg(i, 3, 10, QChar('0')));
  int units = 0;
  EXPECT_EQ(settle(&units), "");
  EXPECT_EQ(units, 2 + 101);  // two pages, then one record per unit
  for (const char* offset : {"limit=100&offset=0", "limit=100&offset=100"}) EXPECT_EQ(requestsFor(offset), 1) << offset;
  EXPECT_EQ(manifestEntries().size(), 101);
  EXPECT_TRUE(cached("web_101").isObject());
  EXPECT_TRUE(QVDPortal::WorkspaceColorBarsReady(portalClient()));
}

TEST_F(PortalColorBarSyncTest, PagesThePortalGetsWrongLeaveTheManifestAsItWas) {
  addPortalBar("First");
  addPortalBar("Second");
  const QString ws = mDemo.workspaceID;
  const QJsonObject entry = mPortal->store().colorBars(ws).first();
  auto page = [&](const QJsonArray& entries, const QJsonValue& total) {
    QJsonObject body{{"workspace_id", ws}, {"color_bars", entries}};
    // An undefined total leaves the member out of the body altogether, which is what the "no
    // total" case needs.
    if (!total.isUndefined()) body.insert("total", total);
    return QJsonDocument(body).toJson();
  };
  QJsonObject revisionZero = entry;
  revisionZero.insert("revision", 0);
  QJsonObject blankApp = entry;
  blankApp.insert("source_app", "   ");
  // In the entry cases the total of 2 is right, so the entry alone is at fault. In "more than the
  // total" both entries are good but exceed a total of 1.
  const struct {
    const char* name;
    QByteArray body;
    QString message;
  } cases[] = {
      {"revision 0", page({revisionZero}, 2), "The portal returned an invalid color bar catalog entry."},
      {"blank source app", page({blankApp}, 2), "The portal returned an invalid color bar catalog entry."},
      {"null entry", page({QJsonValue()}, 2), "The portal returned an invalid color bar catalog entry."},
      {"no total", page({entry}, QJsonValue::Undefined), "The portal returned an inconsistent color bar count."},
      {"more than the total", page({entry, entry}, 1), "The portal returned an inconsistent color bar count."},
      {"catalogue not an array", QJsonDocument(QJsonObject{{"workspace_id", ws}, {"color_bars", QJsonObject()}}).toJson(),
       "The portal returned an invalid color bar catalog."},
  };
  for (const auto& c : cases) {
    // The last argument is the number of answers the fault applies to. With 1 it is used up by
    // this unit and cannot leak into the next case.
    mPortal->setFault(PortalStandIn::kColorBars, Fault(Fault::Kind::Status, 200, c.body, 1));
    QString message;
    EXPECT_FALSE(unit(message)) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
    const auto held = QVDPortal::ColorBars::heldManifest(portalClient().state().colorBarSync);
    // A page is taken whole or not at all. Had the offset moved on, or one entry been kept, asking
    // again would skip or repeat entries.
    EXPECT_EQ(held->offset, 0) << c.name;
    EXPECT_TRUE(held->manifest.value("color_bars").toArray().isEmpty()) << c.name;
  }
  mPortal->setFault(PortalStandIn::kColorBars, Fault(Fault::Kind::OtherWorkspace, 0, {}, 1));
  QString message;
  EXPECT_FALSE(unit(message));
  EXPECT_EQ(message, "The portal returned color bars for a different workspace.");
  mPortal->clearRequests();
  EXPECT_EQ(settle(), "");  // the same page again, then on
  EXPECT_EQ(requestsFor("offset=0"), 1);
  EXPECT_EQ(manifestEntries().size(), 2);
}

TEST_F(PortalColorBarSyncTest, AShortPageIsFollowedByTheNextOffsetAndAnEmptyOneEndsTheCatalogue) {
  for (int i = 0; i < 3; ++i) addPortalBar(QStringLiteral("Bar %1").arg(i));
  const QJsonObject first = mPortal->store().colorBars(mDemo.workspaceID).first();
  const QJsonObject shortPage{{"workspace_id", mDemo.workspaceID}, {"color_bars", QJsonArray{first}}, {"total", 3}};
  mPortal->setFault(PortalStandIn::kColorBars, Fault(Fault::Kind::Status, 200, QJsonDocument(shortPage).toJson(), 1));
  QString message;
  ASSERT_TRUE(unit(message)) << message.toStdString();
  // The offset moves by the number of entries received, 1 here, and not by the 100 asked for.
  // Otherwise the two bars missing from the short page would be passed over.
  EXPECT_EQ(QVDPortal::ColorBars::heldManifest(portalClient().state().colorBarSync)->offset, 1);

  mPortal->setFault(PortalStandIn::kColorBars, Fault(Fault::Kind::EmptyPage, 0, {}, 1));
  // An empty page before the total is reached is an error, not the end of the catalogue, because
  // taking it as complete would lose bars without a word.
  EXPECT_FALSE(unit(message));
  EXPECT_EQ(message, "The portal color bar catalog ended before all records were received.");
  const auto held = QVDPortal::ColorBars::heldManifest(portalClient().state().colorBarSync);
  EXPECT_FALSE(held->complete);
  EXPECT_EQ(held->offset, 1);
  EXPECT_GT(held->manifest.value("total").toInt(), 3);  // the total the empty page gave is kept

  mPortal->clearRequests();
  EXPECT_EQ(settle(), "");
  // Paging picks up where it stopped: the entry from the short page is kept, and one more request
  // brings the other two.
  EXPECT_EQ(requestsFor("offset=1"), 1);
  EXPECT_EQ(manifestEntries().size(), 3);
}

TEST_F(PortalColorBarSyncTest, ATotalOneTooHighCostsOneMoreRequestAndNothingElse) {
  for (int i = 0; i < 3; ++i) addPortalBar(QStringLiteral("Bar %1").arg(i));
  // The first page claims 4 bars where there are 3, so a request for offset 3 follows. Its empty
  // page states the true total of 3, which matches what is held, and the catalogue is complete. In
  // the test before this one the empty page's total was larger than what was held, hence the error
  // there.
  mPortal->setFault(PortalStandIn::kColorBars, Fault(Fault::Kind::TotalShift, 0, {}, 1));
  EXPECT_EQ(settle(), "");
  EXPECT_EQ(requestsFor("offset=3"), 1);
  EXPECT_EQ(manifestEntries().size(), 3);
  EXPECT_EQ(QVDPortal::ColorBars::heldManifest(portalClient().state().colorBarSync)->manifest.value("total").toInt(), 3);
}

// A bar changed on the portal between its page and its record: the newer record is taken for the
// entry rather than failing every later pass.
TEST_F(PortalColorBarSyncTest, ARevisionBumpedBetweenPageAndRecordUpdatesTheEntry) {
  addPortalBar("Moving");
  mPortal->setFault(PortalStandIn::kColorBars, Fault(Fault::Kind::BumpRevision, 0, {}, 1));
  EXPECT_EQ(settle(), "");
  ASSERT_EQ(manifestEntries().size(), 1);
  // The page listed revision 1 and the record arrived as revision 2. The entry has to be raised
  // too, because a record counts as current only at its entry's revision, and a bar that is not
  // current is left out of the list below.
  EXPECT_EQ(manifestEntries()[0].toObject()["revision"].toInt(), 2);
  EXPECT_EQ(cached("web_1")["revision"].toInt(), 2);
  EXPECT_TRUE(QVDPortal::TakeWorkspaceColorBarsReady(portalClient()));
  QVDPortal::ReconcileWorkspaceColorBars(portalClient(), portalColorBars(), mDemo.workspaceID);
  EXPECT_EQ(listedNames(), QStringList{"Moving"});
}

TEST_F(PortalColorBarSyncTest, TheReadyMarkIsSetOnlyWhenTheSettledCatalogueChanged) {
  const QString firstBarID = addPortalBar("One").value("color_bar_id").toString();
  ASSERT_EQ(settle(), "");
  EXPECT_TRUE(QVDPortal::TakeWorkspaceColorBarsReady(portalClient()));

  // A reset pages the catalogue again from the start, but what was last settled is still known for
  // the comparison. That spares the list a rebuild when nothing has changed.
  QVDPortal::ResetWorkspaceColorBarManifest(portalClient(), mDemo.workspaceID);
  ASSERT_EQ(settle(), "");
  EXPECT_FALSE(QVDPortal::WorkspaceColorBarsReady(portalClient())) << "the same catalogue paged again";
  QString message;
  EXPECT_FALSE(unit(message));
  EXPECT_TRUE(QVDPortal::TakeWorkspaceColorBarsReady(portalClient())) << "a second settled unit without a reset";

  const struct {
    const char* name;
    std::function<void()> change;
  } changes[] = {
      {"a new bar", [&] { addPortalBar("Two"); }},
      {"a new revision",
       [&] { mPortal->store().editColorBar(mDemo.workspaceID, firstBarID, {}); }},
  };
  // Every round first settles and takes the mark, so a mark seen at the end can come from the
  // change alone. The change is made after the second reset and before any page is fetched, so the
  // new pages already show it.
  for (const auto& c : changes) {
    QVDPortal::ResetWorkspaceColorBarManifest(portalClient(), mDemo.workspaceID);
    ASSERT_EQ(settle(), "");
    QVDPortal::TakeWorkspaceColorBarsReady(portalClient());
    QVDPortal::ResetWorkspaceColorBarManifest(portalClient(), mDemo.workspaceID);
    c.change();
    ASSERT_EQ(settle(), "") << c.name;
    EXPECT_TRUE(QVDPortal::TakeWorkspaceColorBarsReady(portalClient())) << c.name;
  }
}

// The wrong workspace must not show up in any request path: the manifest is exchanged first, and
// then paging starts at the active workspace.
TEST_F(PortalColorBarSyncTest, AManifestOfAnotherWorkspaceIsReplacedBeforeAnyRequest) {
  QVDPortal::ResetWorkspaceColorBarManifest(portalClient(), "another-workspace");
  addPortalBar("Mine");
  EXPECT_EQ(settle(), "");
  EXPECT_EQ(QVDPortal::WorkspaceColorBarManifestWorkspaceID(portalClient()), mDemo.workspaceID);
  for (const auto& request : mPortal->requests()) EXPECT_FALSE(request.path.contains("another-workspace"));
}

TEST_F(PortalColorBarSyncTest, NothingIsAskedOfThePortalOfflineOrForUnboundContent) {
  // Being offline is a normal state and ends the unit without a message, while content bound to
  // another workspace is reported as an error. Neither sends a request.
  portalState().setUsingOfflineCache(true);
  QString message;
  EXPECT_FALSE(unit(message));
  EXPECT_EQ(message, "");
  portalState().setUsingOfflineCache(false);
  portalState().setWorkspaceContentID("another-workspace");
  EXPECT_FALSE(unit(message));
  EXPECT_EQ(message,
            "Color bars cannot be synchronized because the workspace content is not bound to the active workspace.");
  EXPECT_EQ(requestsFor("color-bars"), 0);
}

// --- Local bars --------------------------------------------------------------------------------

TEST_F(PortalColorBarSyncTest, LocalBarsGoUpOnceAndEditsAfterwardsStayLocal) {
  auto bar = localBar("local-1", "Press bar");
  listLocal(bar);
  EXPECT_EQ(runPasses(), "");
  const auto stored = mPortal->store().colorBars(mDemo.workspaceID);
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0]["source_app"].toString(), "desktop");
  EXPECT_EQ(stored[0]["display_name"].toString(), "Press bar");
  EXPECT_TRUE(cached("local-1").isObject());
  // The body's members go in the portal's order, the definition's too.
  QByteArray body;
  for (const auto& request : mPortal->requests())
    if (request.method == "POST") body = request.body;
  // A missing member gives -1, which is not greater than the starting value or any later position,
  // so the check catches absence as well as wrong order.
  qsizetype last = -1;
  for (const char* member : {"\"display_name\"", "\"source_app\"", "\"source_id\"", "\"definition\"",
                             "\"schema_version\"", "\"rows\"", "\"tolerances\"", "\"scca\"", "\"patches\""}) {
    const qsizetype at = body.indexOf(member);
    EXPECT_GT(at, last) << member;
    last = at;
  }

  // The listed bar is this same object, and runPasses() copies it afresh, so the new name does
  // reach the sync. No POST follows because the portal already holds a bar for this source ID.
  bar->Name = "Renamed";
  QVDPortal::ResetWorkspaceColorBarManifest(portalClient(), mDemo.workspaceID);
  mPortal->clearRequests();
  EXPECT_EQ(runPasses(), "");
  EXPECT_EQ(mPortal->store().colorBars(mDemo.workspaceID).size(), 1);
  for (const auto& request : mPortal->requests()) EXPECT_NE(request.method, "POST");
}

TEST_F(PortalColorBarSyncTest, NamesAndIdsAtTheirLimitsGoUpAndOneMoreCharacterIsPassedOver) {
  // The limits are 200 characters for an ID and 160 for a name, both inclusive. The last row's
  // character takes three bytes in UTF-8, so its name is 480 bytes long and still goes up:
  // characters are counted, not bytes.
  const struct {
    QString id;
    QString name;
    bool sent;
  } cases[] = {
      {QString(200, 'i'), QString(160, 'n'), true},
      {QString(201, 'j'), "Long id", false},
      {"short-id", QString(161, 'm'), false},
      {"emoji-name", QString(160, QChar(0x263A)), true},
  };
  for (const auto& c : cases) listLocal(localBar(c.id, c.name));
  // The bad ones are left out so the others still go up, and the run ends well.
  EXPECT_EQ(runPasses(), "");
  // Bars passed over leave one note each here, while the run itself still ends with an empty
  // message.
  const QStringList told = portalClient().state().untold;
  ASSERT_EQ(told.size(), 2);
  EXPECT_EQ(told[0], "The color bar \u201CLong id\u201D was not sent to the portal. " + kInvalidLocal +
                         " It stays usable here. To share it, save a copy under a shorter name and remove this one.");
  QStringList sent;
  for (const auto& record : mPortal->store().colorBars(mDemo.workspaceID)) sent << record["source_id"].toString();
  for (const auto& c : cases) EXPECT_EQ(sent.contains(c.id), c.sent) << c.id.left(12).toStdString();
}

TEST_F(PortalColorBarSyncTest, AnUploadDroppedAfterTheStoreMakesNoSecondBar) {
  listLocal(localBar("local-1", "Dropped"));
  mPortal->setFault(PortalStandIn::kColorBarsPost, Fault(Fault::Kind::DropAfterStore, 0, {}, 1));
  // The bar is stored but the connection drops before the answer, so the result of this run is
  // left unchecked. The next run has to recognise the stored bar and cache its record without
  // adding another.
  runPasses();
  EXPECT_EQ(runPasses(), "");
  EXPECT_EQ(mPortal->store().colorBars(mDemo.workspaceID).size(), 1);
  EXPECT_TRUE(cached("local-1").isObject());
}

TEST_F(PortalColorBarSyncTest, FailingAnswersEndTheUnitWithTheirMessageAndLeaveNothingBehind) {
  listLocal(localBar("local-1", "Bar"));
  EXPECT_EQ(runPasses(), "");
  // The manifest stays complete, so the next units go straight to fetching this one record, where
  // the faults on the single-bar call can reach them.
  ASSERT_TRUE(QFile::remove(recordFile()));  // the record must be fetched again
  const struct {
    const char* name;
    Fault fault;
    QString message;
  } cases[] = {
      {"other workspace", Fault(Fault::Kind::OtherWorkspace, 0, {}, 1),
       "The portal returned a color bar for a different workspace."},
      {"no record", Fault(Fault::Kind::Status, 200, QJsonDocument(QJsonObject{{"workspace_id", mDemo.workspaceID}}).toJson(), 1),
       "The synchronized color bar could not be cached."},
      {"nothing readable", Fault(Fault::Kind::EmptyObject, 0, {}, 1),
       "The portal returned a color bar for a different workspace."},
  };
  for (const auto& c : cases) {
    mPortal->setFault(PortalStandIn::kColorBar, c.fault);
    QString message;
    EXPECT_FALSE(unit(message)) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
    EXPECT_FALSE(cached("local-1").isObject()) << c.name;
  }
  // A portal that answers 500 to the next two calls: two units fail, the third goes through.
  mPortal->setFault(PortalStandIn::kColorBar, Fault(Fault::Kind::Status, 500, R"({"message":"Busy."})", 2));
  // Both units fail, which shows that a unit makes one call and does not try again by itself; a
  // retry would have used up both faults in the first unit.
  for (int i = 0; i < 2; ++i) {
    QString message;
    EXPECT_FALSE(unit(message));
    EXPECT_EQ(message, "Busy.");
  }
  mPortal->clearFaults();
  EXPECT_EQ(settle(), "");
  EXPECT_TRUE(cached("local-1").isObject());
  EXPECT_EQ(mPortal->store().colorBars(mDemo.workspaceID).size(), 1);
}

// --- The portal cache --------------------------------------------------------------------------

TEST_F(PortalColorBarSyncTest, ADamagedCachedRecordReadsAsMissingAndIsFetchedAgain) {
  addPortalBar("Web bar");
  ASSERT_EQ(settle(), "");
  QFile damaged(recordFile());
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("not a record at all");
  // Closing the file writes out the buffered bytes, so the lookup below reads the damaged content.
  damaged.close();
  EXPECT_FALSE(cached("web_1").isObject());
  mPortal->clearRequests();
  EXPECT_EQ(settle(), "");
  EXPECT_EQ(requestsFor("/color-bars/"), 1);
  EXPECT_TRUE(cached("web_1").isObject());
}

TEST_F(PortalColorBarSyncTest, AFullDiskWhileCachingARecordFailsTheUnitAndTheNextOneCachesIt) {
  addPortalBar("Web bar");
  QString message;
  // The page is fetched before the limit applies, so the only thing the next unit has to write is
  // the record.
  ASSERT_TRUE(unit(message));  // the page
  {
    // The limit holds for this block. Once it ends, the same record can be fetched again and
    // saved.
    FileSizeLimit full(16);
    EXPECT_FALSE(unit(message));
  }
  EXPECT_EQ(message, "The synchronized color bar could not be saved in the local workspace cache.");
  EXPECT_FALSE(cached("web_1").isObject());
  EXPECT_EQ(settle(), "");
  EXPECT_TRUE(cached("web_1").isObject());
}

// --- The colour-bar list -----------------------------------------------------------------------

TEST_F(PortalColorBarSyncTest, ReconcilingListsCurrentPortalBarsOnceSortedBesideLocalOnes) {
  listLocal(localBar("local-1", "Mid local"));
  addPortalBar("Alpha web");
  addPortalBar("Zulu web");
  // As a desktop bar its cache key is "local-1", the same as the local bar's ID, so listing it
  // would show one bar twice. The iOS bar below has the key "ios_local-1" and counts as a bar of
  // its own.
  addPortalBar("Copy of local", "desktop", "local-1");  // its original is listed already
  addPortalBar("Other app, same id", "ios", "local-1");
  EXPECT_EQ(runPasses(), "");
  QWidget window;
  int pings = 0;
  MainGUI::setCurrent(&window);
  MainGUI::setActions({.ping = [&] { ++pings; }});
  // The returned shared pointer keeps the first listing's bar alive across the second reconcile,
  // as a panel showing it would.
  const auto keptByAPanel = [&] {
    QVDPortal::ReconcileWorkspaceColorBars(portalClient(), portalColorBars(), mDemo.workspaceID);
    return portalColorBars().colorBars.value(0);
  }();
  QVDPortal::ReconcileWorkspaceColorBars(portalClient(), portalColorBars(), mDemo.workspaceID);
  // The window and the counter live on this test's stack, so both hooks are cleared before the
  // assertions below, one of which can leave the test early.
  MainGUI::setCurrent(nullptr);
  MainGUI::setActions({});

  EXPECT_EQ(listedNames(), (QStringList{"Alpha web", "Mid local", "Other app, same id", "Zulu web"}));
  EXPECT_EQ(pings, 2);
  EXPECT_EQ(portalColorBars().workspaceID, mDemo.workspaceID);
  for (const auto& bar : portalColorBars().colorBars) EXPECT_TRUE(bar->ID.startsWith("portal-"));
  // A panel holding a bar of the earlier listing still has a whole bar.
  ASSERT_TRUE(keptByAPanel);
  // Reconciling builds new objects instead of reusing the listed ones, so code must not expect a
  // bar's pointer to stay in the list.
  EXPECT_FALSE(colorBars().colorBars.contains(keptByAPanel));
  EXPECT_EQ(keptByAPanel->count(), 2);
  QJsonObject copy = keptByAPanel->toJSON(false, true, true, true);
  EXPECT_EQ(copy.value("name").toString(), keptByAPanel->Name);

  QVDPortal::RemoveAllRegisteredPortalColorBars(portalColorBars());
  EXPECT_EQ(listedNames(), QStringList{"Mid local"});
  EXPECT_EQ(portalColorBars().workspaceID, "");
}

TEST_F(PortalColorBarSyncTest, ReconcilingSkipsRecordsNotYetCurrentAndBlankOrMissingManifests) {
  addPortalBar("Cached");
  ASSERT_EQ(settle(), "");
  const QString id = manifestEntries()[0].toObject()["color_bar_id"].toString();
  QVDPortal::ReconcileWorkspaceColorBars(portalClient(), portalColorBars(), "   ");
  EXPECT_TRUE(listedNames().isEmpty());

  // The portal moved on and the new page is held, but its record is not cached yet.
  mPortal->store().editColorBar(mDemo.workspaceID, id, {});
  QVDPortal::ResetWorkspaceColorBarManifest(portalClient(), mDemo.workspaceID);
  QString message;
  // This unit fetches the page alone. The entry now has a newer revision than the cached record,
  // and the bar stays out of the list until settle() has fetched the matching one.
  ASSERT_TRUE(unit(message));
  QVDPortal::ReconcileWorkspaceColorBars(portalClient(), portalColorBars(), mDemo.workspaceID);
  EXPECT_TRUE(listedNames().isEmpty());
  EXPECT_EQ(settle(), "");
  QVDPortal::ReconcileWorkspaceColorBars(portalClient(), portalColorBars(), mDemo.workspaceID);
  EXPECT_EQ(listedNames(), QStringList{"Cached"});

  QVDPortal::ClearWorkspaceColorBarManifest(portalClient());
  QVDPortal::ReconcileWorkspaceColorBars(portalClient(), portalColorBars(), mDemo.workspaceID);
  EXPECT_EQ(listedNames(), QStringList{"Cached"}) << "no manifest: the list stays as it was";
}

TEST_F(PortalColorBarSyncTest, TheLocalStepWorksFromCopiesTakenAtTheRunsStart) {
  listLocal(localBar("local-1", "Before"));
  QVDPortal::CaptureLocalColorBarsForSync(portalClient(), portalColorBars());
  colorBars().colorBars.clear();  // the workspace changed under the run
  // settle() is used on purpose here: runPasses() would take new copies of the list just emptied,
  // and the test would no longer show that the earlier ones are used.
  EXPECT_EQ(settle(), "");
  ASSERT_EQ(mPortal->store().colorBars(mDemo.workspaceID).size(), 1);
  EXPECT_EQ(mPortal->store().colorBars(mDemo.workspaceID)[0]["display_name"].toString(), "Before");
}

// --- Migration's upload ------------------------------------------------------------------------

TEST_F(PortalColorBarSyncTest, AnImportedBarIsConfirmedAndTheManifestStartsAgain) {
  ASSERT_EQ(settle(), "");
  auto bar = localBar("old-version-bar", "Migrated");
  QString message;
  const auto record = QVDPortal::ImportWorkspaceColorBar(portalClient(), mDemo.workspaceID, bar.get(), message);
  ASSERT_TRUE(record) << message.toStdString();
  EXPECT_EQ(record->value("source_id").toString(), "old-version-bar");
  // The import makes the complete manifest out of date, so it is started again and the next units
  // page the new bar in.
  EXPECT_FALSE(QVDPortal::ColorBars::heldManifest(portalClient().state().colorBarSync)->complete);

  EXPECT_FALSE(QVDPortal::ImportWorkspaceColorBar(portalClient(), " ", bar.get(), message));
  EXPECT_EQ(message, "The color bar import is incomplete.");
  mPortal->setFault(PortalStandIn::kColorBarsPost, Fault(Fault::Kind::OtherWorkspace, 0, {}, 1));
  EXPECT_FALSE(QVDPortal::ImportWorkspaceColorBar(portalClient(), mDemo.workspaceID, bar.get(), message));
  EXPECT_EQ(message, "The portal returned the migrated color bar for a different workspace.");
  // The answer names the right workspace, but its record has nothing except a revision, so it
  // cannot be matched to the bar that was sent.
  const QJsonObject unconfirmed{{"workspace_id", mDemo.workspaceID}, {"color_bar", QJsonObject{{"revision", 1}}}};
  mPortal->setFault(PortalStandIn::kColorBarsPost,
                    Fault(Fault::Kind::Status, 200, QJsonDocument(unconfirmed).toJson(), 1));
  EXPECT_FALSE(QVDPortal::ImportWorkspaceColorBar(portalClient(), mDemo.workspaceID, bar.get(), message));
  EXPECT_EQ(message, "The portal did not confirm the migrated color bar.");
  // The same bar was sent several times under one source ID, and the portal still holds it once.
  EXPECT_EQ(mPortal->store().colorBars(mDemo.workspaceID).size(), 1);
}

// --- The stand-in ------------------------------------------------------------------------------

TEST_F(PortalColorBarSyncTest, TheStandInKeepsItsBarsAcrossARestart) {
  addPortalBar("Kept");
  const QString updated = mPortal->store().colorBars(mDemo.workspaceID)[0]["updated_at"].toString();
  mPortal.reset();
  mPortal = std::make_unique<PortalStandIn>(path("portal.db"));
  ASSERT_TRUE(mPortal->start());
  const auto bars = mPortal->store().colorBars(mDemo.workspaceID);
  ASSERT_EQ(bars.size(), 1);
  EXPECT_EQ(bars[0]["display_name"].toString(), "Kept");
  EXPECT_EQ(bars[0]["updated_at"].toString(), updated);
}
