// The colour-library server page against the stand-in server on a loopback port: the login and
// where it is remembered, the server's libraries and colours, a colour's reference becoming one
// spot patch per tint, replies that arrive late, and every way the server can fail or lie.
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>

#include "BuilderHostFixture.h"
#include "LibraryServerStandIn.h"
#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "library_store/SpotColorLibrary.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/CredentialStore.h"
#include "platform/T7NPrivacy.h"
#include "library_server/ServerBookmark.h"

namespace {

using Fault = LibraryServerStandIn::Fault;

// One name serves as the key in both the preferences and the credential store, so a test can tell
// which of the two holds the password.
const QString kPasswordEntry = "vexoprintserver_cb_password";
// Messages are compared character for character, so the leading blank counts.
const QString kLoginRequired = " Login required.: Please enter a valid server address, user name, and password.";
const QString kNotAccessible = "Server not accessible: The server is not available. Please verify the address.";
const QString kNoReference = "Cannot access reference: There was a problem accessing the requested color";

// The builder on its server page, with a credential store in memory and a stand-in server that
// holds the library "Spot" (three Lab colours and a spectral grey) and the library "Brand".
class ColorBarBuilderServerTest : public BuilderHostTest {
protected:
  void SetUp() override {
    credentials = std::make_shared<InMemoryCredentialStore>();
    // The store goes in before the base fixture's set-up, so credentials read or written during
    // that set-up already reach the store in memory.
    Credentials::setStore(credentials);
    BuilderHostTest::SetUp();
    // A fatal assertion in the base's SetUp() leaves only that function, so the rest has to be
    // skipped here by hand.
    if (HasFatalFailure()) return;
    SpotColorLibrary::reset();
    SpotColorLibrary::Init();
    // The settings are static, and the two tests of server failures cut the timeout to 300 ms
    // without putting it back. Starting from the defaults here keeps the order of the tests from
    // mattering.
    T7NServerSocket::setSettings({});
    server = std::make_unique<LibraryServerStandIn>(path("server"));
    server->addAccount("ann", "pw-ann", false);
    ASSERT_TRUE(server->start());
    auto grey = std::make_shared<cmSpectral>(QList<double>(36, 0.5), "M0");
    grey->name = "Grey";
    ASSERT_TRUE(server->shelf().create("Spot"));
    // Tests rely on these names and their order: two names contain "red" for the search, the
    // listing is expected in this sequence, and the 68.4 of "Warm Red" is looked for again in the
    // finished patch.
    ASSERT_EQ(server->shelf().addColours("Spot", {lab("Warm Red", 52.1, 68.4, 52.0), lab("Reflex Blue", 24.6, 18.9, -61.2),
                                                  lab("Process Red", 48, 70, 40), grey}),
              0);
    ASSERT_TRUE(server->shelf().create("Brand"));
    ASSERT_EQ(server->shelf().addColours("Brand", {lab("Brand Teal", 55, -37.5, -11.2)}), 0);
    choose(Builder::kServerRow);
  }
  void TearDown() override {
    server.reset();
    BuilderHostTest::TearDown();
  }

  // D50 and 2 are the light the bar asks for unless a test changes its tolerances, so colours made
  // here pass the check of light that comes before adding.
  static std::shared_ptr<CMColor> lab(const QString& name, double L, double a, double b) {
    auto colour = std::make_shared<CMLab>(L, a, b, "D50", "2");
    colour->name = name;
    return colour;
  }

