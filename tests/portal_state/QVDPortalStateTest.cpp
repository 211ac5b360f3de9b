/*
 * Checks how a portal state decides which workspace, jobs, creators and manifests may be shown,
 * and when work it did earlier can be reused. The fixture holds one state and one optional search
 * page; helpers build records, pages and manifests as JSON, and a test changes one input at a time
 * before asking the state again. Listed records name the jobs, while their full forms are read
 * from the cache, so a job appears in the history when both agree. Sign-in must come before the
 * cache is used, because records are filed under account e-mail, workspace and job key.
 */
#include <QJsonArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <functional>
#include <limits>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "portal_state/QVDPortal.h"
#include "portal_state/QVDPortalState.h"
#include "support/ColourManagement.h"
#include "support/TempFolder.h"

namespace {

// The ids are in lower case and without spaces, the form the state is expected to give back. Tests
// pass variants such as " USER-A " or "  WS-1 " and compare the results with these.
const QString kWorkspace = "ws-1";
const QString kUser = "user-a";
// The capitals matter: the state must return this address unchanged, and cached records are saved
// and looked up under it as the account key.
const QString kEmail = "A.User@example.com";
// Local job ids and the capture ids they give.
const QString kJobA = "0123456789abcdef0123456789abcdef";
// Two digits differ from kJobA. The thirteenth, c, cannot stand as a version digit and becomes 5;
// the seventeenth, 0, cannot stand as a variant digit and becomes 8.
const QString kCaptureA = "01234567-89ab-5def-8123-456789abcdef";
// Its version digit 3 is kept and its variant digit f becomes 8, so one id shows that the two
// digits are corrected independently.
const QString kJobB = "fedcba9876543210fedcba9876543210";
const QString kCaptureB = "fedcba98-7654-3210-8edc-ba9876543210";

// Each test gets a fresh fixture, so neither the state nor the held page carries over. The page is
// kept apart from the state and passed into its calls, since the state does not own it.
class QVDPortalStateTest : public TempFolderTest {
protected:
  // The base set-up has to run first, as path() is used here for the data folder. The tolerance
  // set is program-wide rather than part of the portal state, so it is put in place before a patch
  // set is built.
  void SetUp() override {
    TempFolderTest::SetUp();
    // Patch records carry screen colours, which need colour management.
    ASSERT_TRUE(startColourManagement(path("data")));
    T7NCM::setDefaultTolerance(std::make_shared<T7NCM::ToleranceSet>());
  }

  // Signed in as kUser, online, kWorkspace selected with its content bound.
  std::shared_ptr<QVDWorkspace> signIn(const QString& role = "owner", bool canViewAll = false) {
    // The id is wrapped in spaces but selected without them, so the workspace is found only if its
    // id is trimmed when read.
    auto workspace = std::make_shared<QVDWorkspace>(QJsonObject{
        {"workspace_id", " " + kWorkspace + " "}, {"role", role}, {"can_view_all_history", canViewAll}});
    state().setWorkspaces({workspace});
    state().setSelectedWorkspaceID(kWorkspace);
    state().setWorkspaceContentID(kWorkspace);
    state().setSignedInUser(kUser, kEmail);
    // A new cache object replaces the previous one at each sign-in, so a shared pointer taken
    // before a second signIn() no longer refers to the state's cache. Records on disk are a
    // different matter: another cache object in the same test works on the same files.
    state().setCache(std::make_shared<QVDCache>());
    return workspace;
  }

  // A job record as a search page lists it.
  static QJsonObject pageRecord(const QString& capture, const QString& jobID, const QString& creator = kUser,
                                qint64 patches = 1) {
    // The patch count of 1 agrees with the single patch that fullRecord() adds. Passing 0 makes a
    // record that has nothing to show, which a search page may not contain.
    return {{"workspace_id", kWorkspace},       {"record_kind", "job"},   {"source_app", "desktop"},
            {"job_id", jobID},                   {"capture_id", capture},  {"created_by", creator},
            {"summary_snapshot", QJsonObject{{"schema_version", 1}, {"patch_count", patches}}}};
  }
  // The full form of a record, as the cache keeps it.
  static QJsonObject fullRecord(const QJsonObject& listed, const QString& name = "Portal job") {
    // Starts from a copy of the listed record, so capture id, job id, workspace and creator agree
    // with the page. That agreement is what lets the cached record stand in for the listed one; a
    // test breaks it by changing job_id afterwards.
    QJsonObject full = listed;
    auto bar = std::make_shared<PatchSet>();
    bar->addPatch(ColorBarPatchDefinition::CreateBuild(std::make_shared<CMCMYK>(0, 0, 0, 100),
                                                       std::make_shared<CMLab>(20, 0, 0, "D50", "2"), "Black"),
                  false);
    // Tolerances and patch are taken from a real PatchSet written to JSON, so the snapshot follows
    // the same format that decoding reads and need not be spelled out by hand.
    const QJsonObject barRecord = bar->toJSON(true, false, false, false);
    full.insert("job_name", name);
    full.insert("comments", "From the press");
    full.insert("measured_at", "2024-03-05T13:07:09.000Z");
    full.insert("metadata", QJsonObject{{"fields", QJsonArray{QJsonObject{{"key", "Press"}, {"value", "KBA"}}}}});
    full.insert("job_snapshot", QJsonObject{{"schema_version", 1},
                                            {"rows", 1},
                                            {"tolerances", barRecord.value("tolerances")},
                                            {"patches", QJsonArray{barRecord.value("patch_0")}}});
    return full;
  }
  // A negative total asks for the smallest one that fits: with offset 40 and ten records it
  // becomes 50. Tests of inconsistent paging pass their own total.
  static QJsonObject page(const QJsonArray& records, qint64 offset = 0, qint64 total = -1) {
    return {{"workspace_id", kWorkspace},
            {"records", records},
            {"offset", offset},
            {"limit", 50},
            {"total", total < 0 ? offset + records.size() : total}};
  }
  // Keeps the page as its search returns it to its caller.
  void holdPage(const QJsonObject& held) {
    // Offset and limit come from the page itself, as if the request had asked for just these. The
    // upload mark is read now, so the page is tied to the uploads noted so far; after
    // startAfresh() a page has to be held again to carry the new state's mark.
    const qint64 offset = held.value("offset").toInteger(), limit = held.value("limit").toInteger();
    mPage = QVDPortal::HistoryPage(held, offset, limit, state().JobUploadMark());
  }
  // Empty means that no search page is held, which sends the history to the manifest instead.
  std::optional<QVDPortal::HistoryPage> mPage;

