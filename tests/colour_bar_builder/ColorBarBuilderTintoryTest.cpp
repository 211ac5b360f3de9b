// The cloud-service page against the stand-in service over HTTPS on a loopback port: signing in
// and remembering the login, the catalogue and its colours, adding them, each failure, clearing
// the cache, and colours whose numbers are no Lab value.
#include <QJsonObject>
#include <QLineEdit>
#include <QTreeWidgetItem>
#include <algorithm>
#include <functional>
#include <memory>

#include "BuilderHostFixture.h"
#include "CloudLibraryStandIn.h"
#include "platform/CredentialStore.h"
#include "cloud_libraries/TintoryCache.h"
#include "cloud_libraries/TintoryManager.h"
#include "cloud_libraries/TintoryThread.h"
#include "support/CloudLibraryClient.h"

namespace {

// The password has a space inside it, so the sign-in that pads both values shows that only the
// outer spaces are dropped.
constexpr auto kEmail = "colourist@orvel.test";
constexpr auto kPassword = "spot-on 42";

// A colour as the service answers it, under D50, 2 degrees and M0 unless told otherwise.
QJsonObject serviceColour(const QString& name, const QString& code, double L, double a, double b, int mode = 2) {
  // The three channels carry L, a and b in that order. Mode 2 comes back as "M0" on the patch made
  // from the colour; the test of another condition passes 1 instead.
  return {{"name", name},
          {"code", code},
          {"illuminant", 3},
          {"observer", 1},
          {"measurementMode", mode},
          {"labValue", QJsonObject{{"channel1", L}, {"channel2", a}, {"channel3", b}}}};
}

// The builder with the stand-in service for an account, the client pointed at it, and a
// credential store in memory.
class ColorBarBuilderTintoryTest : public BuilderHostTest {
protected:
  // The in-memory store is installed before the base set-up, so that nothing done there meets
  // another credential store. The client is pointed at the service last, once the service runs and
  // the certificate file it is given has been written.
  void SetUp() override {
    credentials = std::make_shared<InMemoryCredentialStore>();
    Credentials::setStore(credentials);
    BuilderHostTest::SetUp();
    // A fatal assertion inside the base set-up leaves only that function, so its failure has to be
    // asked for here before going on.
    if (HasFatalFailure()) return;
    service = std::make_unique<CloudLibraryStandIn>();
    ASSERT_TRUE(service->start());
    service->addAccount(kEmail, kPassword);
    ASSERT_TRUE(service->writeCertificate(path("cloud-ca.pem")));
    pointAtService();
  }
  // The client lets go of the service's address first and the service goes last, so it outlives
  // everything that was pointed at it.
  void TearDown() override {
    CloudLibraryClient::reset();
    BuilderHostTest::TearDown();
    service.reset();
  }

  // Also undoes a cleared address between failure cases. It reads the address from the running
  // service, so it must not be called once `service` has been reset.
  void pointAtService() { CloudLibraryClient::pointAt(service->baseURL(), path("cloud-ca.pem")); }

  // The library "House" of custom libraries: the collection Reds with two colours, Blues with one.
  void addHouse() {
    // A colour belongs to a library and to a collection within it, so the identifiers returned
    // here have to be passed on. The order of adding is the order the tests expect in the list.
    const QString house = service->addLibrary("custom", "House");
    const QString reds = service->addCollection(house, "Reds");
    service->addColour(house, reds, serviceColour("Signal Red", "SR1", 45, 65, 45));
    // The code equals the name but for case and a trailing space, and such a code is not repeated:
    // the row reads "Rust", while "Signal Red" with "SR1" becomes "Signal Red - SR1".
    service->addColour(house, reds, serviceColour("Rust", "rust ", 40, 30, 35));
    service->addColour(house, service->addCollection(house, "Blues"), serviceColour("Sky", "S9", 70, -10, -35));
  }

