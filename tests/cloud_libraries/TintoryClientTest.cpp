#include <QThread>
#include <gtest/gtest.h>

#include "TintoryFixture.h"

namespace {

using Kind = CloudLibraryStandIn::Fault::Kind;
using Tintory::Manager;

class TintoryClient : public TintoryTest {
protected:
  // A new Manager is made for each call, so the request carries the account the catalogue has at
  // that moment. The result is empty when no usable object came back; the reason is then in the
  // two flags.
  std::optional<QJsonObject> get(const QString& path) { return Manager(catalogue).GetData(path, false); }

  // The settings are read, changed and written back as a whole, so the fixture's address and
  // certificate stay in place unless the change touches them.
  void setSetting(const std::function<void(Tintory::ServiceSettings&)>& change) {
    Tintory::ServiceSettings settings = Tintory::Settings();
    change(settings);
    Tintory::setSettings(settings);
  }
};

TEST_F(TintoryClient, EveryRequestCarriesTheAccountUnderTheApiVersion) {
  addLibrary("custom", "House");
  const auto reply = get("libraries/custom");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->value("data").toArray().size(), 1);
  EXPECT_FALSE(Manager::FailedToConnect(catalogue));
  EXPECT_FALSE(Manager::Unauthorized(catalogue));
  // This has to stop the test on failure, because first() on an empty list is not allowed.
  ASSERT_EQ(mService->requests().size(), 1);
  const auto request = mService->requests().first();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.path, "/api/v1/libraries/custom");
  EXPECT_EQ(request.headers.value("vexo-email"), kEmail);
  EXPECT_EQ(request.headers.value("vexo-password"), kPassword);

  // A base address ending in "/" is sent as it is.
  setSetting([&](auto& s) { s.baseURL = mService->baseURL() + "/"; });
  get("libraries/custom");
  // The base address ends in "/api" and the version is joined on with its own slash, so one more
  // slash at the end gives "/api//v1".
  EXPECT_EQ(mService->requests().last().path, "/api//v1/libraries/custom");
}

TEST_F(TintoryClient, WhatARequestComesToByTheReplyItGets) {
  struct Case {
    const char* what;
    CloudLibraryStandIn::Fault fault;
    // Both flags can be false without data: a top-level array is an answer from a service that was
    // reached and did not refuse, yet it holds no object to return.
    bool data, failedToConnect, unauthorized;
  };
  CloudLibraryStandIn::Fault unavailable = fault(Kind::Status);
  unavailable.status = 503;
  unavailable.text = R"({"data": []})";
  CloudLibraryStandIn::Fault forbidden = unavailable;
  // Only the status differs from the 503 above, as the body is the same: 503 counts as a failure
  // to connect, 403 as a refusal of the account.
  forbidden.status = 403;
  CloudLibraryStandIn::Fault oversize = fault(Kind::Oversize);
  // 5000 is above the limit of 4000 set below, so the size alone makes this reply fail.
  oversize.size = 5000;
  const Case cases[] = {
      {"a refusal", fault(Kind::Message), false, false, true},
      {"an HTML page", fault(Kind::NotJson), false, true, false},
      {"an empty body", okReply(""), false, true, false},
      {"a top-level array", fault(Kind::TopLevelArray), false, false, false},
      {"an error status with data", unavailable, false, true, false},
      {"a refusal of the account by its status", forbidden, false, false, true},
      {"a reply over the size allowed", oversize, false, true, false},
      {"no answer in time", fault(Kind::Stall), false, true, false},
  };
  setSetting([](auto& s) {
    s.maxReplyBytes = 4000;
    s.requestTimeoutMs = 300;
  });
  // The order of the cases matters too. The refusal sets Unauthorized and the HTML page after it
  // expects the flag to be false again, so a request must replace the outcome of the one before.
  for (const Case& c : cases) {
    mService->setFault(CloudLibraryStandIn::kCategory, c.fault);
    EXPECT_EQ(bool(get("libraries/shared")), c.data) << c.what;
    EXPECT_EQ(Manager::FailedToConnect(catalogue), c.failedToConnect) << c.what;
    EXPECT_EQ(Manager::Unauthorized(catalogue), c.unauthorized) << c.what;
  }
  // With the faults gone, the service itself checks the password and refuses it.
  mService->clearFaults();
  catalogue.setAccount(kEmail, "wrong");
  EXPECT_FALSE(get("libraries/shared"));
  EXPECT_TRUE(Manager::Unauthorized(catalogue));
}

