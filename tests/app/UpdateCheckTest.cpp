// The update check against the update-site stand-in on 127.0.0.1.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "support/LoopbackTcpServer.h"
#include "UpdateSiteStandIn.h"
#include "app/VersionChecker.h"

// The file name supplies year, month, day and build, which are compared in that order with the
// default AppVersion: 2026_11_12_999 is older in spite of its high build, and an equal version is
// not newer. Outer spaces and the case of ".ZIP" do not matter, while month 13 makes the name no
// version at all.
TEST(UpdateCheckTest, OfferedVersionAgainstTheRunningOne) {
  struct Case {
    const char* address;
    const char* text;  // nullptr: names no version
    bool newer;
  };
  const Case cases[] = {
      {"https://site/VexoOrvel_2026_11_20_241.zip", "2026.11.20 (241)", true},
      {"https://site/VexoOrvel_2026_11_13_235.zip", "2026.11.13 (235)", false},
      {"https://site/VexoOrvel_2026_11_13_236.zip", "2026.11.13 (236)", true},
      {"https://site/VexoOrvel_2026_11_12_999.zip", "2026.11.12 (999)", false},
      {" https://site/VexoOrvel_2026_11_20_241.ZIP ", "2026.11.20 (241)", true},
      {"https://site/VexoOrvel_2026_3_5_7.zip", "2026.03.05 (7)", false},
      {"https://site/download.html", nullptr, false},
      {"https://site/VexoOrvel.zip", nullptr, false},
      {"https://site/VexoOrvel_2026_13_01_5.zip", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const auto offer = VersionChecker::readOffer(c.address, AppVersion());
    ASSERT_EQ(offer.has_value(), c.text != nullptr);
    // Nothing is left to compare for an address that names no version.
    if (!offer) continue;
    EXPECT_EQ(offer->text, c.text);
    EXPECT_EQ(offer->newer, c.newer);
  }
}

namespace {
// Returns at the first signal, or without complaint at the deadline, so callers must check the spy
// afterwards. The spy has to be created before check(), or an early signal would be missed.
void waitFor(QSignalSpy& spy, int timeoutMs = 10000) {
  const QDeadlineTimer deadline(timeoutMs);
  while (spy.isEmpty() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}
}  // namespace

TEST(UpdateCheckTest, RedirectedArchiveNamesTheNewestVersionAndOneCheckRunsAtATime) {
  UpdateSiteStandIn site;
  VersionChecker checker;
  checker.setAddress(site.url("/latest").toString());
  QSignalSpy current(&checker, &VersionChecker::CurrentVersion);
  QSignalSpy finished(&checker, &VersionChecker::finished);
  checker.check();
  checker.check();  // while the first is under way
  waitFor(finished);
  ASSERT_EQ(current.size(), 1);
  // The version is read from the address the redirect leads to, as "/latest" itself names none.
  EXPECT_EQ(current[0][0].toString(), "2026.11.20 (241)");
  EXPECT_TRUE(current[0][1].toBool());
  EXPECT_EQ(site.requests(), 2) << "one redirect and its target: a single check";
  EXPECT_FALSE(checker.busy());
}

TEST(UpdateCheckTest, MissingArchiveOrPageIsNotAvailable) {
  UpdateSiteStandIn site;
  // The first target has a proper archive name but is missing, and the second is a page whose name
  // holds no version. Both must end in the same signal.
  for (const char* latest : {"/missing/VexoOrvel_2026_11_20_241.zip", "/files/download.html"}) {
    SCOPED_TRACE(latest);
    site.setLatest(latest);
    VersionChecker checker;
    checker.setAddress(site.url("/latest").toString());
    QSignalSpy current(&checker, &VersionChecker::CurrentVersion);
    QSignalSpy notAvailable(&checker, &VersionChecker::NotAvailable);
    checker.check();
    waitFor(notAvailable);
    EXPECT_EQ(notAvailable.size(), 1);
    EXPECT_TRUE(current.isEmpty());
  }
}

TEST(UpdateCheckTest, StalledReplyEndsSilentlyAtTheTimeOut) {
  LoopbackTcpServer stalled;  // accepts and never answers
  VersionChecker checker;
  checker.setAddress(QStringLiteral("http://127.0.0.1:%1/latest").arg(stalled.port()));
  // Far below the ten seconds waitFor() allows, so the checker's own limit is what ends the wait.
  checker.setTimeoutMs(300);
  QSignalSpy current(&checker, &VersionChecker::CurrentVersion);
  QSignalSpy notAvailable(&checker, &VersionChecker::NotAvailable);
  QSignalSpy finished(&checker, &VersionChecker::finished);
  checker.check();
  EXPECT_TRUE(checker.busy());
  waitFor(finished);
  // finished is the one signal a timed-out check gives; neither result signal may come with it.
  EXPECT_EQ(finished.size(), 1);
  EXPECT_TRUE(current.isEmpty());
  EXPECT_TRUE(notAvailable.isEmpty());
  EXPECT_FALSE(checker.busy());
}

TEST(UpdateCheckTest, NoAddressOrADevelopmentBuildSendsNothing) {
  UpdateSiteStandIn site;
  VersionChecker unset;
  unset.check();
  // busy() right after check() shows that no request was begun.
  EXPECT_FALSE(unset.busy());

  VersionChecker development;
  AppVersion version;
  version.StageCode = AppVersion::Stage::Development;
  development.setRunningVersion(version);
  // The address is valid here, so only the development stage can hold the check back.
  development.setAddress(site.url("/latest").toString());
  development.check();
  EXPECT_FALSE(development.busy());
  // Gives a request that was queued after all a chance to go out before the count is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(site.requests(), 0);
}
