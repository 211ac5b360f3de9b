// Colour replies held to the colour limit before they are read: a reply listing more colours than
// the setting allows, or longer than so many colours may take, is refused with the setting named,
// by the catalogue's load and by an asynchronous request alike, and nothing of it is kept.
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "TintoryFixture.h"
#include "platform/Errors.h"

namespace {

using Categories = Tintory::Library::Categories;
using Tintory::Manager;

constexpr qint64 kLimit = 100;

// `count` colours of the service's form, each named to take about `nameLength` characters.
QByteArray colourReply(qint64 count, qsizetype nameLength = 8) {
  QByteArray reply = R"({"data":[)";
  for (qint64 i = 0; i < count; ++i) {
    if (i > 0) reply += ',';
    reply += R"({"id":"c)" + QByteArray::number(i) + R"(","name":")" + QByteArray(nameLength, 'n') +
             R"(","labValue":{"channel1":50,"channel2":1,"channel3":2}})";
  }
  return reply + "]}";
}

class TintoryColourBounds : public TintoryTest {
protected:
  void SetUp() override {
    TintoryTest::SetUp();
    Tintory::ServiceSettings settings = Tintory::Settings();
    settings.maxColours = kLimit;
    Tintory::setSettings(settings);
    Tintory::Initialize(catalogue, kEmail);
  }
};

TEST_F(TintoryColourBounds, AReplyOfMoreColoursThanTheSettingOrLongerThanTheyMayTakeIsRefusedUnread) {
  const QString tooMany =
      "The cloud library holds 101 colors, more than the 100 that are read. Raise the setting \u201Ccloudcolorlimit\u201D to load it.";
  struct Case {
    const char* what;
    QByteArray reply;
    qsizetype read;     // the colours taken; 0 when refused
    QString reason;     // of the refusal, empty when taken
  };
  // A colour's reply holds 85 bytes besides its name.
  const qsizetype allowed = kLimit * Tintory::Settings().colourReplyBytesPerColour;
  const Case cases[] = {
      {"as many colours as the setting allows", colourReply(kLimit), kLimit, {}},
      {"a colour more", colourReply(kLimit + 1), 0, tooMany},
      {"a colour more, listed twice over", "{\"data\":[]," + colourReply(kLimit + 1).mid(1), 0, tooMany},
      {"one colour as long as the colours allowed may take", colourReply(1, allowed - 85), 1, {}},
      {"one colour longer than the colours allowed may take", colourReply(1, allowed - 84), 0,
       QStringLiteral("The cloud library's colors take %1 bytes, more than the 100 colors that are read may take. "
                      "Raise the setting \u201Ccloudcolorlimit\u201D to load it.")
           .arg(allowed + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Manager::ColourReplyRefusal(c.reply), c.reason);

    // The catalogue's load, on the loader's thread as on any: nothing is listed or cached.
    const QString id = addLibrary("custom", c.what, 1);
    const Tintory::LibraryPtr library = Manager::GetLibraryList(catalogue, Categories::Custom, true).value(0);
    ASSERT_TRUE(library);
    auto answer = okReply("");
    answer.text = c.reply;
    mService->setFault(CloudLibraryStandIn::kColors, answer);
    EXPECT_EQ(Manager::LoadLibrary(catalogue, library), c.read > 0);
    EXPECT_EQ(library->Colors.size(), c.read);
    EXPECT_EQ(Tintory::HasLibraryColorsCached(catalogue, library), c.read > 0);

    // An asynchronous request fails instead of handing out the colours.
    mService->setFault(CloudLibraryStandIn::kColors, answer);
    Manager colours(catalogue);
    QSignalSpy got(&colours, &Manager::GotColors);
    QSignalSpy failed(&colours, &Manager::Failed);
    ASSERT_TRUE(colours.GetColors(id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() + failed.size() > 0; }, 10000));
    EXPECT_EQ(got.size(), c.read > 0 ? 1 : 0);
    if (!got.isEmpty()) EXPECT_EQ(got.first().first().value<QList<Tintory::ColorPtr>>().size(), c.read);
    mService->removeLibrary(id);
  }
}

// Read from wherever it comes (the cache, a reply let through): the answer's colours are counted
// before any is built, and more than the setting allows is a refusal naming it.
TEST_F(TintoryColourBounds, ColoursBeyondTheSettingAreNeverBuilt) {
  const QJsonObject answer = QJsonDocument::fromJson(colourReply(kLimit + 1)).object();
  try {
    Tintory::VexoColor::ColorsFromJSON(&answer);
    ADD_FAILURE() << "read";
  } catch (const JSONException& refusal) {
    EXPECT_TRUE(refusal.message().contains("\u201Ccloudcolorlimit\u201D")) << refusal.message().toStdString();
  }
  const QJsonObject within = QJsonDocument::fromJson(colourReply(kLimit)).object();
  EXPECT_EQ(Tintory::VexoColor::ColorsFromJSON(&within).size(), kLimit);
}

}  // namespace