  T7NServerSocket* socket() const { return builder->LiveSocket(); }
  // Waits until the client is idle and stays so once the replies' own follow-ups have run.
  void settle() {
    // One wait for an idle client is not enough, because handling a reply can start the next
    // request. If "Brand" is chosen while "Spot" is loading, the first round ends with the reply
    // for "Spot", the short wait lets the follow-up start, and the next round waits for "Brand".
    for (int round = 0; round < 4; ++round) {
      // On a timeout the assertion leaves settle() alone. The calling test is marked as failed but
      // runs on.
      ASSERT_TRUE(QTest::qWaitFor([this] { return !socket()->busy; }, 10000));
      QTest::qWait(5);
    }
  }
  void typeLogin(const QString& address, const QString& user, const QString& password) {
    builder->SelectedServerAddress()->setText(address);
    builder->serverUserName()->setText(user);
    builder->ServerPassword()->setText(password);
  }
  void listLibraries() {
    typeLogin(server->address(), "ann", "pw-ann");
    builder->ReloadServerLibraryButton()->Press();
    settle();
  }
  QStringList libraries() const {
    QStringList names;
    for (int row = 0; row < builder->serverLibraryList()->count(); ++row)
      names << builder->serverLibraryList()->item(row)->text();
    return names;
  }
  // Chooses the library as a click would, without waiting for its colours.
  void pickLibrary(const QString& name) {
    // The count is asserted before first() is used, since an empty result has no first item. The
    // assertion leaves this helper, not the test that called it.
    const auto found = builder->serverLibraryList()->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    builder->serverLibraryList()->setCurrentItem(found.first());
  }
  void openLibrary(const QString& name) {
    pickLibrary(name);
    settle();
  }
  QStringList colours() const {
    QStringList names;
    for (const auto& colour : builder->ServerColorLIst()->GetAllColors()) names << colour->name;
    return names;
  }
  // Searches the rows shown at the moment, so a colour hidden by the search text counts as absent.
  // A missing name fails the test without stopping it, and the earlier selection stays.
  void pickColour(const QString& name) {
    LibraryColors* list = builder->ServerColorLIst();
    for (int row = 0; row < list->RowCount(); ++row)
      if (list->getSelectedColor(row)->name == name) return list->setSelectedRowIndex(row);
    ADD_FAILURE() << "no colour " << name.toStdString();
  }
  // Clicks the tint rows so that exactly these tints are ticked.
  void tickTints(const QList<int>& tints) {
    CheckBoxListMultiple* list = builder->ServerSelectedSpotTints();
    for (int row = 0; row < list->count(); ++row) {
      // A click toggles a row, so rows already in the wanted state are passed over. With 50 and
      // 100 ticked, tickTints({100}) clicks the 50 row and nothing else. A tint that has no row is
      // ignored without a failure.
      if (list->item(row)->isSelected() == tints.contains(list->RowTagAt(row).toInt())) continue;
      // A row scrolled out of view has its rectangle outside the viewport, where the click would
      // miss it.
      list->scrollToItem(list->item(row));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
  }
  QStringList actions() const {
    QStringList asked;
    for (const auto& request : server->requests()) asked << request.action;
    return asked;
  }
  QString enciphered(const QJsonObject& json, const QString& key) const {
    return T7NPrivacy::Encrypt(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)), key);
  }
  // The server answers the next reference request with this colour record.
  void answerReferenceWith(const QJsonObject& record) {
    const QJsonObject reply{{"result", "success"}, {"data", enciphered(record, server->keys().libraryData)}};
    Fault fault = Fault::reply(200, QJsonDocument(reply).toJson());
    // The made-up reply is used up by one request, and a later reference comes from the shelf
    // again without clearFaults().
    fault.times = 1;
    server->setFault("get_color", fault);
  }
  // Lists "Spot", chooses the colour, ticks the tints and presses add; waits for the reference.
  void addColour(const QString& name, const QList<int>& tints) {
    // Listing and opening happen only when nothing is shown yet. A test may therefore prepare its
    // own list first, and if it has also cleared the requests, whatever is recorded afterwards
    // comes from the press itself.
    if (libraries().isEmpty()) listLibraries();
    if (colours().isEmpty()) openLibrary("Spot");
    pickColour(name);
    tickTints(tints);
    press();
    settle();
  }

  // Shared with Credentials, so a test can read here what the builder has stored there.
  std::shared_ptr<InMemoryCredentialStore> credentials;
  std::unique_ptr<LibraryServerStandIn> server;
};

// --- The login ---------------------------------------------------------------------------------