  // Waits up to ten seconds for every background job to report itself finished, running the event
  // loop meanwhile. With no jobs at all it is true at once; on a timeout it is false, which
  // callers must assert.
  static bool settled() {
    return QTest::qWaitFor(
        [] {
          const auto jobs = TintoryThread::Threads();
          return std::all_of(jobs.begin(), jobs.end(), [](const auto& job) { return job->finished(); });
        },
        10000);
  }
  // Goes through the page as a user would: choose it, fill both fields, press reload, wait. A
  // failed assertion here ends only this helper, and the calling test runs on.
  void signIn(const QString& email = kEmail, const QString& password = kPassword) {
    choose(Builder::kTintoryRow);
    builder->TextTintoryEmail()->setText(email);
    builder->TextTintoryPassword()->setText(password);
    builder->ButtonReloadTintoryLibrary()->Press();
    ASSERT_TRUE(settled());
  }
  // Searches every level for the exact text and takes the first match, or null when there is none.
  // A collection is found only once its library's level has been filled.
  QTreeWidgetItem* row(const QString& text) const {
    return builder->TintoryLibraryList1()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
  }
  // Opens the rows that open in turn, each once its level has come, and selects the last.
  void browse(const QStringList& path) {
    for (const QString& text : path) {
      ASSERT_TRUE(row(text)) << text.toStdString();
      // A row without the expand indicator has no level to fetch, so there is nothing to wait for.
      if (row(text)->childIndicatorPolicy() != QTreeWidgetItem::ShowIndicator) continue;
      row(text)->setExpanded(true);
      ASSERT_TRUE(settled());
    }
    // Selecting the last row is what fills the colour list. The path must not be empty, because
    // its last element is taken without a check.
    builder->TintoryLibraryList1()->setCurrentItem(row(path.last()));
  }
  // Reads the top level alone, which holds the group headings such as "Custom" and not the
  // libraries under them.
  QStringList catalogue() const {
    QStringList texts;
    TintoryLibraryList* list = builder->TintoryLibraryList1();
    for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(0);
    return texts;
  }
  QStringList listed() const {
    QStringList names;
    for (const auto& colour : builder->TintoryColors()->GetAllColors()) names << colour->name;
    return names;
  }
  bool addEnabled() const { return builder->addToColorBarButton()->isEnabled(); }

