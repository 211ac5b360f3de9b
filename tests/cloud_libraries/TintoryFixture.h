#pragma once

#include <QTest>
#include <memory>

#include "CloudLibraryStandIn.h"
#include "cloud_libraries/TintoryCache.h"
#include "cloud_libraries/TintoryCatalogue.h"
#include "cloud_libraries/TintoryManager.h"
#include "cloud_libraries/TintoryThread.h"
#include "support/CloudLibraryClient.h"
#include "support/TempFolder.h"

// The stand-in cloud library service on a loopback port with one account, the client pointed
// at it (trusting its certificate), and an empty catalogue of the test's own and an empty cache;
// the loader's worker is stopped after each test.
class TintoryTest : public TempFolderTest {
protected:
  static constexpr auto kEmail = "colourist@orvel.test";
  static constexpr auto kPassword = "spot-on 42";

  void SetUp() override {
    TempFolderTest::SetUp();
    mService = std::make_unique<CloudLibraryStandIn>();
    ASSERT_TRUE(mService->start());
    mService->addAccount(kEmail, kPassword);
    ASSERT_TRUE(mService->writeCertificate(path("cloud-ca.pem")));
    CloudLibraryClient::pointAt(mService->baseURL(), path("cloud-ca.pem"));
    catalogue.setAccount(kEmail, kPassword);
  }

  void TearDown() override {
    CloudLibraryClient::reset();
    mService.reset();
    TempFolderTest::TearDown();
  }

  // A library in the category with one collection of `colours` colours; its identifier.
  QString addLibrary(const QString& category, const QString& name, int colours = 3, qint64 version = 1) {
    const QString id = mService->addLibrary(category, name, version);
    mService->addColours(id, mService->addCollection(id, name + QStringLiteral(" set")), colours, name);
    return id;
  }

  // The requests the service received for one action, in order.
  QStringList pathsOf(const QString& action) const {
    QStringList paths;
    for (const auto& request : mService->requests()) {
      if (request.action == action) paths << request.path;
    }
    return paths;
  }

  QStringList allPaths() const {
    QStringList paths;
    for (const auto& request : mService->requests()) paths << request.path;
    return paths;
  }

  static CloudLibraryStandIn::Fault fault(CloudLibraryStandIn::Fault::Kind kind, int times = -1) {
    CloudLibraryStandIn::Fault scripted;
    scripted.kind = kind;
    scripted.times = times;
    return scripted;
  }

  // The next request of an action answered with 200 and this body.
  static CloudLibraryStandIn::Fault okReply(const char* body) {
    CloudLibraryStandIn::Fault scripted = fault(CloudLibraryStandIn::Fault::Kind::Status, 1);
    scripted.status = 200;
    scripted.text = body;
    return scripted;
  }

  std::unique_ptr<CloudLibraryStandIn> mService;
  Tintory::Catalogue catalogue;
};