TEST_F(ColorBarBuilderServerTest, TheLoginOpensAsRememberedAndAnOlderPasswordMovesToTheCredentialStore) {
  // StringValue() with a second argument stores the value; with the key alone it reads it.
  preferences->StringValue("colorbarserver", "print-server:9000");
  preferences->StringValue("vexoprintserver_cb_user", "ann");
  preferences->StringValue(kPasswordEntry, "from-before");
  // The fixture's own builder was opened before these entries existed, so a second one is needed
  // to see what opening makes of them.
  Builder opened(colorBars, cloudCatalogue);
  opened.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&opened));
  EXPECT_EQ(opened.SelectedServerAddress()->getText(), "print-server:9000");
  EXPECT_EQ(opened.serverUserName()->getText(), "ann");
  EXPECT_EQ(opened.ServerPassword()->getText(), "from-before");
  EXPECT_EQ(opened.ServerPassword()->theText->echoMode(), QLineEdit::Password);
  EXPECT_EQ(credentials->read(kPasswordEntry), "from-before");
  EXPECT_FALSE(preferences->contains(kPasswordEntry));
  EXPECT_TRUE(server->requests().isEmpty()) << "nothing is asked at opening";
}

TEST_F(ColorBarBuilderServerTest, ListingRemembersTheTrimmedLoginAndShowsTheLibrariesInTheServersOrder) {
  typeLogin("  " + server->address() + " ", " ann ", " pw-ann ");
  builder->ReloadServerLibraryButton()->Press();
  settle();
  // "Spot" was created first. A list sorted by name would put "Brand" at the top.
  EXPECT_EQ(libraries(), (QStringList{"Spot", "Brand"}));
  EXPECT_EQ(builder->serverLibraryList()->item(1)->toolTip(), "Brand");
  EXPECT_EQ(preferences->StringValue("colorbarserver"), server->address());
  EXPECT_EQ(preferences->StringValue("vexoprintserver_cb_user"), "ann");
  // The password must be absent here as well as present in the credential store, or it would be
  // kept in two places.
  EXPECT_FALSE(preferences->contains(kPasswordEntry));
  EXPECT_EQ(credentials->read(kPasswordEntry), "pw-ann");
  const auto request = server->requests().last();
  EXPECT_EQ(request.action, "library_list");
  EXPECT_EQ(request.headers.value("user"), "ann");
  EXPECT_EQ(request.headers.value("pass"), "pw-ann");
  EXPECT_FALSE(request.headers.contains("token"));
  EXPECT_TRUE(takeMessages().isEmpty());

  // Any change of the login empties the libraries, and the colours of the chosen one with them.
  openLibrary("Spot");
  ASSERT_FALSE(colours().isEmpty());
  builder->serverUserName()->setText("ann2");
  EXPECT_TRUE(libraries().isEmpty());
  EXPECT_TRUE(colours().isEmpty());
  // Checked apart from the shown rows, because an empty view alone could also come from a search
  // without a match.
  EXPECT_TRUE(builder->ServerListedColors.isEmpty());
}

TEST_F(ColorBarBuilderServerTest, AnIncompleteLoginIsAskedForAndNeitherRememberedNorSent) {
  struct Case {
    const char* address;
    const char* user;
    const char* password;
  };
  // An address or user of blanks alone counts as missing, just like an empty one. Each case lacks
  // one field, so any single gap is enough to stop the listing.
  const Case cases[] = {{"", "ann", "pw"}, {"   ", "ann", "pw"}, {"host", " ", "pw"}, {"host", "ann", ""}};
  for (const Case& c : cases) {
    typeLogin(c.address, c.user, c.password);
    builder->ReloadServerLibraryButton()->Press();
    EXPECT_EQ(takeMessages(), QStringList{kLoginRequired}) << c.address << '|' << c.user << '|' << c.password;
  }
  EXPECT_FALSE(preferences->contains("colorbarserver"));
  EXPECT_FALSE(preferences->contains("vexoprintserver_cb_user"));
  EXPECT_FALSE(credentials->read(kPasswordEntry));
  // Looked at without settle(), so a request still under way would show up here.
  EXPECT_FALSE(socket()->busy);
  EXPECT_TRUE(server->requests().isEmpty());
}

