// The lookup's server source against the stand-in colour-library server on a loopback port: the
// login and its messages, the server's libraries and the colours of the chosen one nearest the
// reading, a change of library while colours are on their way, a pressed colour compared, and a
// server that stalls, hangs up or answers with something that is no JSON.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "LibraryLookupFixture.h"
#include "LibraryServerStandIn.h"
#include "colour/T7NCMToleranceSet.h"
#include "controls/ListBox.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/T7NPrivacy.h"
#include "library_server/ServerBookmark.h"
#include "library_server/popupServerList.h"
#include "library_server/T7NServerSocket.h"

namespace {

using Fault = LibraryServerStandIn::Fault;

// The recorder joins title and text with a colon, so these constants are whole messages as the
// tests compare them.
const QString kNotAccessible = "Server not accessible: The server is not available. Please verify the address.";
const QString kAccessDenied = "Access denied: You do not have access to this server";

// The lookup on its server page; the stand-in holds "Spot" (three Lab colours) and "Brand".
class LibraryLookupServerTest : public LibraryLookupTest {
protected:
  void SetUp() override {
    LibraryLookupTest::SetUp();
    // A failed ASSERT in the base leaves only the base's SetUp; without this check the lines below
    // would use preferences that may not exist.
    if (HasFatalFailure()) return;
    // The socket's settings are static and outlive a test, so the short timeout set in one test
    // would otherwise reach the next.
    T7NServerSocket::setSettings({});
    server = std::make_unique<LibraryServerStandIn>(QDir(Folders::applicationData()).filePath("server"));
    server->addAccount("ann", "pw-ann", false);
    ASSERT_TRUE(server->start());
    ASSERT_TRUE(server->shelf().create("Spot"));
    ASSERT_EQ(server->shelf().addColours("Spot", {named("Dark", 30, 0, 0), named("Mid", 55, 0, 0),
                                                  named("Light", 80, 0, 0)}),
              0);
    ASSERT_TRUE(server->shelf().create("Brand"));
    ASSERT_EQ(server->shelf().addColours("Brand", {named("Brand Teal", 55, -37.5, -11.2)}), 0);
    // The source must be stored before `open` makes the tool, or it would come up on the local
    // page.
    preferences->IntegerValue("librarylookup", 1);
    open();
  }
  void TearDown() override {
    // The lookup goes first, so that its socket never outlives the server it talks to. The base
    // resets the lookup again, which does nothing on an empty pointer.
    lookup.reset();
    server.reset();
    LibraryLookupTest::TearDown();
  }

  // Read from the tool at every call, so `settle` watches whichever socket the tool holds at that
  // moment.
  T7NServerSocket* socket() const { return lookup->LiveSocket; }
  // Waits until the socket has come to rest. One look is not enough, as a reply may lead to a
  // further request that starts only once events run; the short wait in each round gives it that
  // chance before the next look. A timeout leaves only this helper.
  void settle() {
    for (int round = 0; round < 3; ++round) {
      ASSERT_TRUE(QTest::qWaitFor([this] { return !socket()->busy; }, 10000));
      QTest::qWait(5);
    }
  }
  void typeLogin(const QString& address, const QString& user, const QString& password) {
    lookup->SelectedServerAddress->setText(address);
    lookup->serverUserName->setText(user);
    lookup->ServerPassword->setText(password);
  }
  void listLibraries(const QString& address = {}) {
    typeLogin(address.isEmpty() ? server->address() : address, "ann", "pw-ann");
    lookup->ReloadServerLibraryButton->Press();
    settle();
  }
  QStringList libraries() const {
    QStringList names;
    for (int row = 0; row < lookup->serverLibraryList->count(); ++row) names << lookup->serverLibraryList->item(row)->text();
    return names;
  }
  // Hides the base's helper of the same name, which makes a local library. Choosing the row sets
  // off the request for colours but does not wait for it; callers that need the colours call
  // `settle` afterwards.
  void pickLibrary(const QString& name) {
    const auto found = lookup->serverLibraryList->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    lookup->serverLibraryList->setCurrentItem(found.first());
  }
  // Gives the libraries named in the requests for one action, in the order the server received
  // them, including requests it never answered.
  QStringList asked(const QString& action) const {
    QStringList libraries;
    for (const auto& request : server->requests())
      if (request.action == action) libraries << server->decoded(request, "library");
    return libraries;
  }