  // The test's own portal state, as the shell owns the program's; made anew for a fresh start.
  QVDPortal::PortalState& state() { return *mState; }
  // Destroys the old state before building the next, so sign-in, cache, callbacks and decoded jobs
  // are gone together. mPage is left alone and still holds the earlier page until a test replaces
  // it.
  void startAfresh() {
    mState.reset();
    mState.emplace();
  }

private:
  // Built in place, so state() can be used from the start of a test; it would have nothing to
  // refer to between the two steps of startAfresh().
  std::optional<QVDPortal::PortalState> mState{std::in_place};
};

TEST_F(QVDPortalStateTest, CaptureIDsAreCanonicalNameBasedUUIDs) {
  struct Case {
    QString jobID, expected;
  };
  // Spaces around the id, capitals and the position of dashes do not count, so even dashes in the
  // wrong places are accepted. What remains must be exactly 32 hexadecimal digits: 31, 33, a
  // letter g or nothing at all gives an empty id. Digits that already form a proper version and
  // variant, as 1 and 9 do here, stay as they are.
  for (const Case& c : {Case{kJobA, kCaptureA}, Case{" 01234567-89AB-CDEF-0123-456789ABCDEF ", kCaptureA},
                        Case{"00000000000010009000000000000000", "00000000-0000-1000-9000-000000000000"},
                        Case{"00000000-0000-1000-9000-000000000000", "00000000-0000-1000-9000-000000000000"},
                        Case{"00000000-0000-0000-0000-000000000000", "00000000-0000-5000-8000-000000000000"},
                        Case{"0000000-00000-1000-9000-000000000000", "00000000-0000-1000-9000-000000000000"},
                        Case{kJobA.left(31), ""}, Case{kJobA + "0", ""}, Case{kJobA.left(31) + "g", ""}, Case{"", ""}}) {
    EXPECT_EQ(QVDPortal::JobCaptureID(c.jobID), c.expected) << c.jobID.toStdString();
  }
  EXPECT_EQ(QVDPortal::CaptureIDForHistoryJob(kJobB), kCaptureB);

  // Back from a capture id: every job id that gives it, and no other.
  QStringList expected;
  // Runs through the 256 pairs of the two digits that the conversion may change, with zeros
  // elsewhere. For 0x3f the first digit, 3, goes to the version place and the second, f, to the
  // variant place.
  for (int value = 0; value < 0x100; ++value) {  // every version and variant digit
    const QString digits = QString("%1").arg(value, 2, 16, QChar('0'));
    const QString jobID = QString(12, '0') + digits[0] + "000" + digits[1] + QString(15, '0');
    if (QVDPortal::JobCaptureID(jobID) == "00000000-0000-5000-8000-000000000000") expected << jobID;
  }
  // Nine of the sixteen version digits end as 5 and thirteen of the sixteen variant digits end as
  // 8, each counting the digit that was already right. That makes 117 job ids for one capture, so
  // a capture id cannot be turned back into a single job id.
  EXPECT_EQ(expected.size(), 9 * 13);
  // Lists are compared in order, so the ids must come back ascending by version digit and then by
  // variant digit, as the loop built them.
  EXPECT_EQ(QVDPortal::JobIDsOfCapture("00000000-0000-5000-8000-000000000000"), expected);
  EXPECT_TRUE(QVDPortal::JobIDsOfCapture(kCaptureA).contains(kJobA));
  // Version 4 and variant a are not replacement digits, so no other job id can have led here and
  // the answer is a single id.
  EXPECT_EQ(QVDPortal::JobIDsOfCapture("00000000-0000-4000-a000-000000000000"),
            QStringList{"0000000000004000a000000000000000"});
  // The way back is stricter than the way there: bare digits and capitals are refused, although
  // JobCaptureID() accepts both in a job id.
  EXPECT_TRUE(QVDPortal::JobIDsOfCapture(kJobA).isEmpty());
  EXPECT_TRUE(QVDPortal::JobIDsOfCapture(QString(kCaptureA).toUpper()).isEmpty());
}

TEST_F(QVDPortalStateTest, HistoryWorkspaceNeedsASelectedWorkspaceWithItsContent) {
  // Nothing has been selected yet, so the answer is an empty id rather than a default workspace.
  EXPECT_TRUE(state().HistoryWorkspaceID().isEmpty());
  signIn();
  EXPECT_EQ(state().HistoryWorkspaceID(), kWorkspace);
  EXPECT_EQ(state().ActiveWorkspaceIDForHistory(), kWorkspace);
  EXPECT_EQ(state().ActiveHistoryCreatorUserID(), kUser);
  EXPECT_EQ(state().ActiveHistoryCreatorEmail(), kEmail);
  EXPECT_TRUE(state().HistoryIncludesUnboundLocalJobs());
  EXPECT_TRUE(state().HistorySearchReady());

  // Offline: new jobs belong nowhere, while the history still shows the workspace.
  state().setUsingOfflineCache(true);
  EXPECT_EQ(state().HistoryWorkspaceID(), kWorkspace);
  EXPECT_TRUE(state().ActiveWorkspaceIDForHistory().isEmpty());
  EXPECT_TRUE(state().ActiveHistoryCreatorEmail().isEmpty());
  EXPECT_FALSE(state().HistorySearchReady());
  state().setUsingOfflineCache(false);

  // An address without a user id does not count as signed in. It is still remembered, but it may
  // not be named as the creator of new jobs.
  state().setSignedInUser({}, kEmail);
  EXPECT_TRUE(state().ActiveHistoryCreatorEmail().isEmpty());
  EXPECT_EQ(state().RememberedEmail(), kEmail);

  // The selection stays at ws-1 while the content now belongs to ws-2. Showing either would mix
  // two workspaces, so there is no history workspace until they agree again.
  state().setWorkspaceContentID("ws-2");
  EXPECT_TRUE(state().HistoryWorkspaceID().isEmpty());
  EXPECT_FALSE(state().HistoryIncludesUnboundLocalJobs());

  // The content is bound only while each of the three replies names the selected workspace, as
  // during a switch, when some already belong to the next one.
  for (const QStringList& owners : {QStringList{"ws-2", kWorkspace, kWorkspace}, QStringList{kWorkspace, "ws-2", kWorkspace},
                                    QStringList{kWorkspace, kWorkspace, ""}}) {
    // Each round puts one wrong or empty owner in a different place, so a check that looked at
    // just one or two of the replies would fail. ws-2 is not bound either, since a single reply
    // naming it is not enough.
    state().setWorkspaceContentReplyIDs(owners[0], owners[1], owners[2]);
    EXPECT_FALSE(state().WorkspaceContentIsBoundTo(kWorkspace)) << owners.join(",").toStdString();
    EXPECT_FALSE(state().WorkspaceContentIsBoundTo("ws-2")) << owners.join(",").toStdString();
  }
  // Ids in replies are compared without regard to surrounding spaces or letter case.
  state().setWorkspaceContentReplyIDs(" " + kWorkspace.toUpper(), kWorkspace, kWorkspace);
  EXPECT_TRUE(state().WorkspaceContentIsBoundTo(kWorkspace));
}

// Seeing a job and uploading it are separate rights: an owner sees user-b's job but may not upload
// it. A job without a creator is open to the owner alone, for both rights.
TEST_F(QVDPortalStateTest, CreatorVisibilityAndUploadFollowTheWorkspaceRights) {
  struct Case {
    const char* rights;
    QString role;
    bool canViewAll;
    QList<bool> visible;  // for "", " USER-A ", "user-b"
    QList<bool> upload;
  };
  for (const Case& c : {Case{"owner", "owner", false, {true, true, true}, {true, true, false}},
                        Case{"view all", "member", true, {false, true, true}, {false, true, false}},
                        Case{"member", "member", false, {false, true, false}, {false, true, false}}}) {
    SCOPED_TRACE(c.rights);
    // Signing in again replaces workspace, selection and user in the same state, so each case also
    // shows that rights are worked out from the present workspace and not kept from the one
    // before.
    signIn(c.role, c.canViewAll);
    const QStringList creators = {"", " USER-A ", "user-b"};
    for (int i = 0; i < creators.size(); ++i) {
      EXPECT_EQ(state().HistoryCreatorIsVisible(creators[i]), c.visible[i]) << i;
      EXPECT_EQ(state().HistoryCreatorMayUpload(creators[i]), c.upload[i]) << i;
    }
  }
  // Rights come from the selected workspace; without one, even the user's own jobs are neither
  // visible nor open to upload.
  state().setSelectedWorkspaceID({});
  EXPECT_FALSE(state().HistoryCreatorIsVisible(kUser));
  EXPECT_FALSE(state().HistoryCreatorMayUpload(kUser));
}

// The return value tells the caller whether to start. A request made offline is refused and not
// counted, so the number stays at 1.
TEST_F(QVDPortalStateTest, ContentSyncRequestsAreCountedWhileOnline) {
  EXPECT_TRUE(state().NoteContentSyncRequest()) << "online the sync may start";
  EXPECT_EQ(state().ContentSyncRequestCount(), 1);
  state().setUsingOfflineCache(true);
  EXPECT_FALSE(state().NoteContentSyncRequest());
  EXPECT_EQ(state().ContentSyncRequestCount(), 1);
  EXPECT_EQ(state().ContentSyncStatus(), "Working offline");
}

TEST_F(QVDPortalStateTest, SearchPagesMustBeSoundAndShowOnlyVisibleJobs) {
  // A plain member sees just their own jobs, which the last case of the table needs: for an owner,
  // user-b would not be hidden.
  signIn("member");
  const QJsonObject one = pageRecord(kCaptureA, "job-1");
  // Ten different job ids share one capture id. The pages made from them are accepted when their
  // paging is right, so records have to be unique by job id and not by capture.
  const auto withTen = [&] {
    QJsonArray records;
    for (int i = 0; i < 10; ++i) records.append(pageRecord(kCaptureA, QString("job-%1").arg(i)));
    return records;
  }();
  struct Case {
    const char* name;
    QJsonObject page;
    bool matches;
  };
  QJsonObject noLimit = page({one});
  noLimit.remove("limit");
  QJsonObject zeroLimit = page({one});
  zeroLimit.insert("limit", 0);
  QJsonObject fewerThanRecords = page(withTen);
  fewerThanRecords.insert("limit", 5);
  QJsonObject otherCase = page({one});
  otherCase.insert("workspace_id", "  WS-1 ");
  QJsonObject capitalKind = pageRecord(kCaptureB, "job-2");
  capitalKind.insert("record_kind", " JOB ");
  QJsonObject noPatches = pageRecord(kCaptureB, "job-2", kUser, 0);
  QJsonObject noPlatform = pageRecord(kCaptureB, "job-2");
  noPlatform.insert("source_app", "web");
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();

  // A page is accepted or refused as a whole: one hidden creator, one record without patches or
  // one repeated job id refuses it all. Job ids are compared trimmed and without case, so "job-1"
  // and " JOB-1 " clash. The records must end within the total, thus 40 + 10 fits 50 but not 49.
  // The limit must be present and above zero, yet more records than the limit are no reason to
  // refuse.
  for (const Case& c : {Case{"empty", page({}), true}, Case{"workspace in other case", otherCase, true},
                        Case{"offset 40, 10 records, total 50", page(withTen, 40, 50), true},
                        Case{"offset 40, 10 records, total 49", page(withTen, 40, 49), false},
                        Case{"no limit", noLimit, false}, Case{"limit 0", zeroLimit, false},
                        Case{"more records than the limit", fewerThanRecords, true},
                        Case{"job ids differing in case", page({one, pageRecord(kCaptureB, " JOB-1 ")}), false},
                        Case{"kind in capitals", page({one, capitalKind}), true},
                        Case{"no patches", page({noPatches}), false}, Case{"no platform", page({noPlatform}), false},
                        Case{"ending past 64 bits", page({one}, kMax, kMax), false},
                        Case{"ending at the 64-bit end", page({one}, kMax - 1, kMax), true},
                        Case{"a hidden creator", page({one, pageRecord(kCaptureB, "job-2", "user-b")}), false}}) {
    EXPECT_EQ(state().HistorySearchPageMatches(c.page, kWorkspace), c.matches) << c.name;
  }
  // The page is sound in itself but answers for ws-1, so it must not be taken as a reply for ws-2.
  // A value that is not an object is refused as well.
  EXPECT_FALSE(state().HistorySearchPageMatches(page({}), "ws-2"));
  EXPECT_FALSE(state().HistorySearchPageMatches(QJsonArray{}, kWorkspace));

  // The paging is read from a page of the history workspace only.
  const auto paging = [this] {
    const auto [offset, limit, total] = state().HistorySearchPaging(mPage);
    return QList<qint64>{offset, limit, total};
  };
  holdPage(page(withTen, 40, 50));
  EXPECT_EQ(paging(), (QList<qint64>{40, 50, 50}));
  QJsonObject elsewhere = page(withTen, 40, 50);
  elsewhere.insert("workspace_id", "ws-2");
  holdPage(elsewhere);
  // With no usable page the paging falls back to offset 0, limit 50 and total 0; the numbers of
  // the other workspace's page must not shine through.
  EXPECT_EQ(paging(), (QList<qint64>{0, 50, 0})) << "a page of another workspace";
  mPage.reset();
  EXPECT_EQ(paging(), (QList<qint64>{0, 50, 0}));
}

// A local job is hidden when the list would otherwise show it in the wrong place. The cases go
// from no page, through a later page, to the first page, changing the cached record of kJobB in
// between.
TEST_F(QVDPortalStateTest, LocalJobsAreHiddenOnlyWhenThePortalPlacesThemElsewhere) {
  signIn();
  const auto cache = state().Cache();
  EXPECT_TRUE(state().HistorySearchAllowsLocalJob(mPage, kJobA));  // no page held

  // Offset 50 makes this a later page. Jobs the portal does not know belong with the first page,
  // so showing them here as well would repeat them from page to page.
  holdPage(page({pageRecord(kCaptureA, "job-1")}, 50, 100));
  EXPECT_TRUE(state().HistorySearchAllowsLocalJob(mPage, kJobA));       // on this page
  EXPECT_TRUE(state().HistorySearchAllowsLocalJob(mPage, "not-a-uuid"));
  EXPECT_FALSE(state().HistorySearchAllowsLocalJob(mPage, kJobB));      // never uploaded, not the first page

  QJsonObject cached = pageRecord(kCaptureB, "job-9");
  // The record carries a portal job id and this workspace, which places the job on the portal; as
  // the held page does not list it, it must be on another one.
  cache->SaveJobRecord(kEmail, kWorkspace, kJobB, cached);
  EXPECT_FALSE(state().HistorySearchAllowsLocalJob(mPage, kJobB));  // on the portal, on another page
  // A blank job id counts as none, so the portal has not placed the job and nothing speaks for
  // hiding it.
  cached.insert("job_id", " ");
  cache->SaveJobRecord(kEmail, kWorkspace, kJobB, cached);
  EXPECT_TRUE(state().HistorySearchAllowsLocalJob(mPage, kJobB));   // not yet on the portal
  cached.insert("job_id", "job-9");
  // A record filed under this workspace but naming another says nothing about a place in this one,
  // so the job stays visible even on a later page.
  cached.insert("workspace_id", "ws-2");
  cache->SaveJobRecord(kEmail, kWorkspace, kJobB, cached);
  EXPECT_TRUE(state().HistorySearchAllowsLocalJob(mPage, kJobB));

  holdPage(page({pageRecord(kCaptureA, "job-1")}, 0, 100));
  // An array is not a job record and takes away what the last record said. What now lets the job
  // through is the page's offset of 0, where the same job was hidden at offset 50.
  cache->SaveJobRecord(kEmail, kWorkspace, kJobB, QJsonArray{});
  EXPECT_TRUE(state().HistorySearchAllowsLocalJob(mPage, kJobB));  // first page
}

TEST_F(QVDPortalStateTest, RemoteJobsComeFromCachedFullRecordsInPageOrder) {
  signIn("owner");
  const auto cache = state().Cache();
  // The upper-case spelling makes sure that the cache key and the id handed to the bind callback
  // are the local job's own, not a form rebuilt from the capture id.
  const QString localOfA = kJobA.toUpper();  // a local job of capture A, under its own spelling
  const QString uncachedCapture = "11111111-1111-5111-8111-111111111111";
  const QString localOfUncached = "11111111111101118111111111111111";
  QSet<QString> asked;
  QStringList bound;
  // The first callback finds local jobs for a set of captures, the second binds one job to a
  // workspace. Both refer to variables of this test, so they may be called only while its body
  // runs.
  state().setLocalHistory({[&](const QString& workspace, bool owned, const QSet<QString>& captures) {
                                EXPECT_EQ(workspace, kWorkspace);
                                EXPECT_TRUE(owned);
                                asked = captures;
                                return QHash<QString, QString>{{kCaptureA, localOfA}, {uncachedCapture, localOfUncached}};
                              },
                              [&](const QString& jobID, const QString& workspace) {
                                bound << jobID + "@" + workspace;
                                return true;
                              }});
  const QJsonObject own = pageRecord(kCaptureA, "job-1");
  const QJsonObject other = pageRecord(kCaptureB, "job-2", "user-b");
  const QJsonObject uncached = pageRecord(uncachedCapture, "job-3");
  const QJsonObject otherJobID = pageRecord("22222222-2222-5222-8222-222222222222", "job-4");
  cache->SaveJobRecord(kEmail, kWorkspace, localOfA, fullRecord(own, "Own job"));
  cache->SaveJobRecord(kEmail, kWorkspace, QString(kCaptureB).remove('-'), fullRecord(other, "Other's job"));
  // The full record lies under the right key but names job-40 where the page lists job-4. It
  // describes another job, so the listed one must be left out and not shown with the wrong
  // content.
  QJsonObject stale = fullRecord(otherJobID);
  stale.insert("job_id", "job-40");
  cache->SaveJobRecord(kEmail, kWorkspace, "22222222222252228222222222222222", stale);
  // The page order differs from the order of filing, so the result can only be right if it follows
  // the page. Of four records two remain: one has no full record and one has a record that does
  // not match.
  holdPage(page({other, uncached, own, otherJobID}));

  const auto jobs = state().RemoteHistoryJobs(mPage);

  ASSERT_EQ(jobs.size(), 2);
  EXPECT_EQ(jobs[0]->Name, "Other's job");
  // No local job exists for this capture, so the job takes the capture id without dashes, which is
  // also its key in the cache.
  EXPECT_EQ(jobs[0]->ID, QString(kCaptureB).remove('-'));
  EXPECT_EQ(jobs[1]->Name, "Own job");
  EXPECT_EQ(jobs[1]->Notes, "From the press");
  EXPECT_EQ(jobs[1]->count(), 1);
  EXPECT_TRUE(jobs[1]->fixed);
  // The record gives the time in UTC, while the job holds it in local time; converting the
  // expected value the same way keeps the check independent of the machine's time zone.
  EXPECT_EQ(jobs[1]->stamp, QDateTime::fromString("2024-03-05T13:07:09Z", Qt::ISODate).toLocalTime());
  EXPECT_EQ(jobs[1]->getMetadata(), (QList<PatchSet::MetadataPair>{{"Press", "KBA"}}));
  // Only the page's jobs are looked for locally.
  EXPECT_EQ(asked, (QSet<QString>{kCaptureA, kCaptureB, uncachedCapture, "22222222-2222-5222-8222-222222222222"}));
  // The signed-in user's own local job that is listed; one whose full record is not cached yet
  // waits until it is.
  EXPECT_EQ(bound, (QStringList{localOfA + "@" + kWorkspace}));

  // Without a cache there are no full records to read, and the jobs decoded a moment ago must not
  // be returned in their place.
  state().setCache(nullptr);
  EXPECT_TRUE(state().RemoteHistoryJobs(mPage).isEmpty());
}

// Decoded jobs are kept between calls, so each thing they depend on must lead to a new decoding.
// The first part shows the reuse; the table then changes one such thing per case and compares the
// names and the bindings.
TEST_F(QVDPortalStateTest, RemoteJobsAreDecodedOnceAndAgainAfterWhatTheyComeFromChanges) {
  const QString localOfA = kJobA.toUpper();
  const QJsonObject own = pageRecord(kCaptureA, "job-1");
  const QJsonObject other = pageRecord(kCaptureB, "job-2", "user-b");
  QHash<QString, QString> localJobs;  // what the local history gives for the captures, when owned
  QStringList bound;
  // Offering the callbacks again, even with the same behaviour, counts as a change of the local
  // history. Some cases call this to have the jobs looked at once more.
  const auto offerLocalHistory = [&] {
    state().setLocalHistory(
        {[&](const QString&, bool owned, const QSet<QString>&) { return owned ? localJobs : QHash<QString, QString>(); },
         [&](const QString& jobID, const QString&) {
           bound << jobID;
           return true;
         }});
  };
  const auto fileRecord = [&](const QString& key, const QJsonObject& listed, const QString& name) {
    state().Cache()->SaveJobRecord(kEmail, kWorkspace, key, fullRecord(listed, name));
  };
  // Owner of the workspace, the page {own job} held, no local job yet.
  const auto start = [&] {
    startAfresh();
    signIn("owner");
    localJobs.clear();
    offerLocalHistory();
    fileRecord(QString(kCaptureA).remove('-'), own, "Portal A");
    fileRecord(localOfA, own, "Local A");
    fileRecord(QString(kCaptureB).remove('-'), other, "Portal B");
    holdPage(page({own}));
  };
  const auto names = [](const QList<std::shared_ptr<PatchSet>>& jobs) {
    QStringList list;
    for (const auto& job : jobs) list << job->Name;
    return list;
  };
  // Changes just the answer the callback will give and tells the state nothing. A renewed list
  // therefore shows that the state asks the callback again before it reuses its decoded jobs.
  const auto withLocalJob = [&] { localJobs = {{kCaptureA, localOfA}}; };
  // Capture A's record filed as another copy of the program files it, through a portal cache of
  // its own (so this program's cache sees no write of its own), then given the modification time
  // asked for, from the one the file had.
  const auto fileByAnotherCopy = [&](const QString& name, const std::function<QDateTime(QDateTime)>& modified) {
    // A void lambda is needed, because the ASSERT macros return from the function they stand in.
    // They leave this lambda alone and do not end the test that called it.
    const QString key = QString(kCaptureA).remove('-');
    QDirIterator found(state().Cache()->JobRecordsFolder(), {key + ".cache"}, QDir::Files,
                       QDirIterator::Subdirectories);
    ASSERT_TRUE(found.hasNext());
    const QString file = found.next();
    const QFileInfo before(file);
    // The temporary cache object writes into the same folder, while the object held by the state
    // does not take part in the write.
    ASSERT_TRUE(QVDCache().SaveJobRecord(kEmail, kWorkspace, key, fullRecord(own, name)));
    QFile written(file);
    // The file has to be open for its time to be set. ReadWrite keeps the content just filed,
    // whereas WriteOnly by itself would empty it.
    ASSERT_TRUE(written.open(QIODevice::ReadWrite));
    ASSERT_TRUE(written.setFileTime(modified(before.lastModified()), QFileDevice::FileModificationTime));
    written.close();
    if (name.size() == QString("Portal A").size()) ASSERT_EQ(QFileInfo(file).size(), before.size());
  };
  // Replaces the workspace object under the same id, so the selection and bound content stay valid
  // and the role is all that changes for the history.
  const auto withRole = [this](const QString& role) {
    auto workspace = std::make_shared<QVDWorkspace>();
    workspace->ID = kWorkspace;
    workspace->Role = role;
    state().setWorkspaces({workspace});
  };

  start();
  withLocalJob();
  const auto first = state().RemoteHistoryJobs(mPage);
  ASSERT_EQ(names(first), QStringList{"Local A"});
  const auto again = state().RemoteHistoryJobs(mPage);
  ASSERT_EQ(again.size(), 1);
  // Compares the shared pointers, not the contents: an equal job decoded a second time would fail
  // here.
  EXPECT_EQ(again[0], first[0]) << "nothing changed: the same decoded job";
  EXPECT_EQ(bound, QStringList{localOfA}) << "bound once for the page";

  struct Case {
    const char* change;
    bool localJob;                 // the local job of capture A is there from the start
    std::function<void()> before;  // on top of the start, before the first decoding
    std::function<void()> apply;
    QStringList names;
    QStringList bound;  // by the decoding after the change
  };
  const std::function<void()> nothing = [] {};
  for (const Case& c : {
           Case{"another page", false, nothing, [&] { holdPage(page({own, other})); }, {"Portal A", "Portal B"}, {}},
           Case{"a record filed again", false, nothing,
                [&] { fileRecord(QString(kCaptureA).remove('-'), own, "Renamed"); }, {"Renamed"}, {}},
           Case{"another portal cache", false, nothing,
                [&] {
                  // The cache must be exchanged first, since fileRecord() writes through whichever
                  // cache the state holds at that moment.
                  state().setCache(std::make_shared<QVDCache>());
                  fileRecord(QString(kCaptureA).remove('-'), own, "Fresh");
                },
                {"Fresh"}, {}},
           // This program's cache wrote nothing, so only the file tells of the new record; the
           // local history changes too, which has the page's jobs looked at again.
           Case{"a record filed again by another copy, of the same size", false, nothing,
                [&] {
                  fileByAnotherCopy("Portal Z", [](QDateTime at) { return at.addSecs(2); });
                  offerLocalHistory();
                },
                {"Portal Z"}, {}},
           Case{"a record filed again by another copy, at the same moment", false, nothing,
                [&] {
                  fileByAnotherCopy("Portal A, filed again", [](QDateTime at) { return at; });
                  offerLocalHistory();
                },
                {"Portal A, filed again"}, {}},
           Case{"a local job of the capture", false, nothing, withLocalJob, {"Local A"}, {localOfA}},
           Case{"the local job gone", true, nothing, [&] { localJobs.clear(); }, {"Portal A"}, {}},
           Case{"another local history", false, nothing,
                [&] {
                  // The map is filled before the callbacks are offered, so the local job is there
                  // whenever the state first asks the new history.
                  withLocalJob();
                  offerLocalHistory();
                },
                {"Local A"}, {localOfA}},
           // Its cache holds no full record: nothing is listed, so nothing is bound.
           Case{"another account e-mail", true, nothing, [this] { state().setSignedInUser(kUser, "b@example.com"); }, {},
                {}},
           Case{"the job's creator signs in", true, [this] { state().setSignedInUser("user-b", kEmail); },
                [this] { state().setSignedInUser(kUser, kEmail); }, {"Local A"}, {localOfA}},
           Case{"back online", true, [this] { state().setUsingOfflineCache(true); },
                [this] { state().setUsingOfflineCache(false); }, {"Local A"}, {localOfA}},
           Case{"ownership of the workspace", true, [&] { withRole("member"); }, [&] { withRole("owner"); },
                {"Local A"}, {localOfA}},
       }) {
    SCOPED_TRACE(c.change);
    start();
    // In the cases that begin with a local job, that job is not always bound by the first
    // decoding: before() may have made the user someone else, offline or a plain member. The
    // change then has to bring the binding about.
    if (c.localJob) withLocalJob();
    c.before();
    // Fills the state with decoded jobs; without this call the next one would decode for the first
    // time and prove nothing about renewal.
    state().RemoteHistoryJobs(mPage);
    // Drops what the first decoding bound, so c.bound is compared with bindings made after the
    // change.
    bound.clear();
    c.apply();
    EXPECT_EQ(names(state().RemoteHistoryJobs(mPage)), c.names);
    EXPECT_EQ(bound, c.bound);
  }
}

TEST_F(QVDPortalStateTest, RemoteCreatorsAreReadFromTheHeldPage) {
  signIn("member", true);
  // The spaces and capitals in the creator id must not keep it from matching "user-b" in the
  // description, whose name is trimmed as well.
  QJsonObject described = pageRecord(kCaptureA, "job-1", " User-B ");
  described.insert("creator", QJsonObject{{"user_id", "user-b"}, {"display_name", " Bea "}, {"verified_email", "bea@x.com"}});
  QJsonObject mislabelled = pageRecord(kCaptureB, "job-2", "user-c");
  // The description is about user-d while the record was created by user-c. It is dropped as a
  // whole, so the answer carries the id user-c and no name at all.
  mislabelled.insert("creator", QJsonObject{{"user_id", "user-d"}, {"display_name", "Dee"}});
  // A later record of the same capture does not answer for it: the first one does.
  const QJsonObject sameCaptureLater = pageRecord(kCaptureA, "job-3", "user-c");
  holdPage(page({described, mislabelled, sameCaptureLater}));

  EXPECT_EQ(QVDPortal::RemoteHistoryCreators(state(), mPage)(kJobA),
            (QJsonObject{{"user_id", "user-b"}, {"display_name", "Bea"}, {"verified_email", "bea@x.com"}}));
  // A capture id can be passed where a job id is expected: its version and variant digits are
  // already proper, so the conversion leaves it unchanged.
  EXPECT_EQ(QVDPortal::RemoteHistoryCreators(state(), mPage)(kCaptureB), (QJsonObject{{"user_id", "user-c"}}));
  EXPECT_FALSE(QVDPortal::RemoteHistoryCreators(state(), mPage)("11111111111111111111111111111111"));
  EXPECT_FALSE(QVDPortal::RemoteHistoryCreators(state(), mPage)("not a uuid"));
}

TEST_F(QVDPortalStateTest, CreatorOptionsAndHistoryValuesBelongToTheCurrentAccessKey) {
  signIn("member");
  // The key joins workspace and user with two flags. Suggestion values carry it as their scope,
  // which ties them to the access they were fetched with.
  EXPECT_EQ(state().HistorySuggestionAccessKey(), "ws-1:user-a:False:False");
  // The entries exercise the labels and the filter. A name equal to the e-mail except for case is
  // shown alone, otherwise both are joined. Entries with the same user id are not merged here, and
  // user-b is left out because a plain member may not see that creator.
  const QJsonArray creators{QJsonObject{{"user_id", " USER-A "}, {"display_name", "Ann@X.com"}, {"verified_email", "ann@x.com"}},
                            QJsonObject{{"user_id", "user-a"}, {"display_name", "Ann"}, {"verified_email", "ann@y.com"}},
                            QJsonObject{{"user_id", "user-b"}, {"display_name", "Bea"}}};
  QJsonObject values{{"scope", state().HistorySuggestionAccessKey()}, {"creator_options", creators}};
  state().setHistorySuggestionData(values);

  EXPECT_EQ(state().CloudHistorySuggestionData(), values);
  EXPECT_EQ(state().VisibleHistoryCreatorOptions(mPage),
            (QList<QPair<QString, QString>>{{"user-a", "Ann@X.com"}, {"user-a", "Ann — ann@y.com"}}));

  // Values of another access key, or while offline, are not shown.
  signIn("member", true);
  EXPECT_FALSE(state().CloudHistorySuggestionData());
  values.insert("scope", state().HistorySuggestionAccessKey());
  // An empty list is an answer in itself: the values are valid, yet no creators are offered.
  values.insert("creator_options", QJsonArray{});
  state().setHistorySuggestionData(values);
  EXPECT_TRUE(state().CloudHistorySuggestionData());
  EXPECT_TRUE(state().VisibleHistoryCreatorOptions(mPage).isEmpty());
  state().setUsingOfflineCache(true);
  EXPECT_FALSE(state().CloudHistorySuggestionData());
}

// The workspace's job manifest as the portal cache or an offline start holds it.
QJsonObject manifest(const QJsonArray& records, bool complete = true) {
  return {{"workspace_id", kWorkspace}, {"complete", complete}, {"records", records}, {"total", records.size()}};
}

// Two state objects share nothing they are told: a second one (a new run, or a window's test
// beside another) starts signed out and without the first one's workspace, cache, uploads,
// search, sync or manifest, and what it is told stays its own. Its history values are numbered
// on from every earlier object's, so that nothing worked out from one object's values passes for
// another's.
TEST_F(QVDPortalStateTest, TwoStatesShareNothingTheyAreTold) {
  // Gives the first state something of each kind, so that anything shared would show up in the
  // second as a value that is not empty or zero.
  signIn("owner");
  state().NoteJobUploaded(kJobA);
  state().setHistorySearchInProgress(true);
  QObject searchWorker;
  state().setHistorySearchWorker(&searchWorker);
  state().NoteContentSyncRequest();
  state().setPortalJobManifest(manifest({}), true);
  state().setHistorySuggestionData(QJsonObject{{"scope", state().HistorySuggestionAccessKey()}});
  // Kept to show later that storing values in the other state does not renumber this one. The set
  // gathers the numbers seen so far, each of which must be new.
  const qint64 earlier = state().HistorySuggestionDataNumber();
  QSet<qint64> numbers{earlier};
  {
    QVDPortal::PortalState other;
    EXPECT_TRUE(other.AuthenticatedUserID().isEmpty());
    EXPECT_TRUE(other.RememberedEmail().isEmpty());
    EXPECT_TRUE(other.Workspaces().isEmpty());
    EXPECT_FALSE(other.SelectedWorkspace());
    EXPECT_TRUE(other.HistoryWorkspaceID().isEmpty());
    EXPECT_FALSE(other.Cache());
    EXPECT_EQ(other.JobUploadMark(), 0);
    EXPECT_FALSE(other.HistorySearchInProgress());
    EXPECT_FALSE(other.MsSinceHistorySearch()) << "no search of its own ran";
    EXPECT_FALSE(other.HistorySearchWorker());
    EXPECT_EQ(other.ContentSyncRequestCount(), 0);
    EXPECT_FALSE(other.PortalJobManifest());
    EXPECT_FALSE(numbers.contains(other.HistorySuggestionDataNumber()));
    numbers << other.HistorySuggestionDataNumber();

    // Tells the second state different things while the first is still alive; the checks after it
    // would notice a common user, selection, offline flag or search.
    other.setSignedInUser("user-b", "b@example.com");
    other.setSelectedWorkspaceID("ws-2");
    other.setUsingOfflineCache(true);
    other.NoteJobUploaded(kJobB);
    other.setHistorySearchInProgress(false);
    // Even setting no values takes a new number, so a result worked out before the values were
    // cleared cannot pass as current.
    other.setHistorySuggestionData(std::nullopt);
    EXPECT_FALSE(numbers.contains(other.HistorySuggestionDataNumber()));
    numbers << other.HistorySuggestionDataNumber();

    EXPECT_EQ(state().AuthenticatedUserID(), kUser);
    EXPECT_EQ(state().HistoryWorkspaceID(), kWorkspace);
    EXPECT_FALSE(state().UsingOfflineCache());
    EXPECT_EQ(state().JobUploadMark(), 1);
    // Uploads are asked for by mark: after 0 come those noted since the beginning, here the single
    // upload that raised the mark to 1.
    EXPECT_EQ(state().JobsUploadedAfter(0), QStringList{kJobA});
    EXPECT_TRUE(state().HistorySearchInProgress());
    EXPECT_EQ(state().HistorySearchWorker(), &searchWorker);
    EXPECT_EQ(state().ContentSyncRequestCount(), 1);
    EXPECT_TRUE(state().CloudHistoryValues());
    EXPECT_EQ(state().HistorySuggestionDataNumber(), earlier);
    EXPECT_EQ(state().MsSinceHistorySearch(), 0) << "its search runs on";
  }
  // The worker is a local object and ends before the fixture's state does, so the state must let
  // go of the pointer first.
  state().setHistorySearchWorker(nullptr);
}

// Jobs and creators must come from the same source, so each case checks both. The order is the
// held page, then the manifest in memory if it is complete, then the cached one if it is complete
// and consistent.
TEST_F(QVDPortalStateTest, WithoutASearchPageHistoryComesFromTheCompleteJobManifest) {
  signIn("owner");
  const auto cache = state().Cache();
  QJsonObject ann = pageRecord(kCaptureA, "job-1");
  ann.insert("creator", QJsonObject{{"user_id", kUser}, {"display_name", "Ann"}});
  QJsonObject bea = pageRecord(kCaptureB, "job-2", "user-b");
  bea.insert("creator", QJsonObject{{"user_id", "user-b"}, {"display_name", "Bea"}});
  cache->SaveJobRecord(kEmail, kWorkspace, QString(kCaptureA).remove('-'), fullRecord(ann, "Ann's job"));
  cache->SaveJobRecord(kEmail, kWorkspace, QString(kCaptureB).remove('-'), fullRecord(bea, "Bea's job"));
  // One record against a total of 2 contradicts the manifest's own claim to be complete.
  QJsonObject wrongTotal = manifest({bea});
  wrongTotal.insert("total", 2);

  struct Case {
    const char* name;
    std::optional<QJsonObject> page;
    std::optional<QJsonObject> inMemory;
    bool inMemoryComplete;
    std::optional<QJsonObject> cached;
    QStringList jobs;
    QString creatorOfB;  // display name of the creator of capture B, "-" for none
  };
  // Each source lists different jobs, so the names reveal which one was used. In the third case
  // the manifest in memory calls itself complete, but the flag passed along with it says false and
  // decides.
  const QList<Case> cases = {
      {"the search page first", page({bea}), manifest({ann}), true, manifest({ann}), {"Bea's job"}, "Bea"},
      {"then the complete manifest in memory", {}, manifest({ann, bea}), true, manifest({ann}), {"Ann's job", "Bea's job"}, "Bea"},
      {"then the cached manifest", {}, manifest({ann}), false, manifest({bea}), {"Bea's job"}, "Bea"},
      {"an incomplete cached manifest", {}, {}, false, manifest({bea}, false), {}, "-"},
      {"a cached manifest short of its total", {}, {}, false, wrongTotal, {}, "-"},
      {"a cached manifest listing a job twice", {}, {}, false, manifest({bea, bea}), {}, "-"},
      {"nothing", {}, {}, false, {}, {}, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mPage.reset();
    if (c.page) holdPage(*c.page);
    state().setPortalJobManifest(c.inMemory, c.inMemoryComplete);
    // Written in every case, since the file of the case before would otherwise remain. Where a
    // case has no cached manifest, an object without records takes its place and must count as no
    // manifest.
    cache->SaveJobRecordManifest(kEmail, kWorkspace, c.cached.value_or(QJsonObject{{"workspace_id", kWorkspace}}));
    QStringList names;
    for (const auto& job : state().RemoteHistoryJobs(mPage)) names << job->Name;
    EXPECT_EQ(names, c.jobs);
    // kJobB is converted to capture B, so the creator is found by capture although the manifest
    // lists the job as job-2.
    const auto creator = QVDPortal::RemoteHistoryCreators(state(), mPage)(kJobB);
    EXPECT_EQ(creator ? creator->value("display_name").toString() : "-", c.creatorOfB);
  }
}

TEST_F(QVDPortalStateTest, CreatorOptionsWithoutListedCreatorsComeFromTheManifestsRecords) {
  signIn("owner");
  QJsonObject named = pageRecord(kCaptureA, "job-1", "user-b");
  named.insert("creator", QJsonObject{{"user_id", "user-b"}, {"display_name", "Bea"}, {"verified_email", "BEA"}});
  // Names the same creator in another spelling and without a description. Being the last record of
  // user-b, it replaces the label "Bea" with the general one, while the option keeps the place of
  // the first record.
  QJsonObject unnamed = pageRecord(kCaptureB, "job-2", " User-B ");
  const QJsonObject own = pageRecord("22222222-2222-5222-8222-222222222222", "job-3");
  state().Cache()->SaveJobRecordManifest(kEmail, kWorkspace, manifest({named, own, unnamed}));
  EXPECT_EQ(state().VisibleHistoryCreatorOptions(mPage),
            (QList<QPair<QString, QString>>{{"user-b", "Workspace user"}, {"user-a", "Workspace user"}}))
      << "one option per creator, labelled by its last record";

  state().setPortalJobManifest(manifest({named}), true);
  EXPECT_EQ(state().VisibleHistoryCreatorOptions(mPage), (QList<QPair<QString, QString>>{{"user-b", "Bea"}}))
      << "the complete manifest in memory first; name and e-mail alike in letters give the name";

  // A search page that lists no creators leaves the options to the manifest; one that lists
  // none at all (an empty list) gives none.
  QJsonObject held = page({named});
  // The page has no creator_options member, so the single option comes from the manifest in memory
  // that was set above.
  holdPage(held);
  EXPECT_EQ(state().VisibleHistoryCreatorOptions(mPage).size(), 1);
  held.insert("creator_options", QJsonArray{});
  holdPage(held);
  EXPECT_TRUE(state().VisibleHistoryCreatorOptions(mPage).isEmpty());
}

TEST_F(QVDPortalStateTest, ADamagedCachedManifestReadsAsMissing) {
  signIn("owner");
  const auto cache = state().Cache();
  const QJsonObject listed = pageRecord(kCaptureA, "job-1");
  cache->SaveJobRecord(kEmail, kWorkspace, QString(kCaptureA).remove('-'), fullRecord(listed));
  ASSERT_TRUE(cache->SaveJobRecordManifest(kEmail, kWorkspace, manifest({listed})));
  // Shows that the manifest is readable and the job listed before the damage, so the empty results
  // below cannot have another cause.
  ASSERT_EQ(state().RemoteHistoryJobs(mPage).size(), 1);
  QDirIterator files(cache->JobRecordsFolder(), {"manifest.cache"}, QDir::Files, QDirIterator::Subdirectories);
  ASSERT_TRUE(files.hasNext());
  QFile file(files.next());
  // Overwrites the manifest directly, behind the cache's back, and leaves the job's own record
  // intact. The jobs must vanish because nothing lists them any more, even though the same job was
  // decoded just before.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QByteArray(40, '\x01'));
  file.close();
  EXPECT_TRUE(state().RemoteHistoryJobs(mPage).isEmpty());
  EXPECT_FALSE(QVDPortal::RemoteHistoryCreators(state(), mPage)(kJobA));
  EXPECT_TRUE(state().VisibleHistoryCreatorOptions(mPage).isEmpty());
}

}  // namespace