// Return is taken when address and user are filled, whatever the password holds. An empty password
// therefore gets as far as the listing and brings its message, while a missing address or user
// brings nothing at all.
TEST_F(ColorBarBuilderServerTest, ReturnInThePasswordFieldListsOnceAddressAndUserAreTyped) {
  struct Case {
    QString address;
    QString user;
    QString password;
    QStringList messages;
    int requests;
  };
  // The complete login comes last, so the libraries checked after the loop are the ones it listed.
  const QList<Case> cases = {
      {"", "ann", "pw-ann", {}, 0},                     // not taken: nothing happens
      {server->address(), "", "pw-ann", {}, 0},         // not taken
      {server->address(), "ann", "", {kLoginRequired}, 0},  // taken, and the listing asks
      {server->address(), "ann", "pw-ann", {}, 1},
  };
  for (const Case& c : cases) {
    typeLogin(c.address, c.user, c.password);
    // Cleared for each case so that the count below belongs to this one key press.
    server->clearRequests();
    QTest::keyClick(builder->ServerPassword()->theText, Qt::Key_Return);
    settle();
    EXPECT_EQ(takeMessages(), c.messages) << c.address.toStdString() << '|' << c.user.toStdString();
    EXPECT_EQ(server->requests().size(), c.requests);
  }
  EXPECT_EQ(libraries(), (QStringList{"Spot", "Brand"}));
  EXPECT_EQ(builder->ServerPassword()->getText(), "pw-ann") << "Return is never typed";
}

TEST_F(ColorBarBuilderServerTest, ABookmarkFillsTheLoginAndListsOnlyWhenItIsComplete) {
  // A password of one blank counts as missing. It is still copied into the field as it stands, but
  // there is no listing and, unlike a press of the list button, no message asking for the login.
  const auto withoutPassword = std::make_shared<ServerBookmark>("Press room", server->address(), "ann", " ");
  emit builder->Servers()->ServerSelected(withoutPassword);
  EXPECT_EQ(builder->SelectedServerAddress()->getText(), server->address());
  EXPECT_EQ(builder->serverUserName()->getText(), "ann");
  EXPECT_EQ(builder->ServerPassword()->getText(), " ");
  EXPECT_TRUE(server->requests().isEmpty());
  EXPECT_TRUE(takeMessages().isEmpty());

  // A selection of nothing leaves the login as it was.
  emit builder->Servers()->ServerSelected(nullptr);
  EXPECT_EQ(builder->serverUserName()->getText(), "ann");
  // The bookmark's name may be empty; address, user and password are what make it complete.
  emit builder->Servers()->ServerSelected(std::make_shared<ServerBookmark>("", server->address(), "ann", "pw-ann"));
  settle();
  EXPECT_EQ(libraries(), (QStringList{"Spot", "Brand"}));
}

// --- Libraries and colours ---------------------------------------------------------------------

TEST_F(ColorBarBuilderServerTest, AChosenLibraryListsItsColoursUnderTheBarsLightAndTheSearchNarrowsThem) {
  listLibraries();
  EXPECT_FALSE(builder->WantsMeasurement());
  EXPECT_FALSE(builder->addToColorBarButton()->isEnabled());
  openLibrary("Spot");
  const auto request = server->requests().last();
  EXPECT_EQ(request.action, "library_colors");
  EXPECT_EQ(server->decoded(request, "library"), "Spot");
  EXPECT_EQ(request.headers.value("ill"), "D50");
  EXPECT_EQ(request.headers.value("obs"), "2");
  EXPECT_EQ(colours(), (QStringList{"Warm Red", "Reflex Blue", "Process Red", "Grey"}));
  // The first colour is chosen without a click. Together with the tints ticked from the start,
  // that is why the add button is already enabled below.
  EXPECT_EQ(builder->ServerColorLIst()->SelectedRowIndex(), 0);
  EXPECT_EQ(builder->ServerListedColors.size(), 4);
  EXPECT_TRUE(builder->WantsMeasurement());
  EXPECT_TRUE(builder->addToColorBarButton()->isEnabled());

  // The search ignores case and outer blanks and matches anywhere in the name: "  RED " finds
  // "Warm Red" and "Process Red" but not "Reflex Blue".
  builder->serverSearchcolor()->setText("  RED ");
  EXPECT_EQ(colours(), (QStringList{"Warm Red", "Process Red"}));
  builder->serverSearchcolor()->setText("nothing like it");
  EXPECT_TRUE(colours().isEmpty());
  EXPECT_FALSE(builder->addToColorBarButton()->isEnabled());
  builder->serverSearchcolor()->clear();
  EXPECT_EQ(colours().size(), 4);
  // The button needs a chosen colour and a ticked tint. The colours are all back by now, so the
  // missing tint alone disables it.
  tickTints({});
  EXPECT_FALSE(builder->addToColorBarButton()->isEnabled());
  tickTints({50});
  EXPECT_TRUE(builder->addToColorBarButton()->isEnabled());
}

