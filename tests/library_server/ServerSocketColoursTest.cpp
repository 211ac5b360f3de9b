#include <QJsonArray>
#include <QJsonDocument>

#include "colour/CMCMYK.h"
#include "colour/cmSpectral.h"
#include "platform/T7NPrivacy.h"
#include "library_server/ServerSocketFixture.h"

namespace {

using Fault = LibraryServerStandIn::Fault;

// Starts each test signed in, with a library "Spot" that holds one Lab and one spectral colour.
class ServerColoursTest : public ServerSocketTest {
protected:
  // The base class goes first, since the server is used right after it. A failed assertion in here
  // makes the test framework skip the test's body.
  void SetUp() override {
    ServerSocketTest::SetUp();
    ASSERT_TRUE(server->shelf().create("Spot"));
    auto spectral = std::make_shared<cmSpectral>(QList<double>(36, 0.5), "M1");
    spectral->name = "Grey";
    ASSERT_EQ(server->shelf().addColours("Spot", {lab("Red", 50, 60, 40), spectral}), 0);
    signIn();
  }
  // Lists the colours of a reply that holds `list` as it is.
  void listReplying(const QString& list) {
    // The fault stays set after the call, so a later ListColors in the same test gets this reply
    // again. The assertion below leaves this helper only; the calling test goes on to its own
    // checks.
    server->setFault("library_colors", Fault::reply(200, QJsonDocument(QJsonObject{{"result", "success"}, {"list", list}}).toJson()));
    socket->ListColors("Spot", "", "");
    ASSERT_TRUE(idle());
  }
  // Uses the key for colour lists; references and uploads have keys of their own.
  QString enciphered(const QByteArray& json) const { return T7NPrivacy::Encrypt(QString::fromUtf8(json), server->keys().colorList); }
  // Writes each colour as one line of text, so that a whole list compares at once:
  // {"l":1,"a":2,"b":3} reads "N/A D50/2 M0 1 2 3", which also shows the values that stand in for
  // missing members.
  QStringList colours() const {
    QStringList all;
    for (const auto& c : socket->Colors)
      all << QStringLiteral("%1 %2/%3 %4 %5 %6 %7").arg(c->name, c->Illuminant(), c->Observer(), c->MeasurementMode)
                 .arg(c->L()).arg(c->a()).arg(c->b());
    return all;
  }
};

TEST_F(ServerColoursTest, ListsTheLibrarysColoursAsLabUnderTheAskedIlluminant) {
  // Blanks are dropped from all three arguments and the illuminant is sent in capitals: " d65"
  // arrives as "D65".
  socket->ListColors(" Spot ", " d65", "10 ");
  // The first event comes from the call itself, before any reply; the second one below brings the
  // answer.
  EXPECT_EQ(events, QStringList{"GotColors"});
  ASSERT_TRUE(idle());
  EXPECT_EQ(events, (QStringList{"GotColors", "GotColors"}));
  EXPECT_EQ(socket->CurrentLibrary, "Spot");
  const auto request = lastRequest();
  // Names travel as the hexadecimal digits of their bytes: S, p, o, t are 53, 70, 6F, 74.
  EXPECT_EQ(request.headers.value("library"), "53706F74");
  EXPECT_EQ(request.headers.value("ill"), "D65");
  EXPECT_EQ(request.headers.value("obs"), "10");
  ASSERT_EQ(socket->Colors.size(), 2);
  EXPECT_EQ(socket->Colors[0]->name, "Red");
  EXPECT_EQ(socket->Colors[1]->name, "Grey");
  // The spectral colour comes back under the illuminant that was asked for and keeps its
  // measurement mode.
  EXPECT_EQ(socket->Colors[1]->Illuminant(), "D65");
  EXPECT_EQ(socket->Colors[1]->MeasurementMode, "M1");

  // For D50 and a blank observer no header is sent at all, rather than one with an empty value.
  socket->ListColors("Spot", "D50", " ");
  ASSERT_TRUE(idle());
  EXPECT_FALSE(lastRequest().headers.contains("ill"));
  EXPECT_FALSE(lastRequest().headers.contains("obs"));
  // No name: nothing is asked.
  const auto asked = server->requests().size();
  socket->ListColors("  ", "", "");
  EXPECT_FALSE(socket->busy);
  EXPECT_EQ(server->requests().size(), asked);
}

TEST_F(ServerColoursTest, DecodesColourListsAsTheServerSendsThem) {
  // Only the coordinates are given, so name, illuminant, observer and mode take their defaults.
  listReplying(enciphered(R"({"colors":[{"l":1,"a":2,"b":3}]})"));
  EXPECT_EQ(colours(), QStringList{"N/A D50/2 M0 1 2 3"});
  // A null entry is skipped and the entries after it are still read. Missing coordinates count as
  // 0.
  listReplying(enciphered(R"({"colors":[{"l":10,"name":"A","i":"D65","o":"10","m":"M2"},null,{"l":20,"name":"B"}]})"));
  EXPECT_EQ(colours(), (QStringList{"A D65/10 M2 10 0 0", "B D50/2 M0 20 0 0"}));
  listReplying(R"({"colors":[{"l":30,"name":"Plain"}]})");  // no cipher marker: read as it is
  EXPECT_EQ(colours(), QStringList{"Plain D50/2 M0 30 0 0"});
  // Text the JSON reader cannot read (a number beyond a double's range, another key) is told,
  // not shown as an empty library.
  const QString unread = QStringLiteral("The color list of the library \u201CSpot\u201D is damaged: its text could not "
                                        "be read, so none of its colors are shown. Ask the server's administrator to "
                                        "check the library.");
  listReplying(enciphered(R"({"colors":[{"l":1e999,"name":"Huge"},{"l":2,"name":"B"}]})"));
  EXPECT_TRUE(colours().isEmpty());
  EXPECT_EQ(socket->ColourListRefusal, unread);
  // Deciphering with the wrong key gives no readable text, so this ends with the same message as
  // broken JSON.
  listReplying(T7NPrivacy::Encrypt(R"({"colors":[{"l":1}]})", "another key"));
  EXPECT_TRUE(colours().isEmpty());
  EXPECT_EQ(socket->ColourListRefusal, unread);
  server->setFault("library_colors", Fault::result("empty"));
  socket->ListColors("Spot", "", "");
  ASSERT_TRUE(idle());
  EXPECT_TRUE(colours().isEmpty());
}

// The colours before a faulty entry are not the library's list: the list is refused whole, the
// entry named, rather than shown cut short.
TEST_F(ServerColoursTest, AListWithAFaultyEntryIsRefusedNamingTheEntry) {
  // The common end of the messages. Each case gives only the middle part, between the library's
  // name and this text.
  const QString ask = QStringLiteral(", so none of its colors are shown. Ask the server's administrator to check the library.");
  const struct {
    const char* what;
    QByteArray list;
    // The entry's number counts from 1 and includes nulls: with A, null and a faulty third entry
    // the message says entry 3. A usable name is quoted without its blanks, " B " as B; without
    // one the number stands alone.
    QString fault;  // empty: the list is read
  } cases[] = {
      {"an entry that is no object", R"({"colors":[{"l":1,"name":"A"},5,{"l":2,"name":"B"}]})", "its entry 2 is no color"},
      {"a coordinate that is text", R"({"colors":[{"l":1,"name":"A"},{"l":2,"a":"x","name":" B "}]})",
       "its entry 2 (\u201CB\u201D) has a \u201Ca\u201D of the wrong kind"},
      {"a name that is a number, last", R"({"colors":[{"l":1,"name":"A"},null,{"l":2,"name":7}]})",
       "its entry 3 has a \u201Cname\u201D of the wrong kind"},
      {"an illuminant that is an object", R"({"colors":[{"l":1,"name":"A","i":{}}]})",
       "its entry 1 (\u201CA\u201D) has a \u201Ci\u201D of the wrong kind"},
      {"nulls for members and entries", R"({"colors":[null,{"l":1,"a":null,"name":"A","m":null}]})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    listReplying(enciphered(c.list));
    // A null member counts as a missing one, so this list is read with the defaults, and the
    // refusal of the case before has to be gone.
    if (c.fault.isEmpty()) {
      EXPECT_EQ(colours(), QStringList{"A D50/2 M0 1 0 0"});
      EXPECT_TRUE(socket->ColourListRefusal.isEmpty());
      continue;
    }
    EXPECT_TRUE(colours().isEmpty());
    EXPECT_EQ(socket->ColourListRefusal, QStringLiteral("The color list of the library \u201CSpot\u201D is damaged: ") + c.fault + ask);
    EXPECT_EQ(socket->ColourListRefusalTitle, "Damaged color list");
  }
  // The reply itself of another form.
  server->setFault("library_colors", Fault::reply(200, R"({"result":"success","list":5})"));
  // Asked directly, because listReplying can send a list only as text and this reply holds a
  // number in its place.
  socket->ListColors("Spot", "", "");
  ASSERT_TRUE(idle());
  EXPECT_TRUE(colours().isEmpty());
  EXPECT_EQ(socket->ColourListRefusal, QStringLiteral("The color list of the library \u201CSpot\u201D is damaged: the "
                                                      "server's reply is not of the form a color list has") + ask);
}

TEST_F(ServerColoursTest, AListOfMoreColoursThanTheSettingIsRefusedWithItsReason) {
  // Starts from the settings in force and changes one, so that the others stay as they are.
  T7NServerSocket::Settings limited = T7NServerSocket::settings();
  limited.colourListLimit = 2;
  T7NServerSocket::setSettings(limited);
  // The limit itself is still allowed: two colours pass, three are refused.
  listReplying(enciphered(R"({"colors":[{"l":1,"name":"A"},{"l":2,"name":"B"}]})"));
  EXPECT_EQ(colours().size(), 2);
  EXPECT_TRUE(socket->ColourListRefusal.isEmpty());
  listReplying(enciphered(R"({"colors":[{"l":1,"name":"A"},{"l":2,"name":"B"},{"l":3,"name":"C"}]})"));
  EXPECT_TRUE(colours().isEmpty());
  EXPECT_EQ(socket->ColourListRefusal, QStringLiteral("The library \u201CSpot\u201D holds 3 colors, more than the 2 a "
                                                      "server's list may give. Raise the setting \u201Cservercolorlistlimit\u201D "
                                                      "to read it."));
  EXPECT_EQ(socket->ColourListRefusalTitle, "Too many colors");
  // Checked before the reply is in: the same three-colour reply is still set and would bring the
  // refusal back.
  socket->ListColors("Spot", "", "");  // asked again, the refusal goes
  EXPECT_TRUE(socket->ColourListRefusal.isEmpty());
  ASSERT_TRUE(idle());
  // The default settings are put back, since they are not tied to this test's socket.
  T7NServerSocket::setSettings({});
}

// A list longer than the colours the setting allows may take is refused with the same setting
// named, unread: its plain text, its enciphered text, or the reply as it arrives, which then
// ends as the server's answer, not as a failed connection.
TEST_F(ServerColoursTest, AListLongerThanItsColoursMayTakeIsRefusedUnread) {
  T7NServerSocket::Settings limited = T7NServerSocket::settings();
  limited.colourListLimit = 2;
  T7NServerSocket::setSettings(limited);
  // The longest plain text a list may have: the number of colours allowed times the bytes allowed
  // for each, here twice listedColourBytes.
  const qint64 plain = limited.colourListLimit * limited.listedColourBytes;
  // Builds a valid list of two colours whose length is steered by the first name, one byte for
  // each letter. The number of colours thus stays within the limit and only the length can cause a
  // refusal.
  const auto list = [](qsizetype nameLength) {
    const QByteArray name(nameLength, 'n');
    return R"({"colors":[{"l":1,"name":")" + name + R"("},{"l":2,"name":"B"}]})";
  };
  // The text around an empty name takes 49 bytes, so a name of plain - 49 letters makes a list of
  // exactly the allowed length, and one letter more passes it.
  const qsizetype besidesTheName = list(0).size();
  const QString tooLong = QStringLiteral("The color list of the library \u201CSpot\u201D is longer than the 2 colors a "
                                         "server's list may give can take. Raise the setting "
                                         "\u201Cservercolorlistlimit\u201D to read it.");
  // A count of 0 in colours marks a list that must be refused. The first two cases stand on either
  // side of the boundary, and the last is long enough for the reply to be cut off while it
  // arrives.
  const struct {
    const char* what;
    QString list;
    qsizetype colours;
  } cases[] = {
      {"as long as two colours may take", enciphered(list(plain - besidesTheName)), 2},
      {"a byte longer", enciphered(list(plain - besidesTheName + 1)), 0},
      {"not enciphered, a byte longer", QString::fromUtf8(list(plain - besidesTheName + 1)), 0},
      {"a reply far longer than the list may be", enciphered(list(128 * 1024)), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    events.clear();
    listReplying(c.list);
    EXPECT_EQ(socket->Colors.size(), c.colours);
    EXPECT_EQ(socket->ColourListRefusal, c.colours > 0 ? QString() : tooLong);
    // A refusal for length raises the same two events as a good list; CannotReachServer must not
    // be among them.
    EXPECT_EQ(events, (QStringList{"GotColors", "GotColors"})) << "the list is the server's answer, refused";
    EXPECT_FALSE(socket->busy);
  }
  T7NServerSocket::setSettings({});
}

TEST_F(ServerColoursTest, FetchesOneReferenceOfTheCurrentLibrary) {
  // GetColorReference takes no library. It asks about the one named here.
  socket->CurrentLibrary = "Spot";
  for (const char* name : {"Red", "Grey", "Missing"}) {
    socket->GetColorReference(name);
    ASSERT_TRUE(idle());
  }
  // The reference's name is sent in hexadecimal as well: "Missing" is 4D 69 73 73 69 6E 67.
  EXPECT_EQ(lastRequest().headers.value("reference"), "4D697373696E67");
  // A blank name, and then a missing library, are answered with "none" inside the call, which is
  // why no idle follows. They give the last two of the five events.
  socket->GetColorReference(" ");
  socket->CurrentLibrary.clear();
  socket->GetColorReference("Red");
  EXPECT_EQ(events, (QStringList{"GotReference(Red)", "GotReference(Grey)", "GotReference(none)", "GotReference(none)",
                                 "GotReference(none)"}));

  // A reply that is successful and deciphers well but describes a density still ends as "none".
  const QString density = T7NPrivacy::Encrypt(R"({"type":"density","name":"D"})", server->keys().libraryData);
  server->setFault("get_color", Fault::reply(200, R"({"result":"success","data":")" + density.toUtf8() + R"("})"));
  socket->CurrentLibrary = "Spot";
  socket->GetColorReference("D");
  ASSERT_TRUE(idle());
  EXPECT_EQ(events.last(), "GotReference(none)");
}

TEST_F(ServerColoursTest, AddsLabAndSpectralColoursEncipheredAndDeletesByPlainNames) {
  auto spectral = std::make_shared<cmSpectral>(QList<double>(36, 0.25), "M0");
  spectral->name = "Dark";
  auto cmyk = std::make_shared<CMCMYK>(0, 100, 0, 0);
  cmyk->name = "Magenta";
  // The CMYK colour stands between the other two to show that it is left out without stopping the
  // rest: two entries are sent, in their order.
  socket->AddColors({lab("Green", 55, -70, 20), cmyk, spectral}, "Spot");
  ASSERT_TRUE(idle());
  const auto add = lastRequest();
  EXPECT_EQ(add.headers.value("content-type"), "application/json");
  EXPECT_TRUE(add.body.startsWith("t7n"));
  // Deciphered with the key for uploads, as the server does, because the body shows nothing but
  // its marker in plain.
  const QJsonArray sent =
      QJsonDocument::fromJson(T7NPrivacy::Decrypt(QString::fromUtf8(add.body), server->keys().colorUpload).toUtf8()).array();
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0].toObject().value("type").toString(), "lab");
  EXPECT_EQ(sent[1].toObject().value("type").toString(), "spectral");

  // Only the names count, so the coordinates can be 0. The result is 5 because "Missing" is not in
  // the library, yet "Red" is deleted all the same.
  socket->deleteReferences("Spot", {lab("Red", 0, 0, 0), lab("Missing", 0, 0, 0)});
  ASSERT_TRUE(idle());
  EXPECT_EQ(lastRequest().body, R"(["Red","Missing"])");
  EXPECT_EQ(events, (QStringList{"AddColorResult(0)", "DeleteColorsResult(5)"}));
  QStringList names;
  for (const auto& colour : server->shelf().colours("Spot")) names << colour->name;
  // Grey was there from the start; the two uploaded colours follow it in the order they were sent.
  EXPECT_EQ(names, (QStringList{"Grey", "Green", "Dark"}));
}

TEST_F(ServerColoursTest, AViewerMayReadButNotChange) {
  // Replaces the session from SetUp with that of a user who may only read.
  signIn("bo", "pw-bo");
  socket->ListColors("Spot", "", "");
  ASSERT_TRUE(idle());
  socket->AddColors({lab("Green", 55, -70, 20)}, "Spot");
  ASSERT_TRUE(idle());
  // The refused upload raises PermissionError in place of AddColorResult, and the colours listed
  // before stay in the socket.
  EXPECT_EQ(events, (QStringList{"GotColors", "GotColors", "PermissionError"}));
  EXPECT_EQ(socket->Colors.size(), 2);
}

}  // namespace
