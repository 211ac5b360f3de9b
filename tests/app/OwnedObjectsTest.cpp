// The objects the shell owns for the whole run start as new each time one is made: nothing of an
// earlier one (a restart within a test, the test before) is kept outside it and found again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "cloud_libraries/TintoryCatalogue.h"
#include "cloud_libraries/TintoryManager.h"
#include "model/PatchSet.h"
#include "portal/QVDPortalColorBars.h"
#include "portal/QVDPortalConnection.h"
#include "portal_state/QVDPortal.h"
#include "storage/T7NApp.h"

namespace {

using Categories = Tintory::Library::Categories;

std::shared_ptr<PatchSet> bar(const QString& name) {
  auto made = std::make_shared<PatchSet>();
  made->Name = name;
  return made;
}

// One owned type: made in a place of its own, changed through what its users do with it, and
// asked whether it holds anything.
struct OwnedCase {
  const char* name;
  std::function<void()> make;
  std::function<void()> change;
  std::function<void()> drop;
  std::function<bool()> isNew;
};

class OwnedObjects : public ::testing::Test {
protected:
  // The list the portal's bars stand in lives as long as the test; the objects under test are
  // made and dropped in one place each, so that a new one takes the old one's address.
  T7NApp::ColorBarRegistry mList;
  std::optional<T7NApp::ColorBarRegistry> mColorBars;
  std::optional<QVDPortal::RegisteredColorBars> mPortalColorBars;
  std::optional<Tintory::Catalogue> mCatalogue;
  std::optional<QVDPortal::PortalState> mPortal;

  QList<OwnedCase> cases() {
    return {
        {"the saved colour bars", [this] { mColorBars.emplace(); },
         [this] {
           const auto saved = bar("Press A");
           mColorBars->colorBars.append(saved);
           mColorBars->local.append({saved, T7NApp::ColorBarOwner{"user-1", "ws-1"}});
           mColorBars->listedOwner = T7NApp::ColorBarOwner{"user-1", "ws-1"};
           mColorBars->listener = [] {};
         },
         [this] { mColorBars.reset(); },
         [this] {
           return mColorBars->colorBars.isEmpty() && mColorBars->local.isEmpty() && !mColorBars->listedOwner &&
                  !mColorBars->listener && T7NApp::GetDistinctColorBarName(*mColorBars, "Press A") == "Press A" &&
                  &T7NApp::ColorBarRegistry::current() == &*mColorBars;
         }},
        {"the portal's colour bars", [this] { mPortalColorBars.emplace(mList); },
         [this] {
           const auto portal = bar("Portal bar");
           mList.colorBars.append(portal);
           mPortalColorBars->colorBars.append(portal);
           mPortalColorBars->workspaceID = "ws-1";
           // The list lets go of what the portal put in it; the registration goes with its object.
           mList.colorBars.clear();
         },
         [this] { mPortalColorBars.reset(); },
         [this] {
           return mPortalColorBars->colorBars.isEmpty() && mPortalColorBars->workspaceID.isEmpty() &&
                  &mPortalColorBars->list == &mList &&
                  &QVDPortal::RegisteredColorBars::current() == &*mPortalColorBars;
         }},
        {"the cloud catalogue", [this] { mCatalogue.emplace(); },
         [this] {
           for (auto* list : {&mCatalogue->custom, &mCatalogue->shared, &mCatalogue->purchased, &mCatalogue->other,
                              &mCatalogue->privateLibraries})
             list->append(std::make_shared<Tintory::Library>());
         },
         [this] { mCatalogue.reset(); },
         [this] {
           return Tintory::Manager::TotalLibraryCount(*mCatalogue) == 0 &&
                  Tintory::Manager::GetLibraryArray(*mCatalogue, Categories::Custom).isEmpty() &&
                  &Tintory::Catalogue::current() == &*mCatalogue;
         }},
        {"the portal state", [this] { mPortal.emplace(); },
         [this] {
           auto workspace = std::make_shared<QVDWorkspace>();
           workspace->ID = "ws-1";
           mPortal->setWorkspaces({workspace});
           mPortal->setSelectedWorkspaceID("ws-1");
           mPortal->setSignedInUser("user-1", "user@example.com");
           mPortal->setUsingOfflineCache(true);
           mPortal->setCache(std::make_shared<QVDCache>());
           mPortal->NoteJobUploaded("job-1");
         },
         [this] { mPortal.reset(); },
         [this] {
           return mPortal->AuthenticatedUserID().isEmpty() && mPortal->RememberedEmail().isEmpty() &&
                  mPortal->Workspaces().isEmpty() && !mPortal->SelectedWorkspace() &&
                  !mPortal->UsingOfflineCache() && !mPortal->Cache() && mPortal->JobsUploadedAfter(0).isEmpty() &&
                  &QVDPortal::PortalState::current() == &*mPortal;
         }},
    };
  }
};

TEST_F(OwnedObjects, EachIsMadeChangedDroppedAndMadeAgainAsNew) {
  for (const OwnedCase& owned : cases()) {
    owned.make();
    EXPECT_TRUE(owned.isNew()) << owned.name << ": the first one";
    owned.change();
    EXPECT_FALSE(owned.isNew()) << owned.name << ": the change shows";
    owned.drop();
    owned.make();
    EXPECT_TRUE(owned.isNew()) << owned.name << ": the one made after it";
    owned.drop();
  }
}

// The services the shell hands the portal state to read only the one handed over: one used before
// it was handed one, or after it was taken back, stops the program naming what it was not handed
// rather than reading a state nobody owns.
TEST(OwnedObjectsDeathTest, TheServicesRefuseToWorkWithoutTheStateTheyAreHanded) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(QVDPortal::PortalState::current(), "PortalState was used without an owner");
  EXPECT_DEATH(QVDPortal::IsShuttingDown(), "The portal client was used without being handed the portal state");
  EXPECT_DEATH(T7NApp::setHistory(nullptr), "The job store was used without being handed the portal state");
  QVDPortal::PortalState owned;
  QVDPortal::setPortalState(&owned);
  EXPECT_FALSE(QVDPortal::IsShuttingDown());
  QVDPortal::setPortalState(nullptr);
  EXPECT_DEATH(QVDPortal::IsShuttingDown(), "without being handed");
}

}  // namespace