TEST_F(TintoryClient, AReplyInAnotherCharacterSetIsReadAsTheTextItDeclares) {
  mService->addLibrary("custom", QStringLiteral("Café Crème"));
  // In Latin-1 "é" is a single byte, which is not valid UTF-8 before a space, so reading the reply
  // as UTF-8 would spoil the name.
  mService->setFault(CloudLibraryStandIn::kCategory, fault(Kind::Latin1));
  const auto reply = get("libraries/custom");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->value("data").toArray().at(0).toObject().value("name").toString(), QStringLiteral("Café Crème"));
}

TEST_F(TintoryClient, NothingIsSentThatWouldBreakOutOfItsPlace) {
  struct Case {
    const char* what;
    QString baseURL, email, password, path;
    bool failedToConnect, unauthorized;
  };
  const QString base = mService->baseURL();
  QString http = base;
  // Only the scheme changes; host and port stay those of the running service.
  http.replace("https:", "http:");
  // Text that cannot go into a header counts as a refused account, a bad address or path as a
  // failure to connect. The NUL is joined on as a QChar because a C string would end at it.
  const Case cases[] = {
      {"a line break in the e-mail", base, "a@b.c\r\nX-Injected: 1", kPassword, "libraries/custom", false, true},
      {"a line feed in the password", base, kEmail, "pass\nword", "libraries/custom", false, true},
      {"a NUL in the password", base, kEmail, QString("pass") + QChar(0) + "word", "libraries/custom", false, true},
      {"a plain http address", http, kEmail, kPassword, "libraries/custom", true, false},
      {"no address", "", kEmail, kPassword, "libraries/custom", true, false},
      {"a path leading up", base, kEmail, kPassword, "libraries/../custom", true, false},
  };
  for (const Case& c : cases) {
    setSetting([&](auto& s) { s.baseURL = c.baseURL; });
    catalogue.setAccount(c.email, c.password);
    EXPECT_FALSE(get(c.path)) << c.what;
    EXPECT_EQ(Manager::FailedToConnect(catalogue), c.failedToConnect) << c.what;
    EXPECT_EQ(Manager::Unauthorized(catalogue), c.unauthorized) << c.what;
  }
  // Checked once after the loop, this covers all the cases: each must be turned down before it
  // reaches the service.
  EXPECT_TRUE(mService->requests().isEmpty());
}

TEST_F(TintoryClient, IdentifiersTravelAsOnePathSegment) {
  const QString id = mService->addLibrary("custom", "Odd", 1, "a/b c?..");
  auto library = std::make_shared<Tintory::Library>();
  library->ID = id;
  EXPECT_TRUE(Manager::ListCollections(catalogue, library));
  // The slash, the space and the question mark become %2F, %20 and %3F, so the identifier cannot
  // split the path or start a query. The dots stay, being harmless next to other characters.
  EXPECT_EQ(pathsOf(CloudLibraryStandIn::kCollections), QStringList{"/api/v1/libraries/a%2Fb%20c%3F../collections"});

  // Alone in its segment, ".." would mean the parent folder, and percent-encoding does not change
  // that, so the call fails unsent and the count stays at 1.
  library->ID = "..";
  EXPECT_FALSE(Manager::ListCollections(catalogue, library));
  EXPECT_TRUE(Manager::FailedToConnect(catalogue));
  EXPECT_EQ(mService->requests().size(), 1);
}

