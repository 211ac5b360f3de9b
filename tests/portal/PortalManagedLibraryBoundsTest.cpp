// The managed-library list held to the libraries that are read: a list of more libraries than the
// setting allows, or a reply longer than so many may take, fails the content refresh with the
// setting named before any library is built, and the list held before stays.
#include <QJsonArray>
#include <QJsonObject>

#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalManagedLibraries.h"
#include "portal/QVDPortalSettings.h"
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
  static QStringList listed() {
    QStringList names;
    for (const auto& library : QVDPortal::ManagedLibraries()) names << library->DisplayName;
    return names;
  }
  void addLibrary(const QString& name) { mPortal->addManagedLibrary(mDemo.workspaceID, {.displayName = name, .colourCount = 3}); }
};

TEST_F(ManagedLibraryBoundsTest, AListBeyondTheSettingFailsTheRefreshBeforeItIsRead) {
  const qint64 held = QVDPortal::ManagedLibraries().size();
  const qint64 limit = held + 2;
  limitTo(limit);
  const QString raise = " Raise the setting \u201Cportallibrarylimit\u201D to read them.";
  const struct {
    const char* what;
    QString added;  // the name of the library the portal lists besides
    QString refusal;
  } cases[] = {
      {"a library fewer than the setting allows", "First", {}},
      {"as many libraries as the setting allows", "Second", {}},
      {"a library more", "Third",
       QStringLiteral("The portal lists %1 managed libraries, more than the %2 that are read.").arg(limit + 1).arg(limit) + raise},
  };
  QStringList before;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    addLibrary(c.added);
    QString message;
    EXPECT_EQ(QVDPortal::RefreshContentMetadata(mDemo.workspaceID, message), c.refusal.isEmpty());
    EXPECT_EQ(message, c.refusal);
    if (c.refusal.isEmpty()) before = listed();
    EXPECT_EQ(listed(), before) << "a refused list leaves the one held";
  }
  EXPECT_EQ(before.size(), limit);

  // A reply longer than the libraries allowed may take is refused as it arrives, unread.
  limitTo(limit + 10);
  addLibrary(QString(QVDPortal::ManagedLibrariesReplyBytes(), 'n'));
  QString message;
  EXPECT_FALSE(QVDPortal::RefreshContentMetadata(mDemo.workspaceID, message));
  EXPECT_EQ(message, QStringLiteral("The portal's list of managed libraries is longer than the %1 libraries that are read "
                                    "may take.")
                             .arg(limit + 10) +
                         raise);
  EXPECT_EQ(listed(), before);
}

// A list that comes another way (the offline snapshot) is held to the setting as well.
TEST_F(ManagedLibraryBoundsTest, AListOfMoreLibrariesThanTheSettingIsNeverBuilt) {
  limitTo(2);
  QJsonArray libraries;
  for (int i = 0; i < 3; ++i) libraries.append(QJsonObject{{"library_id", QStringLiteral("lib-%1").arg(i)}});
  QVDPortal::ApplyManagedLibraries(QJsonObject{{"libraries", libraries}});
  EXPECT_TRUE(QVDPortal::ManagedLibraries().isEmpty());
  libraries.removeLast();
  QVDPortal::ApplyManagedLibraries(QJsonObject{{"libraries", libraries}});
  EXPECT_EQ(QVDPortal::ManagedLibraries().size(), 2);
}

}  // namespace
