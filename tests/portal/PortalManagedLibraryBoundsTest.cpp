// The managed-library list held to the libraries that are read: a list of more libraries than the
// setting allows, or a reply longer than so many may take, is refused with the setting named
// before any library is built, and the list held before stays; the rest of the content refresh
// (the settings, the colour libraries) goes on.
#include <QJsonArray>
#include <QJsonObject>

#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalManagedLibraries.h"
#include "portal/QVDPortalSettings.h"
#include "storage/T7NApp.h"
#include "support/PortalFixture.h"

namespace {

class ManagedLibraryBoundsTest : public PortalTest {
protected:
  void SetUp() override {
    PortalTest::SetUp();
    QString message;
    ASSERT_TRUE(signIn(message)) << message.toStdString();
  }
  static void limitTo(qint64 libraries) {
    QVDPortal::ConnectionSettings settings = QVDPortal::Settings();
    settings.maxManagedLibraries = libraries;
    QVDPortal::setSettings(settings);
  }
  QStringList listed() const {
    QStringList names;
    for (const auto& library : QVDPortal::ManagedLibraries(portalClient())) names << library->DisplayName;
    return names;
  }
  void addLibrary(const QString& name) { mPortal->addManagedLibrary(mDemo.workspaceID, {.displayName = name, .colourCount = 3}); }
};

TEST_F(ManagedLibraryBoundsTest, AListBeyondTheSettingIsRefusedAndTheRestOfTheContentRead) {
  const qint64 held = QVDPortal::ManagedLibraries(portalClient()).size();
  const qint64 limit = held + 2;
  limitTo(limit);
  const QString raise = " Raise the setting \u201Cportallibrarylimit\u201D to read them.";
  const QString tooLong = QStringLiteral("The portal's list of managed libraries is longer than the %1 libraries that "
                                         "are read may take.").arg(limit + 10) + raise;
  const struct {
    const char* what;
    QString added;  // the name of the library the portal lists besides; empty: one as long as the reply may be
    QString refusal;
    qint64 limit = 0;  // beside the default of this test
  } cases[] = {
      {"a library fewer than the setting allows", "First", {}},
      {"as many libraries as the setting allows", "Second", {}},
      {"a library more", "Third",
       QStringLiteral("The portal lists %1 managed libraries, more than the %2 that are read.").arg(limit + 1).arg(limit) + raise},
      // Refused as it arrives, unread.
      {"a reply longer than the libraries allowed may take", {}, tooLong, limit + 10},
  };
  QStringList before;
  int colourLibraries = 0;
  ASSERT_TRUE(QVDPortal::WorkspaceColorLibrariesResponse(portalClient()));
  const qsizetype signedIn = QVDPortal::WorkspaceColorLibrariesResponse(portalClient())->value("libraries").toArray().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    limitTo(c.limit > 0 ? c.limit : limit);
    addLibrary(c.added.isEmpty() ? QString(QVDPortal::ManagedLibrariesReplyBytes(), 'n') : c.added);
    // What the refresh holds besides changes on the portal each time.
    mPortal->addWorkspaceColorLibrary(mDemo.workspaceID, QStringLiteral("Inks %1").arg(++colourLibraries), 2);
    mPortal->clearRequests();
    QString message;
    EXPECT_TRUE(QVDPortal::RefreshContentMetadata(portalClient(), mDemo.workspaceID, message));
    EXPECT_EQ(message, c.refusal);
    if (c.refusal.isEmpty()) before = listed();
    EXPECT_EQ(listed(), before) << "a refused list leaves the one held";
    const auto libraries = QVDPortal::WorkspaceColorLibrariesResponse(portalClient());
    ASSERT_TRUE(libraries);
    EXPECT_EQ(libraries->value("libraries").toArray().size(), signedIn + colourLibraries);
    EXPECT_TRUE(QVDPortal::WorkspaceSettings(portalClient()));
    QStringList asked;
    for (const auto& request : mPortal->requests()) asked << request.path.section('/', -1);
    EXPECT_EQ(asked, (QStringList{"settings", "libraries", "color-libraries"}));
  }
  EXPECT_EQ(before.size(), limit);
}

// The background refresh goes on past a refused list, and the user is told of it in a box over
// the window they are in, with the setting to raise: once for each refusal, however many
// refreshes meet it, and again only after a list was read.
TEST_F(ManagedLibraryBoundsTest, ARefusalIsToldOnceUntilAListIsReadAgain) {
  QStringList told;
  T7NApp::setMessageWindow([&](const QString& title, const QString& message, const QString&, const QString&) {
    told << title + " / " + message;
  });
  const qint64 held = QVDPortal::ManagedLibraries(portalClient()).size();
  addLibrary("One too many");
  const auto refresh = [this] {
    portalState().BeginBackgroundRefresh();
    return refreshFinishes();
  };
  const QString refusal = QStringLiteral("Managed libraries not updated / The portal lists %1 managed libraries, more "
                                         "than the %2 that are read. Raise the setting \u201Cportallibrarylimit\u201D "
                                         "to read them.\n\nUntil then the managed libraries stay as they were.")
                              .arg(held + 1)
                              .arg(held);
  limitTo(held);
  ASSERT_TRUE(refresh());
  ASSERT_TRUE(refresh());
  EXPECT_EQ(told, QStringList{refusal}) << "told once";
  limitTo(held + 1);
  ASSERT_TRUE(refresh());
  EXPECT_EQ(QVDPortal::ManagedLibraries(portalClient()).size(), held + 1);
  limitTo(held);
  ASSERT_TRUE(refresh());
  EXPECT_EQ(told, QStringList({refusal, refusal})) << "told again after a list was read";
  T7NApp::setMessageWindow({});
}

// A list that comes another way (the offline snapshot) is held to the setting as well.
TEST_F(ManagedLibraryBoundsTest, AListOfMoreLibrariesThanTheSettingIsNeverBuilt) {
  limitTo(2);
  QJsonArray libraries;
  for (int i = 0; i < 3; ++i) libraries.append(QJsonObject{{"library_id", QStringLiteral("lib-%1").arg(i)}});
  QVDPortal::ApplyManagedLibraries(portalClient(), QJsonObject{{"libraries", libraries}});
  EXPECT_TRUE(QVDPortal::ManagedLibraries(portalClient()).isEmpty());
  libraries.removeLast();
  QVDPortal::ApplyManagedLibraries(portalClient(), QJsonObject{{"libraries", libraries}});
  EXPECT_EQ(QVDPortal::ManagedLibraries(portalClient()).size(), 2);
}

}  // namespace