// The client is busy with the first library's colours while the user goes on choosing: that
// list is dropped, and only the last choice is asked for when the client is free again.
TEST_F(ColorBarBuilderServerTest, ALibraryChosenWhileTheClientIsBusyIsAskedForOnceItIsFree) {
  listLibraries();
  server->clearRequests();
  pickLibrary("Spot");
  // Makes sure the choices below really fall into the busy time. No events are processed between
  // these lines, so the reply cannot slip in.
  ASSERT_TRUE(socket()->busy);
  pickLibrary("Brand");
  pickLibrary("Spot");
  pickLibrary("Brand");
  settle();
  // Four choices make two requests: "Spot" at once and the final "Brand" after it. The "Brand" and
  // "Spot" chosen in between are not sent.
  EXPECT_EQ(actions(), (QStringList{"library_colors", "library_colors"}));
  EXPECT_EQ(server->decoded(server->requests().last(), "library"), "Brand");
  EXPECT_EQ(colours(), QStringList{"Brand Teal"});
}

TEST_F(ColorBarBuilderServerTest, ALateColourListLeavesTheAddButtonOfAnotherPageAlone) {
  listLibraries();
  // With no tint ticked, the server page would disable its add button when the list arrives. That
  // makes a wrong update of the other page visible.
  tickTints({});
  pickLibrary("Spot");
  // The page changes while the list is still on its way, so its arrival is handled with the
  // substrate page in front.
  choose(Builder::kSubstrateRow);
  ASSERT_TRUE(builder->addToColorBarButton()->isEnabled());
  settle();
  EXPECT_EQ(colours().size(), 4);
  EXPECT_TRUE(builder->addToColorBarButton()->isEnabled());
  choose(Builder::kServerRow);
  EXPECT_FALSE(builder->addToColorBarButton()->isEnabled()) << "no tint ticked";
}

// --- Adding a colour ---------------------------------------------------------------------------

TEST_F(ColorBarBuilderServerTest, TheReferenceBecomesOneSpotPatchPerTintAndIsNotAddedTwice) {
  addColour("Warm Red", {50, 100});
  EXPECT_EQ(server->requests().last().action, "get_color");
  EXPECT_EQ(server->decoded(server->requests().last(), "reference"), "Warm Red");
  EXPECT_TRUE(takeMessages().isEmpty());
  auto handed = takeHandedOver();
  ASSERT_EQ(handed.size(), 1);
  // The patches follow the rows of the tint list, not the order the test names them in, and the
  // full tone carries no percentage in its title.
  EXPECT_EQ(titles(handed[0]), (QStringList{"Warm Red", "Warm Red 50%"}));
  const auto solid = handed[0][0];
  EXPECT_EQ(solid->PatchType, ColorBarPatchDefinition::PatchTypes::Spot);
  ASSERT_TRUE(solid->ProcessLab);
  EXPECT_DOUBLE_EQ(solid->ProcessLab->a(), 68.4);
  EXPECT_EQ(handed[0][1]->TintValue, 50);

  struct Again {
    QList<int> tints;
    QString message;
  };
  // One matching tint refuses the whole press. Of {50, 25} only 50 is on the bar already, yet 25
  // is not added either. The message gives the percentage even for 100, where the patch title has
  // none.
  const QList<Again> again = {
      {{100}, "Duplicate patch: The color bar already has a matching spot color patch. Warm Red 100%.\n\n"
              "Please make sure all selected patches are unique."},
      {{50, 25}, "Duplicate patch: The color bar already has a matching spot color patch. Warm Red 50%.\n\n"
                 "Please make sure all selected patches are unique."},
  };
  for (const Again& press : again) {
    addColour("Warm Red", press.tints);
    EXPECT_EQ(takeMessages(), QStringList{press.message});
    EXPECT_TRUE(takeHandedOver().isEmpty());
  }
  // Succeeds only because the refused {50, 25} left no 25% patch behind.
  addColour("Warm Red", {25});
  ASSERT_EQ(takeHandedOver().size(), 1);
}

