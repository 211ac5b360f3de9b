#pragma once

#include <QTemporaryDir>
#include <QTest>

#include "colour/T7NCMProfiles.h"
#include "colour_views/SpotLibraryListBox.h"
#include "libraries/LibraryManager.h"
#include "platform/GA4.h"
#include "portal/PortalClient.h"
#include "settings/AdminLock.h"
#include "support/LibraryListFixture.h"

// The library page over libraries of its own home, with colour management started, the
// administrator lock's store in a folder of its own and the usage-analytics events recorded.
class LibraryManagerTest : public LibraryListTest {
protected:
  void SetUp() override {
    LibraryListTest::SetUp();
    ASSERT_TRUE(mData.isValid());
    T7NCM::setSystemFolder(mData.path());
    T7NCM::Initialize();
    GA4::setEventRecorder([this](const QString& name, const GA4::Parameters& parameters) {
      events << std::make_pair(name, parameters);
    });
  }
  void TearDown() override {
    LibraryListTest::TearDown();
  }

  // The page shown as its own window, its library list filled.
  std::unique_ptr<LibraryManager> shownPage() {
    auto page = std::make_unique<LibraryManager>(portalClient);
    page->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    return page;
  }
  // Picks the library of that name in the page's list and waits until it is open.
  static void pick(LibraryManager& page, const QString& name) {
    page.libraryList()->listLIbraries(name);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return page.CurrentLibrary() && page.CurrentLibrary()->DisplayName() == name; }, 2000))
        << name.toStdString();
  }
  // The control's rectangle in the page's own coordinates.
  static QRect inPage(const LibraryManager& page, const QWidget* control) {
    return QRect(control->mapTo(&page, QPoint()), control->size());
  }
  QStringList eventNames() const {
    QStringList names;
    for (const auto& [name, parameters] : events) names << name;
    return names;
  }

  QList<std::pair<QString, GA4::Parameters>> events;
  // The client the page is made with, over the fixture's portal state.
  QVDPortal::PortalClient portalClient{portal};

private:
  QTemporaryDir mData;
};