  std::unique_ptr<LibraryServerStandIn> server;
};

TEST_F(LibraryLookupServerTest, ListingRemembersTheLoginAndAReadingOrdersTheChosenLibrarysColours) {
  // The spaces around the address must be gone in what is remembered, while the password must be
  // found in the credential store.
  listLibraries(" " + server->address() + " ");
  EXPECT_EQ(libraries(), QStringList({"Spot", "Brand"}));
  EXPECT_EQ(preferences->StringValue("colorbarserver"), server->address());
  EXPECT_EQ(preferences->StringValue("vexoprintserver_cb_user"), "ann");
  EXPECT_EQ(credentials->read("vexoprintserver_cb_password"), "pw-ann");
  pickLibrary("Spot");
  settle();
  EXPECT_EQ(names(lookup->ServerColorLIst), QStringList({"Dark", "Mid", "Light"}));
  // The colours are asked for under a light, and the request carries it in this header.
  EXPECT_EQ(server->requests().last().headers.value("ill"), "D50");

  lookup->SetMeasurement(reading(0.55));
  // A flat reflectance of 0.55 has a lightness of 116 * 0.55^(1/3) - 16, about 79. Light at 80 is
  // thus nearest, then Mid at 55 and Dark at 30, the reverse of the library's order.
  EXPECT_EQ(names(lookup->ServerColorLIst), QStringList({"Light", "Mid", "Dark"}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, 2000));
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events[0].second.first(), std::make_pair(QString("source"), QVariant("http://" + server->address())));

  // A pressed colour is the sample of the reading.
  lookup->ServerColorLIst->setSelectedRowIndex(-1);
  const QRect second = lookup->ServerColorLIst->visualRect(lookup->ServerColorLIst->model()->index(1, 0));
  QTest::mouseClick(lookup->ServerColorLIst->viewport(), Qt::LeftButton, {}, second.center());
  ASSERT_TRUE(lookup->ShownComparison);
  EXPECT_EQ(lookup->ShownComparison->Title, "Mid");
  // On the server page the reading is the reference and the library's colour the sample; the local
  // page has them the other way round.
  EXPECT_EQ(lookup->ShownComparison->ReferenceValue(), lookup->measurementSpectral);
  ASSERT_TRUE(lookup->ShownComparison->simpleSample);
  EXPECT_EQ(lookup->ShownComparison->simpleSample->name, "Mid");
  EXPECT_EQ(lookup->ServerColorLIst->SelectedRowIndex(), 1);

  // Another library chosen takes the colour of the one before off the comparison.
  pickLibrary("Brand");
  // Checked before `settle`: the old comparison must go with the choice itself, not when the new
  // colours arrive.
  EXPECT_FALSE(lookup->ShownComparison);
  settle();

  // Any change of the login empties both lists.
  lookup->serverUserName->setText("bob");
  EXPECT_TRUE(libraries().isEmpty());
  EXPECT_EQ(lookup->ServerColorLIst->RowCount(), 0);
  EXPECT_TRUE(takeMessages().isEmpty());
}

// Of the address typed the analytics learn the scheme, host and port the client reaches.
TEST_F(LibraryLookupServerTest, TheAnalyticsSourceIsTheServersSchemeHostAndPortOnly) {
  // The first address carries a login, a path, a query and a fragment, none of which may reach the
  // analytics; the second has only spaces to lose.
  const struct {
    QString typed;
    QString source;
  } cases[] = {
      {"http://ann:secret@" + server->address() + "/?team=press#top", "http://" + server->address()},
      {" " + server->address() + " ", "http://" + server->address()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    // The same tool serves both cases, so the event of the first must not satisfy the wait of the
    // second.
    events.clear();
    listLibraries(c.typed);
    pickLibrary("Spot");
    settle();
    lookup->SetMeasurement(reading(0.55));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, 2000));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].second.first(), std::make_pair(QString("source"), QVariant(c.source)));
  }
}