// Only the listed colour is tested for the bar's light, before its reference is asked for: the
// reference as it arrives is added, whatever light the server gives it.
TEST_F(ColorBarBuilderServerTest, AColourOfOtherLightIsRefusedBeforeItsReferenceIsAskedAndOnlyThen) {
  auto d65 = std::make_shared<CMLab>(50, 10, 10, "D65", "2");
  d65->name = "Daylight";
  ASSERT_EQ(server->shelf().addColours("Spot", {d65}), 0);
  listLibraries();
  openLibrary("Spot");
  // The library is already open, so addColour() lists nothing itself and any request recorded from
  // here on would be the reference.
  server->clearRequests();
  addColour("Daylight", {100});
  EXPECT_EQ(takeMessages(), QStringList{"Incompatible: Only lab values with matching Illuminant, Observer, and "
                                        "measurement condition can be added to a color bar."});
  EXPECT_TRUE(server->requests().isEmpty());
  EXPECT_TRUE(takeHandedOver().isEmpty());

  auto arriving = std::make_shared<CMLab>(52.1, 68.4, 52.0, "D65", "10");
  // The name has to match the chosen colour, or the reply would be dropped for that reason and say
  // nothing about its light.
  arriving->name = "Warm Red";
  answerReferenceWith(arriving->toJson());
  addColour("Warm Red", {100});
  EXPECT_TRUE(takeMessages().isEmpty());
  EXPECT_EQ(takeHandedOver().size(), 1);
}

TEST_F(ColorBarBuilderServerTest, ASpectralReferenceTakesTheBarsIlluminantAndObserver) {
  // Changed before the first listing, so the request for the colours carries the new light as well
  // as the finished patch.
  bar->getTolerances()->defaultIll = "D65";
  bar->getTolerances()->DefaultObs = "10";
  addColour("Grey", {100});
  // addColour() starts from nothing here, so request 0 lists the libraries, 1 lists the colours
  // and 2 asks for the reference.
  EXPECT_EQ(server->requests()[1].headers.value("ill"), "D65");
  EXPECT_TRUE(takeMessages().isEmpty());
  const auto handed = takeHandedOver();
  ASSERT_EQ(handed.size(), 1);
  ASSERT_EQ(handed[0].size(), 1);
  // The cast gives null for any other kind of colour, so this also shows that the patch keeps the
  // spectrum and not a Lab value worked out from it.
  const auto spectral = std::dynamic_pointer_cast<cmSpectral>(handed[0][0]->ReferenceValue());
  ASSERT_TRUE(spectral);
  EXPECT_EQ(spectral->DefaultIll, "D65");
  EXPECT_EQ(spectral->DefaultObs, "10");
}