  // Shared with the application's credentials, so a test can look at what the page stored and can
  // plant a login before a builder opens.
  std::shared_ptr<InMemoryCredentialStore> credentials;
  std::unique_ptr<CloudLibraryStandIn> service;
};

// The purchased library is there to be left out: only the custom and shared groups may appear.
TEST_F(ColorBarBuilderTintoryTest, SigningInListsTheCustomAndSharedLibrariesAndKeepsTheLogin) {
  addHouse();
  service->addLibrary("shared", "Partner");
  service->addLibrary("purchased", "Premium");
  signIn(QStringLiteral("  %1 ").arg(kEmail), QStringLiteral(" %1 ").arg(kPassword));
  EXPECT_EQ(catalogue(), (QStringList{"Custom", "Shared"}));
  EXPECT_TRUE(takeMessages().isEmpty());
  // With one argument `StringValue` reads a preference; with two it writes one.
  EXPECT_EQ(preferences->StringValue("tkemail"), kEmail);
  EXPECT_EQ(credentials->read("tkpwd"), kPassword);
  EXPECT_FALSE(preferences->contains("tkpwd")) << "no password in the preferences";
  EXPECT_EQ(Tintory::initializedEmail(cloudCatalogue), kEmail) << "the account's cache is the one in use";

  browse({"Custom", "House"});
  // A selected library lists the colours of all its collections, Reds before Blues; selecting a
  // collection narrows the list to its own.
  EXPECT_EQ(listed(), (QStringList{"Signal Red - SR1", "Rust", "Sky - S9"}));
  browse({"Blues"});
  EXPECT_EQ(listed(), QStringList{"Sky - S9"});

  // Another account's sign-in takes its own cache and lists afresh.
  service->addAccount("second@orvel.test", "pw-2");
  signIn("second@orvel.test", "pw-2");
  EXPECT_EQ(Tintory::initializedEmail(cloudCatalogue), "second@orvel.test");
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_EQ(catalogue(), (QStringList{"Custom", "Shared"}));
}

TEST_F(ColorBarBuilderTintoryTest, ASelectedColourIsAddedAtTheTickedTintsOnceOnly) {
  addHouse();
  // The substrate page enables the button first, so finding it disabled afterwards shows that the
  // cloud page really changed it.
  choose(Builder::kSubstrateRow);
  ASSERT_TRUE(addEnabled());
  choose(Builder::kTintoryRow);
  EXPECT_FALSE(addEnabled()) << "shown, the page sets the button by its own selections";
  signIn();
  browse({"Custom", "House"});
  EXPECT_FALSE(addEnabled()) << "no colour is selected yet";
  builder->TintoryColors()->setSelectedRowIndex(1);
  EXPECT_TRUE(addEnabled());
  builder->TintoryTInts()->item(10)->setSelected(true);  // 50 %
  // The tint is selected in code, so the list's signal is sent by hand to let its listeners count
  // the new selection before the press.
  emit builder->TintoryTInts()->SelectionCountChanged();
  press();
  const auto handed = takeHandedOver();
  ASSERT_EQ(handed.size(), 1);
  // One hand-over carries both patches: the solid, which was already ticked, and the 50 % tint
  // added above.
  EXPECT_EQ(titles(handed[0]), (QStringList{"Rust", "Rust 50%"}));
  ASSERT_TRUE(handed[0][0]->ProcessLab);
  EXPECT_DOUBLE_EQ(handed[0][0]->ProcessLab->L(), 40);
  EXPECT_EQ(handed[0][0]->ProcessLab->MeasurementMode, "M0");

  // The same selection again. The message names the first clash, the solid, and the whole addition
  // is refused, tint included.
  press();
  EXPECT_EQ(takeMessages(), QStringList{"Duplicate patch: The color bar already has a matching spot color patch. "
                                        "Rust 100%.\n\nPlease make sure all selected patches are unique."});
  EXPECT_TRUE(takeHandedOver().isEmpty());
}

TEST_F(ColorBarBuilderTintoryTest, AColourOfAnotherConditionIsRefused) {
  const QString library = service->addLibrary("custom", "House");
  // The last argument is the measurement mode, 1 instead of the default 2. The colour is still
  // listed and can be selected; the refusal comes at the press.
  service->addColour(library, service->addCollection(library, "M1"), serviceColour("Lake", "L", 50, 10, 10, 1));
  signIn();
  browse({"Custom", "House"});
  builder->TintoryColors()->setSelectedRowIndex(0);
  press();
  EXPECT_EQ(takeMessages(), QStringList{"Incompatible: Only lab values with matching Illuminant, Observer, and "
                                        "measurement condition can be added to a color bar."});
  EXPECT_TRUE(takeHandedOver().isEmpty());
}

TEST_F(ColorBarBuilderTintoryTest, AFailureSaysWhyAndLeavesNothingToAdd) {
  struct Case {
    const char* what;
    // Runs after a successful listing and just before the reload, so the empty lists afterwards
    // show that a failed reload clears what was there.
    std::function<void()> fault;
    QString message;
  };
  // Each message begins with ": " because its title is empty. The case that destroys the service
  // has to stay last, since the next round would ask it for its address and have it list again.
  const QList<Case> cases = {
      {"a wrong password",
       [this] { builder->TextTintoryPassword()->setText("wrong"); },
       ": Please verify your email address and password and try again"},
      {"no address set",
       [] {
         Tintory::ServiceSettings settings = Tintory::Settings();
         settings.baseURL.clear();
         Tintory::setSettings(settings);
       },
       ": There was a problem connecting to your Tintory account\n\nPlease try again later"},
      {"no service", [this] { service.reset(); },
       ": There was a problem connecting to your Tintory account\n\nPlease try again later"},
  };
  addHouse();
  for (const Case& failure : cases) {
    // Each round starts from a working state: this restores the address and `signIn` restores the
    // right password after the fault of the round before.
    pointAtService();
    signIn();
    browse({"Custom", "House"});
    builder->TintoryColors()->setSelectedRowIndex(0);
    ASSERT_TRUE(addEnabled()) << failure.what;
    failure.fault();
    builder->ButtonReloadTintoryLibrary()->Press();
    ASSERT_TRUE(settled());
    EXPECT_EQ(takeMessages(), QStringList{failure.message}) << failure.what;
    EXPECT_TRUE(catalogue().isEmpty()) << failure.what;
    EXPECT_TRUE(listed().isEmpty()) << failure.what;
    EXPECT_FALSE(addEnabled()) << failure.what;
    // Pressing in spite of the disabled button must hand over nothing either.
    press();
    EXPECT_TRUE(takeHandedOver().isEmpty()) << failure.what;
  }
}

TEST_F(ColorBarBuilderTintoryTest, NumbersThatAreNoLabValueNeverBecomeARowNorAPatch) {
  const QString library = service->addLibrary("custom", "House");
  const QString set = service->addCollection(library, "Mixed");
  // Three numbers outside any usable range: a huge L, an a of -600 and an L below zero. "Fine" has
  // a negative b, so a negative number alone is no ground for refusal.
  service->addColour(library, set, serviceColour("Huge", "H", 1e300, 0, 0));
  service->addColour(library, set, serviceColour("Far", "F", 50, -600, 0));
  service->addColour(library, set, serviceColour("Below", "B", -30, 0, 0));
  service->addColour(library, set, serviceColour("Fine", "OK", 62, 12, -8));
  QJsonObject notANumber = serviceColour("Not a number", "N", 0, 0, 0);
  // JSON has no number for NaN, so it arrives as text; the value is replaced whole after the
  // colour was built with zeros.
  notANumber["labValue"] = QJsonObject{{"channel1", "NaN"}, {"channel2", 0}, {"channel3", 0}};
  service->addColour(library, set, notANumber);
  signIn();
  browse({"Custom", "House"});
  EXPECT_EQ(listed(), QStringList{"Fine - OK"});
  // Row 0 is "Fine", fourth from the service: the index counts the rows shown, not the colours
  // received.
  builder->TintoryColors()->setSelectedRowIndex(0);
  press();
  const auto handed = takeHandedOver();
  ASSERT_EQ(handed.size(), 1);
  EXPECT_EQ(titles(handed[0]), QStringList{"Fine - OK"});
}

TEST_F(ColorBarBuilderTintoryTest, ClearingTheCacheEmptiesBothListsAndAsksTheServiceNothing) {
  addHouse();
  signIn();
  browse({"Custom", "House"});
  builder->TintoryColors()->setSelectedRowIndex(0);
  // Counted after browsing, so every request needed to fill the lists is already in the number.
  const int requests = service->requests().size();
  builder->buttonClearTintoryCache()->Press();
  EXPECT_TRUE(catalogue().isEmpty());
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_FALSE(addEnabled());
  EXPECT_FALSE(builder->currentTintoryLibrary);
  EXPECT_FALSE(builder->CurrentCollection);
  // Waits for any job the clearing might have started, since a late request would otherwise escape
  // the count.
  ASSERT_TRUE(settled());
  EXPECT_EQ(service->requests().size(), requests);

  builder->ButtonReloadTintoryLibrary()->Press();
  ASSERT_TRUE(settled());
  // The fields still hold the login, so one press lists again, this time from the service. Without
  // a shared library there is no "Shared" heading.
  EXPECT_EQ(catalogue(), (QStringList{"Custom"}));
  EXPECT_GT(service->requests().size(), requests);
}

TEST_F(ColorBarBuilderTintoryTest, StoredLoginsFillTheFieldsAndAnOlderPreferencesPasswordMoves) {
  struct Case {
    const char* what;
    QString email;
    QString storedPassword;  // in the credential store
    QString olderPassword;   // in the preferences, as older versions kept it
    bool listingEnabled;
  };
  // No case fills both places, so none settles which password would win. With nothing stored at
  // all the button keeps its enabled state, whereas an e-mail without a usable password disables
  // it.
  const QList<Case> cases = {
      {"both stored", kEmail, kPassword, {}, true},
      {"the password from older preferences", kEmail, {}, "old-pw", true},
      {"only the e-mail", kEmail, {}, {}, false},
      {"a password of spaces", kEmail, "   ", {}, false},
      {"neither: the layout's state", {}, {}, {}, true},
  };
  for (const Case& stored : cases) {
    // Both stores are emptied first, because opening a builder may have moved a password from one
    // to the other in the round before.
    preferences->clear();
    credentials->remove("tkpwd");
    if (!stored.email.isEmpty()) preferences->StringValue("tkemail", stored.email);
    if (!stored.storedPassword.isEmpty()) credentials->write("tkpwd", stored.storedPassword);
    if (!stored.olderPassword.isEmpty()) preferences->StringValue("tkpwd", stored.olderPassword);
    // A new builder is opened for each case, since the stored login is read into the fields at
    // opening.
    Builder opened(colorBars, cloudCatalogue);
    opened.resize(Builder::kDesignSize);
    opened.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&opened));
    EXPECT_EQ(opened.TextTintoryEmail()->getText(), stored.email) << stored.what;
    const QString password = stored.storedPassword.isEmpty() ? stored.olderPassword : stored.storedPassword;
    EXPECT_EQ(opened.TextTintoryPassword()->getText(), password) << stored.what;
    EXPECT_EQ(opened.TextTintoryPassword()->theText->echoMode(), QLineEdit::Password);
    // A password of spaces is shown as stored but counts as none here, so the listing stays
    // disabled.
    EXPECT_EQ(opened.ButtonReloadTintoryLibrary()->isEnabled(), stored.listingEnabled) << stored.what;
    EXPECT_FALSE(preferences->contains("tkpwd")) << stored.what;
    // Whichever place it came from, the password ends up in the credential store and, by the check
    // above, nowhere in the preferences.
    if (!password.isEmpty()) EXPECT_EQ(credentials->read("tkpwd"), password) << stored.what;
  }
}

}  // namespace