TEST_F(TintoryClient, TheServiceMustProveItselfAndMayRedirectOnlyWithinItsOwnOrigin) {
  // The redirect is given once only: its target is a category request too, and a lasting fault
  // would redirect that again.
  CloudLibraryStandIn::Fault inside = fault(Kind::Redirect, 1);
  inside.text = (mService->baseURL() + "/v1/libraries/shared").toUtf8();
  addLibrary("shared", "Shared one");
  mService->setFault(CloudLibraryStandIn::kCategory, inside);
  const auto followed = get("libraries/custom");
  ASSERT_TRUE(followed);
  // The category asked for is empty and "shared" holds one library, so a single record shows that
  // the redirect was followed.
  EXPECT_EQ(followed->value("data").toArray().size(), 1);

  // The second service runs at the same time on a port of its own, which makes it another origin
  // although the host is the same.
  CloudLibraryStandIn other;
  ASSERT_TRUE(other.start());
  CloudLibraryStandIn::Fault outside = fault(Kind::Redirect, 1);
  outside.text = (other.baseURL() + "/v1/libraries/shared").toUtf8();
  mService->setFault(CloudLibraryStandIn::kCategory, outside);
  EXPECT_FALSE(get("libraries/custom"));
  EXPECT_TRUE(Manager::FailedToConnect(catalogue));
  EXPECT_TRUE(other.requests().isEmpty());

  setSetting([](auto& s) { s.caFile.clear(); });  // the stand-in's certificate is then no one's
  EXPECT_FALSE(get("libraries/custom"));
  EXPECT_TRUE(Manager::FailedToConnect(catalogue));
}

TEST_F(TintoryClient, AnUnreachableServiceIsAFailureToConnect) {
  const QString base = mService->baseURL();
  mService.reset();
  setSetting([&](auto& s) { s.baseURL = base; });
  EXPECT_FALSE(get("libraries/custom"));
  EXPECT_TRUE(Manager::FailedToConnect(catalogue));
  EXPECT_FALSE(Manager::Unauthorized(catalogue));
}

TEST_F(TintoryClient, EachThreadKeepsTheOutcomeOfItsOwnRequests) {
  mService->setFault(CloudLibraryStandIn::kCategory, fault(Kind::Message));
  EXPECT_FALSE(get("libraries/custom"));
  ASSERT_TRUE(Manager::Unauthorized(catalogue));
  // Both start as the opposite of what is expected, so the checks pass only if the other thread
  // has written them.
  bool otherFailed = false, otherRefused = true;
  std::unique_ptr<QThread> other(QThread::create([&] {
    setSetting([](auto& s) { s.baseURL = "https://127.0.0.1:1/api"; });
    Manager(catalogue).GetData("libraries/custom", false);
    otherFailed = Manager::FailedToConnect(catalogue);
    otherRefused = Manager::Unauthorized(catalogue);
  }));
  other->start();
  EXPECT_TRUE(QTest::qWaitFor([&] { return other->isFinished(); }, 10000));
  EXPECT_TRUE(otherFailed);
  EXPECT_FALSE(otherRefused);
  // This thread's refusal is still there, although the other thread's request on the same
  // catalogue ended differently in the meantime.
  EXPECT_TRUE(Manager::Unauthorized(catalogue));
  EXPECT_FALSE(Manager::FailedToConnect(catalogue));
}

TEST_F(TintoryClient, AnInstanceSendsTheAccountItWasMadeWith) {
  Manager early(catalogue);
  catalogue.setAccount("someone@else.test", kPassword);
  // The service knows only the fixture's account, so a reply shows that the Manager kept the
  // account from its construction.
  EXPECT_TRUE(early.GetData("libraries/custom", false));
  EXPECT_EQ(mService->requests().last().headers.value("vexo-email"), kEmail);
}

TEST_F(TintoryClient, AsynchronousRequestsReportThroughEvents) {
  const QString id = addLibrary("custom", "House", 4);
  Manager colours(catalogue);
  QStringList events;
  // Starting at -1 tells a signal that never came from one that brought an empty list.
  qsizetype received = -1;
  QObject::connect(&colours, &Manager::Freed, [&] { events << "Freed"; });
  QObject::connect(&colours, &Manager::Failed, [&] { events << "Failed"; });
  QObject::connect(&colours, &Manager::GotColors, [&](const QList<Tintory::ColorPtr>& got) {
    events << "GotColors";
    received = got.size();
  });
  ASSERT_TRUE(colours.GetColors(id));
  EXPECT_TRUE(QTest::qWaitFor([&] { return events.size() >= 2; }, 5000));
  // Freed comes before the result, so the Manager is already reported free when the colours are
  // handed over.
  EXPECT_EQ(events, (QStringList{"Freed", "GotColors"}));
  EXPECT_EQ(received, 4);

  mService->setFault(CloudLibraryStandIn::kLibrary, fault(Kind::NotJson));
  Manager library(catalogue);
  events.clear();
  QObject::connect(&library, &Manager::Freed, [&] { events << "Freed"; });
  QObject::connect(&library, &Manager::Failed, [&] { events << "Failed"; });
  QObject::connect(&library, &Manager::GotLibrary, [&] { events << "GotLibrary"; });
  // True means only that the request was started; its failure arrives later as a signal.
  ASSERT_TRUE(library.GetLibrary(id));
  EXPECT_TRUE(QTest::qWaitFor([&] { return events.size() >= 2; }, 5000));
  EXPECT_EQ(events, (QStringList{"Freed", "Failed"}));

  setSetting([](auto& s) { s.baseURL.clear(); });
  events.clear();
  // Without an address nothing can be started, so the call returns false and both signals have
  // come before it returns, with Failed first this time.
  EXPECT_FALSE(library.GetLibrary(id));
  EXPECT_EQ(events, (QStringList{"Failed", "Freed"}));
}

}  // namespace

