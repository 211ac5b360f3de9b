// A library, a colour or an import made once on the portal however its answer goes astray,
// against the stand-in behind a proxy that drops the idempotency key: the connection reset after
// the portal took the request (the network layer must not send it again by itself), the answer
// lost past the time-out, and the program restarted before the user tries again. Each time one
// try, then one more by the user, makes one library or one set of colours.
#include <QJsonArray>
#include <QTest>

#include "colour/CMLab.h"
#include "portal/QVDPortalLibraries.h"
#include "portal/QVDPortalUnansweredChanges.h"
#include "support/PortalFixture.h"

namespace {

using Fault = PortalStandIn::Fault;

std::shared_ptr<CMLab> lab(const QString& name, double L) {
  auto colour = std::make_shared<CMLab>(L, 12.5, -30.25, "D50", "2");
  colour->name = name;
  return colour;
}

class WorkspaceCreationsOnceTest : public PortalTest {
protected:
  void SetUp() override {
    PortalTest::SetUp();
    mStrips = mPortal->store().createColorLibrary(mDemo.workspaceID, "Strips")->value("library_id").toString();
    mImported = mPortal->store().createColorLibrary(mDemo.workspaceID, "Imported")->value("library_id").toString();
    QString message;
    ASSERT_TRUE(signIn(message)) << message.toStdString();
  }
  void TearDown() override {
    EXPECT_TRUE(refreshFinishes());
    PortalTest::TearDown();
  }

  // One creation as the library store makes it, and what the portal holds of it.
  struct Creation {
    const char* name;
    const char* route;
    std::function<bool(QString& error)> make;
    std::function<QStringList()> held;
    QStringList once;  // what the portal holds when it was made once
  };
  QList<Creation> creations() {
    const auto coloursOf = [this](const QString& library) {
      QStringList names;
      for (const auto& colour : mPortal->store().colors(mDemo.workspaceID, library))
        names << colour.toObject().value("display_name").toString();
      return names;
    };
    return {
        {"create a library", PortalStandIn::kColorLibrariesPost,
         [this](QString& e) { return portalState().CreateWorkspaceLibrary("Seasonal", e).has_value(); },
         [this] {
           QStringList names;
           for (const auto& entry : mPortal->store().libraries(mDemo.workspaceID, PortalStandIn::kColorLibraries))
             names << entry.toObject().value("display_name").toString();
           return names.filter("Seasonal");
         },
         {"Seasonal"}},
        {"add a colour", PortalStandIn::kColorsPost,
         [this](QString& e) {
           return portalState().CreateWorkspaceColor(mDemo.workspaceID, mStrips, lab("Strip test one", 52.5), e)
               .has_value();
         },
         [=, this] { return coloursOf(mStrips); }, {"Strip test one"}},
        {"import colours", PortalStandIn::kImportsPost,
         [this](QString& e) {
           const QList<std::shared_ptr<CMColor>> sent{lab("Ink 1", 40), lab("Ink 2", 60), lab("Ink 1", 40)};
           return QVDPortal::ImportWorkspaceColors(portalClient(), mDemo.workspaceID, mImported, sent, "Inks.cxf", e).has_value();
         },
         [=, this] { return coloursOf(mImported); }, {"Ink 1", "Ink 2", "Ink 1"}},
    };
  }

  // The creating requests the stand-in received on the route's path, with their keys.
  QStringList keysSent(const char* route) const {
    const QString tail = route == QLatin1String(PortalStandIn::kColorLibrariesPost) ? "/color-libraries"
                         : route == QLatin1String(PortalStandIn::kColorsPost)       ? "/colors"
                                                                                     : "/imports/normalized";
    QStringList keys;
    for (const auto& request : mPortal->requests())
      if (request.method == "POST" && request.path.endsWith(tail))
        keys << QString::fromUtf8(request.headers.value("idempotency-key"));
    return keys;
  }