TEST_F(ColorBarBuilderServerTest, AReplyForAColourNoLongerChosenOrWithoutTintsAddsNothing) {
  listLibraries();
  openLibrary("Spot");
  // Two presses in quick succession: the second finds the client busy and sends nothing, and
  // the first one's reference no longer matches the chosen colour.
  server->clearRequests();
  pickColour("Warm Red");
  press();
  pickColour("Reflex Blue");
  press();
  settle();
  // The reply for "Warm Red" finds "Reflex Blue" chosen and is dropped without a message, and the
  // second press is not made up for later.
  EXPECT_EQ(actions(), QStringList{"get_color"});
  EXPECT_TRUE(takeMessages().isEmpty());
  EXPECT_TRUE(takeHandedOver().isEmpty());

  // The tints untouched after the press, the reference arrives to none.
  press();
  // The tints are read when the reference arrives, not when the button is pressed, so clearing
  // them in between leaves the reply nothing to make patches from.
  tickTints({});
  settle();
  EXPECT_EQ(takeMessages(), QStringList{"No selection: Please select at least one tint."});
  EXPECT_TRUE(takeHandedOver().isEmpty());

  // A reference whose name differs only in case and blanks is the chosen colour's.
  answerReferenceWith(std::static_pointer_cast<CMLab>(lab("  reflex BLUE ", 24.6, 18.9, -61.2))->toJson());
  // The step before left every tint clear, so one has to be ticked again.
  tickTints({100});
  press();
  settle();
  EXPECT_EQ(takeHandedOver().size(), 1);
}

// --- The server's failures ---------------------------------------------------------------------

TEST_F(ColorBarBuilderServerTest, EveryFailureOfAListingIsToldAndLeavesNothing) {
  // Listening for a moment yields a free port, and closing it leaves an address where nothing
  // answers. The port is read first because a closed server no longer reports it.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QString nobody = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
  closed.close();
  struct Case {
    const char* what;
    // Without a fault the case uses the address where nobody listens.
    std::optional<Fault> fault;
    QString message;
  };
  // "prohibited" and "empty" bring no message, which the empty text stands for, but they clear the
  // lists like the other failures.
  const QList<Case> cases = {
      {"unreachable", std::nullopt, kNotAccessible},
      {"stalled", Fault::stall(), kNotAccessible},
      {"500", Fault::reply(500, "<html>Internal Server Error</html>"), kNotAccessible},
      {"not JSON", Fault::reply(200, "libraries: Spot"), kNotAccessible},
      {"invalid user", Fault::result("invalid_user"), ": Login failed"},
      {"no permission", Fault::result("no_permission"), "Access denied: You do not have access to this server"},
      {"denied", Fault::result("denied"), "Access denied: You do not have access to this server"},
      {"prohibited", Fault::result("prohibited"), ""},
      {"empty", Fault::result("empty"), ""},
  };
  // A stalled reply has to time out well inside the ten seconds settle() waits, or settle() itself
  // would fail.
  T7NServerSocket::setSettings({.timeoutMs = 300});
  for (const Case& c : cases) {
    // Every round first lists and opens a library without a fault, so there is something for the
    // failing listing to clear. This also types the working address again after the unreachable
    // case.
    server->clearFaults();
    listLibraries();
    openLibrary("Spot");
    ASSERT_FALSE(colours().isEmpty()) << c.what;
    if (c.fault) server->setFault("library_list", *c.fault);
    typeLogin(c.fault ? server->address() : nobody, "ann", "pw-ann");
    builder->ReloadServerLibraryButton()->Press();
    settle();
    EXPECT_EQ(takeMessages().join('\n'), c.message) << c.what;
    EXPECT_TRUE(libraries().isEmpty()) << c.what;
    EXPECT_TRUE(colours().isEmpty()) << c.what;
  }
  server->clearFaults();
  typeLogin(server->address(), "ann", "wrong");
  builder->ReloadServerLibraryButton()->Press();
  settle();
  EXPECT_EQ(takeMessages(), QStringList{": Login failed"});
  EXPECT_TRUE(takeHandedOver().isEmpty());
}