namespace {

// Two catalogues are two sessions: each sends its own account, keeps its own cache, learns the
// outcome of its own requests and is closed on its own.
TEST_F(TintoryClient, TwoCataloguesShareNoAccountCacheOutcomeOrClosing) {
  constexpr auto kSecond = "second@orvel.test";
  mService->addAccount(kSecond, "pw-2");
  const QString id = addLibrary("custom", "House");
  // Each call makes a new record with just an identifier and a version, so finding it in the cache
  // cannot depend on which object was loaded.
  auto record = [&] {
    auto library = std::make_shared<Tintory::Library>();
    library->ID = id;
    library->CustomLibraryFileVersion = 1;
    return library;
  };
  // Held by pointer so that the test can destroy this catalogue while the first is still in use.
  auto other = std::make_unique<Tintory::Catalogue>();
  other->setAccount(kSecond, "pw-2");

  ASSERT_TRUE(Manager(*other).GetData("libraries/custom", false));
  EXPECT_EQ(mService->requests().last().headers.value("vexo-email"), kSecond);
  ASSERT_TRUE(get("libraries/custom"));
  EXPECT_EQ(mService->requests().last().headers.value("vexo-email"), kEmail);

  Tintory::Initialize(catalogue, kEmail);
  Tintory::Initialize(*other, kSecond);
  ASSERT_TRUE(Manager::LoadLibrary(catalogue, record()));
  EXPECT_TRUE(Tintory::HasLibraryColorsCached(catalogue, record()));
  EXPECT_FALSE(Tintory::HasLibraryColorsCached(*other, record())) << "the second account's cache holds nothing yet";
  EXPECT_EQ(Tintory::initializedEmail(*other), kSecond);

  // The fault lasts for one request, which the second catalogue uses up; the first catalogue keeps
  // the outcome of its earlier, successful ones.
  mService->setFault(CloudLibraryStandIn::kCategory, fault(Kind::Message, 1));
  EXPECT_FALSE(Manager(*other).GetData("libraries/custom", false));
  EXPECT_TRUE(Manager::Unauthorized(*other));
  EXPECT_FALSE(Manager::Unauthorized(catalogue));

  // Requests on this catalogue fail from here until resumeRequests is called.
  other->abortRequests();
  EXPECT_FALSE(Manager(*other).GetData("libraries/custom", false));
  EXPECT_TRUE(Manager::FailedToConnect(*other));
  EXPECT_TRUE(get("libraries/custom")) << "closing one session leaves the other's requests alone";

  // One that goes while the loader worked for both leaves the other's requests going.
  other->resumeRequests();
  TintoryThread::GetLibraryList(*other, nullptr, Tintory::Library::Categories::Custom, true);
  TintoryThread::GetLibraryList(catalogue, nullptr, Tintory::Library::Categories::Custom, true);
  // Both jobs must be finished before the second catalogue is destroyed, since one of them was
  // given a reference to it.
  EXPECT_TRUE(QTest::qWaitFor([] {
    const auto jobs = TintoryThread::Threads();
    return std::all_of(jobs.begin(), jobs.end(), [](const auto& job) { return job->finished(); });
  }, 10000));
  other.reset();
  EXPECT_TRUE(get("libraries/custom"));
}

}  // namespace