  // The program ends, all it held in memory going with it, and starts again from its files,
  // resuming the saved sign-in.
  void restartTheProgram() {
    ASSERT_TRUE(refreshFinishes());
    const QVDPortal::ConnectionSettings settings = QVDPortal::Settings();
    ProcessState::resetAll();
    QVDPortal::setSettings(settings);
    Credentials::setStore(mCredentials);
    mPreferences = std::make_unique<T7NDictionary>(path("prefs.json"), QString());
    T7NApp::setPreferences(mPreferences.get());
    restart();
    QString message;
    ASSERT_TRUE(QVDPortal::PrepareStartup(portalClient(), message)) << message.toStdString();
  }

  QString mStrips, mImported;
};

TEST_F(WorkspaceCreationsOnceTest, OneTryAndOneMoreMakeItOnceWhateverBecameOfTheAnswer) {
  const QString resetAnswer =
      "The connection to the portal ended before it answered, so the change may have been made there all the same. "
      "The library will show what the portal holds after the next synchronization: look at it once the title bar "
      "says \"Data synchronized\", and make the change again only if it is missing.";
  const QString lateAnswer =
      "The portal did not answer in time, so the change may have been made there all the same. The library will "
      "show what the portal holds after the next synchronization: look at it once the title bar says \"Data "
      "synchronized\", and make the change again only if it is missing.";
  enum class Between { Nothing, PortalAnswersLate, Restart };
  const struct {
    const char* what;
    Fault fault;
    bool keysHeld;  // the portal holds idempotency keys (no proxy drops them)
    Between between;
    QString firstError;
    int posts;  // creating requests the portal receives in all
  } cases[] = {
      {"the connection reset after the portal took it", {Fault::Kind::ResetAfterTake, 0, {}, 1}, false,
       Between::Nothing, resetAnswer, 1},
      {"the answer lost past the time-out", {Fault::Kind::Stall}, false, Between::PortalAnswersLate, lateAnswer, 1},
      {"reset after the take, then a restart", {Fault::Kind::ResetAfterTake, 0, {}, 1}, false, Between::Restart,
       resetAnswer, 1},
      // Nothing was made: the try after the restart is the same request, under the same key.
      {"dropped before the take, then a restart", {Fault::Kind::Drop, 0, {}, 1}, true, Between::Restart, resetAnswer, 2},
  };
  for (const auto& c : cases) {
    for (const Creation& creation : creations()) {
      SCOPED_TRACE(std::string(c.what) + ": " + creation.name);
      mPortal->setIgnoresIdempotencyKeys(!c.keysHeld);
      mPortal->clearRequests();
      if (c.between == Between::PortalAnswersLate) setRequestTimeout(300);
      mPortal->setFault(creation.route, c.fault);
      QString error;
      EXPECT_FALSE(creation.make(error));
      EXPECT_EQ(error.toStdString(), c.firstError.toStdString());
      if (c.between == Between::PortalAnswersLate) {
        mPortal->answerStalled();  // the portal makes what it was asked, its answer going nowhere
        setRequestTimeout(2000);
      }
      mPortal->clearFaults();
      if (c.between == Between::Restart) restartTheProgram();
      if (HasFatalFailure()) return;
      EXPECT_TRUE(creation.make(error)) << error.toStdString();
      EXPECT_EQ(creation.held(), creation.once);
      const QStringList keys = keysSent(creation.route);
      EXPECT_EQ(keys.size(), c.posts);
      if (keys.size() == 2) EXPECT_EQ(keys[0], keys[1]) << "the same request";
      EXPECT_FALSE(QFile::exists(QVDPortal::UnansweredChanges::File())) << "nothing is left unanswered";
      ASSERT_TRUE(refreshFinishes());
      // The next row starts from nothing made.
      for (const auto& entry : mPortal->store().libraries(mDemo.workspaceID, PortalStandIn::kColorLibraries)) {
        const QString id = entry.toObject().value("library_id").toString();
        if (id != mStrips && id != mImported) mPortal->store().deleteColorLibrary(mDemo.workspaceID, id);
        for (const auto& colour : mPortal->store().colors(mDemo.workspaceID, id))
          mPortal->store().deleteColor(mDemo.workspaceID, id, colour.toObject().value("color_id").toString());
      }
    }
  }
}

}  // namespace