TEST_F(ColorBarBuilderServerTest, EveryFailureOfAReferenceIsToldAndAddsNothing) {
  struct Case {
    const char* what;
    Fault fault;
    QString message;
  };
  // "empty" brings a message here, though it is silent for a listing. In the last case the record
  // is a proper colour and only its key is wrong, so the refusal comes from the deciphering.
  const QList<Case> cases = {
      {"stalled", Fault::stall(), kNotAccessible},
      {"cut off", Fault::dropMidway(R"({"result":"success","data":"t7n"})"), kNotAccessible},
      {"500", Fault::reply(500, "Internal Server Error"), kNotAccessible},
      {"not JSON", Fault::reply(200, "Warm Red"), kNotAccessible},
      {"invalid user", Fault::result("invalid_user"), ": Login failed"},
      {"denied", Fault::result("denied"), "Access denied: You do not have access to this server"},
      {"empty", Fault::result("empty"), kNoReference},
      {"no data", Fault::reply(200, R"({"result":"success","data":""})"), kNoReference},
      {"wrong key", Fault::reply(200, R"({"result":"success","data":")" +
                                          T7NPrivacy::Encrypt(R"({"type":"lab","l":50,"name":"Warm Red"})", "other key")
                                              .toUtf8() + R"("})"),
       kNoReference},
  };
  T7NServerSocket::setSettings({.timeoutMs = 300});
  listLibraries();
  openLibrary("Spot");
  for (const Case& c : cases) {
    server->setFault("get_color", c.fault);
    addColour("Warm Red", {100});
    EXPECT_EQ(takeMessages(), QStringList{c.message}) << c.what;
    // Unlike a failed listing, a failed reference leaves the listed colours in place, so the next
    // case can press again without listing anew.
    EXPECT_EQ(colours().size(), 4) << c.what;
  }
  EXPECT_TRUE(takeHandedOver().isEmpty());
}

TEST_F(ColorBarBuilderServerTest, ValuesThatAreNoColourNeverBecomeAPatch) {
  // The bad entries are dropped one by one, and the good one in the same list is still shown.
  const QJsonArray listed = {QJsonObject{{"l", 50}, {"a", 10}, {"b", 10}, {"name", "Fine"}},
                             QJsonObject{{"l", 1e300}, {"a", 0}, {"b", 0}, {"name", "Huge"}},
                             QJsonObject{{"l", 50}, {"a", -4e9}, {"b", 0}, {"name", "Far"}}};
  const QJsonObject list{{"result", "success"}, {"list", enciphered({{"colors", listed}}, server->keys().colorList)}};
  server->setFault("library_colors", Fault::reply(200, QJsonDocument(list).toJson()));
  listLibraries();
  openLibrary("Spot");
  EXPECT_EQ(colours(), QStringList{"Fine"});

  // JSON has no number for NaN, so it comes as text. Each record has one bad coordinate, and the
  // other two are ordinary.
  const QList<QJsonObject> references = {
      QJsonObject{{"type", "lab"}, {"name", "Fine"}, {"l", 1e300}, {"a", 0}, {"b", 0}},
      QJsonObject{{"type", "lab"}, {"name", "Fine"}, {"l", 50}, {"a", 0}, {"b", "NaN"}},
      QJsonObject{{"type", "lab"}, {"name", "Fine"}, {"l", 50}, {"a", 1e6}, {"b", 0}},
  };
  for (const QJsonObject& reference : references) {
    answerReferenceWith(reference);
    // Two tints are ticked but one message is expected: the reference is refused as a whole,
    // before any patch is made from it.
    addColour("Fine", {100, 50});
    EXPECT_EQ(takeMessages(), QStringList{kNoReference}) << QJsonDocument(reference).toJson().toStdString();
  }
  EXPECT_TRUE(takeHandedOver().isEmpty());
}

TEST_F(ColorBarBuilderServerTest, ASpectrumBeyondAnyReflectanceNeverBecomesAPatch) {
  QList<double> reflectances(36, 0.5);
  // A single value out of 36 is enough to refuse the spectrum.
  reflectances[20] = 1e300;
  auto spectrum = std::make_shared<cmSpectral>(reflectances, "M0");
  spectrum->name = "Grey";
  // The fault is tied to "get_color", so the two listing requests addColour() sends first do not
  // use it up.
  answerReferenceWith(spectrum->toJson());
  addColour("Grey", {100});
  EXPECT_EQ(takeMessages(), QStringList{kNoReference});
  EXPECT_TRUE(takeHandedOver().isEmpty());
}

}  // namespace
