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
#include "colour_bar_store/ColorBarStore.h"

namespace {

using Categories = Tintory::Library::Categories;

std::shared_ptr<PatchSet> bar(const QString& name) {
  auto made = std::make_shared<PatchSet>();
  made->Name = name;
  return made;
}

// Whether one field of an owned object is as a new object has it. A field that is content
// changes with the object's use; its place (where it is found, what it was made with) does not.
struct Field {
  const char* name;
  bool fresh;
  bool content = true;
};
#define FIELD(check) Field{#check, bool(check)}
#define PLACE(check) Field{#check, bool(check), false}

// One owned type: made in a place of its own, changed through what its users do with it, and
// asked field by field whether it holds anything. Every field is read each time, so that what a
// read itself keeps (a cache, a set of names given out) is seen by the next object too.
struct OwnedCase {
  const char* name;
  std::function<void()> make;
  std::function<void()> change;
  std::function<void()> drop;
  std::function<QList<Field>()> fields;
};

class OwnedObjects : public ::testing::Test {
protected:
  // The list the portal's bars stand in lives as long as the test, with the state whose bars it
  // lists; the objects under test are made and dropped in one place each, so that a new one
  // takes the old one's address.
  QVDPortal::PortalState mListState;
  T7NApp::ColorBarRegistry mList{mListState};
  std::optional<T7NApp::ColorBarRegistry> mColorBars;
  std::optional<QVDPortal::RegisteredColorBars> mPortalColorBars;
  std::optional<Tintory::Catalogue> mCatalogue;
  std::optional<QVDPortal::PortalState> mPortal;

  QList<OwnedCase> cases() {
    return {
        {"the saved colour bars", [this] { mColorBars.emplace(mListState); },
         [this] {
           const auto saved = bar("Press A");
           mColorBars->colorBars.append(saved);
           mColorBars->local.append({saved, T7NApp::ColorBarOwner{"user-1", "ws-1"}});
           mColorBars->listedOwner = T7NApp::ColorBarOwner{"user-1", "ws-1"};
           mColorBars->listener = [] {};
         },
         [this] { mColorBars.reset(); },
         [this] {
           return QList<Field>{FIELD(mColorBars->colorBars.isEmpty()),
                              FIELD(mColorBars->local.isEmpty()),
                              FIELD(!mColorBars->listedOwner),
                              FIELD(!mColorBars->listener),
                              FIELD(T7NApp::GetDistinctColorBarName(*mColorBars, "Press A") == "Press A"),
                              PLACE(&mColorBars->portal() == &mListState)};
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
           return QList<Field>{FIELD(mPortalColorBars->colorBars.isEmpty()),
                              FIELD(mPortalColorBars->workspaceID.isEmpty()),
                              PLACE(&mPortalColorBars->list == &mList)};
         }},
        {"the cloud catalogue", [this] { mCatalogue.emplace(); },
         [this] {
           for (auto* list : {&mCatalogue->custom, &mCatalogue->shared, &mCatalogue->purchased, &mCatalogue->other,
                              &mCatalogue->privateLibraries})
             list->append(std::make_shared<Tintory::Library>());
         },
         [this] { mCatalogue.reset(); },
         [this] {
           return QList<Field>{FIELD(Tintory::Manager::TotalLibraryCount(*mCatalogue) == 0),
                              FIELD(Tintory::Manager::GetLibraryArray(*mCatalogue, Categories::Custom).isEmpty())};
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
           return QList<Field>{FIELD(mPortal->AuthenticatedUserID().isEmpty()),
                              FIELD(mPortal->RememberedEmail().isEmpty()),
                              FIELD(mPortal->Workspaces().isEmpty()),
                              FIELD(!mPortal->SelectedWorkspace()),
                              FIELD(!mPortal->UsingOfflineCache()),
                              FIELD(!mPortal->Cache()),
                              FIELD(mPortal->JobsUploadedAfter(0).isEmpty())};
         }},
    };
  }
};

TEST_F(OwnedObjects, EachIsMadeChangedDroppedAndMadeAgainAsNew) {
  const auto expectFresh = [](const OwnedCase& owned, const char* when) {
    for (const Field& field : owned.fields()) EXPECT_TRUE(field.fresh) << owned.name << ", " << when << ": " << field.name;
  };
  for (const OwnedCase& owned : cases()) {
    owned.make();
    expectFresh(owned, "the first one");
    owned.change();
    for (const Field& field : owned.fields())
      if (field.content) EXPECT_FALSE(field.fresh) << owned.name << ", the change shows in " << field.name;
    owned.drop();
    owned.make();
    expectFresh(owned, "the one made after it");
    owned.drop();
  }
}

}  // namespace