TEST_F(LibraryLookupServerTest, ALoginThatIsIncompleteOrRefusedIsTold) {
  struct Case {
    const char* name;
    QString user, password;
    // Left empty where the form or the server's own check of the account refuses the login;
    // otherwise the server is made to answer with this result.
    std::optional<Fault> fault;
    QString message;
  };
  const Case cases[] = {
      {"blank user", "  ", "pw-ann", {},
       " Login required.: Please enter a valid server address, user name, and password."},
      {"wrong password", "ann", "wrong", {}, ": Login failed"},
      {"denied", "ann", "pw-ann", Fault::result("denied"), kAccessDenied},
      {"no permission", "ann", "pw-ann", Fault::result("no_permission"), kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fault stays in force until cleared, so one left from the case before would hide what this
    // case is about.
    server->clearFaults();
    if (c.fault) server->setFault("library_list", *c.fault);
    typeLogin(server->address(), c.user, c.password);
    lookup->ReloadServerLibraryButton->Press();
    settle();
    // Exactly one message per press, and taking it empties the record for the next case.
    EXPECT_EQ(takeMessages(), QStringList({c.message}));
    EXPECT_TRUE(libraries().isEmpty());
  }
}

// The request for the first library is abandoned when the second is chosen; what is listed is
// always the chosen library's.
TEST_F(LibraryLookupServerTest, ChoosingAnotherLibraryWhileColoursAreOnTheirWayAsksForTheNewOne) {
  listLibraries();
  Fault stall = Fault::stall();
  // Only the first request stalls; the one for "Brand" has to be answered.
  stall.times = 1;
  server->setFault("library_colors", stall);
  pickLibrary("Spot");
  // The server must already hold the request for "Spot". Choosing "Brand" earlier could replace a
  // request that was never sent, and nothing would be abandoned.
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked("library_colors").size() == 1; }, 5000));
  ASSERT_TRUE(socket()->busy);
  pickLibrary("Brand");
  settle();
  EXPECT_EQ(asked("library_colors"), QStringList({"Spot", "Brand"}));
  EXPECT_EQ(names(lookup->ServerColorLIst), QStringList({"Brand Teal"}));
  // Giving up a request because of a new choice is no failure, so nothing may be told.
  EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_F(LibraryLookupServerTest, AServerThatStallsHangsUpOrAnswersNoJSONIsToldAndItsListsCleared) {
  T7NServerSocket::Settings quick;
  // Short enough for the stalling cases to end quickly; it applies although the tool is already
  // open.
  quick.timeoutMs = 400;
  T7NServerSocket::setSettings(quick);
  struct Case {
    const char* name;
    const char* action;
    Fault fault;
  };
  const Case cases[] = {
      {"libraries stall", "library_list", Fault::stall()},
      {"libraries hang up", "library_list", Fault::dropMidway(R"({"result":"success","list":["Spot"]})")},
      {"libraries no JSON", "library_list", Fault::reply(200, "<html>busy</html>")},
      {"colours stall", "library_colors", Fault::stall()},
      {"colours hang up", "library_colors", Fault::dropMidway(R"({"result":"success","data":"abc"})")},
      {"colours no JSON", "library_colors", Fault::reply(200, "not json")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->clearFaults();
    const bool colours = QString(c.action) == "library_colors";
    if (colours) {
      // A library can be chosen only from a list that arrived, so the colour cases first list the
      // libraries without trouble and then set their fault.
      listLibraries();
      server->setFault(c.action, c.fault);
      pickLibrary("Spot");
    } else {
      server->setFault(c.action, c.fault);
      typeLogin(server->address(), "ann", "pw-ann");
      lookup->ReloadServerLibraryButton->Press();
    }
    // The window keeps painting while the server keeps it waiting.
    PaintCounter paints(lookup.get());
    lookup->update();
    EXPECT_GT(paints.settle(), 0);
    settle();
    // All six failures must give this same message, once.
    EXPECT_EQ(takeMessages(), QStringList({kNotAccessible}));
    // When only the colours fail, the libraries stay listed; when the listing itself fails, none
    // may be shown.
    EXPECT_EQ(libraries().isEmpty(), !colours);
    EXPECT_EQ(lookup->ServerColorLIst->RowCount(), 0);
    EXPECT_TRUE(lookup->ServerListedColors.isEmpty());
  }
}

TEST_F(LibraryLookupServerTest, ColoursNoInstrumentCouldMeasureAreListedAndDrawnWithoutFault) {
  listLibraries();
  // The square of 1e300 is beyond the range of a double, so a colour difference from "Huge" can
  // become infinite or not a number. Ordering and drawing have to stand that.
  const QJsonArray colours{QJsonObject{{"name", "Huge"}, {"l", 50}, {"a", 1e300}, {"b", 0}},
                           QJsonObject{{"name", "Dark"}, {"l", 30}, {"a", 0}, {"b", 0}},
                           QJsonObject{{"name", "Beyond white"}, {"l", 4000}, {"a", 0}, {"b", 0}}};
  const QString list = T7NPrivacy::Encrypt(
      QString::fromUtf8(QJsonDocument(QJsonObject{{"colors", colours}}).toJson(QJsonDocument::Compact)),
      server->keys().colorList);
  server->setFault("library_colors",
                   Fault::reply(200, QJsonDocument(QJsonObject{{"result", "success"}, {"list", list}}).toJson()));
  pickLibrary("Spot");
  settle();
  EXPECT_EQ(names(lookup->ServerColorLIst), QStringList({"Huge", "Dark", "Beyond white"}));
  lookup->ServerColorLIst->grab();
  lookup->SetMeasurement(reading(0.2));
  // A reading of 0.2 has a lightness near 52. "Huge" is only 2 away from it in L, so its enormous
  // a must count for "Dark" to come first.
  EXPECT_EQ(names(lookup->ServerColorLIst).first(), "Dark");
  lookup->ServerColorLIst->grab();
}

TEST_F(LibraryLookupServerTest, ACompleteBookmarkListsItsLibrariesAndAnIncompleteOneOnlyFillsTheFields) {
  // The signal is sent by hand, as if the bookmark had been picked in the list. A password of one
  // space counts as missing: the fields are filled, yet no request may go out.
  lookup->Servers->ServerSelected(std::make_shared<ServerBookmark>("Press room", server->address(), "ann", " "));
  settle();
  EXPECT_EQ(lookup->serverUserName->getText(), "ann");
  EXPECT_TRUE(server->requests().isEmpty());
  lookup->Servers->ServerSelected(std::make_shared<ServerBookmark>("Press room", server->address(), "ann", "pw-ann"));
  settle();
  EXPECT_EQ(libraries(), QStringList({"Spot", "Brand"}));
}

}  // namespace

namespace {

// Return in the password lists the libraries as the button does, once an address and a user
// name are there; without either it asks nothing of the server.
TEST_F(LibraryLookupServerTest, ReturnInThePasswordListsTheLibrariesOnceTheFormIsFilled) {
  // One case lacks the address and the other the user name; the password is there in both.
  for (const auto& [address, user] : {std::pair<QString, QString>{"", "ann"}, {server->address(), ""}}) {
    typeLogin(address, user, "pw-ann");
    // The key goes to the line edit inside the field, which is the widget that takes typing.
    QTest::keyClick(lookup->ServerPassword->theText, Qt::Key_Return);
    // Gives a request that was merely queued the chance to start, so that the empty record below
    // means something.
    QApplication::processEvents();
    EXPECT_TRUE(server->requests().isEmpty()) << address.toStdString() << "/" << user.toStdString();
  }
  typeLogin(server->address(), "ann", "pw-ann");
  QTest::keyClick(lookup->ServerPassword->theText, Qt::Key_Return);
  settle();
  EXPECT_EQ(libraries(), QStringList({"Spot", "Brand"}));
}

}  // namespace
