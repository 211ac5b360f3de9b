#pragma once

#include <QDir>
#include <QHash>
#include <QListWidget>
#include <QTest>
#include <functional>
#include <memory>

#include "LibraryServerStandIn.h"
#include "colour/CMLab.h"
#include "colour_views/LibraryColors.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/CredentialStore.h"
#include "platform/Folders.h"
#include "platform/ModalQuestions.h"
#include "portal_state/QVDPortal.h"
#include "analytics/GA4Client.h"
#include "library_server/ServerBookmark.h"
#include "library_server/ServerControl.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"
#include "support/ColourManagement.h"
#include "support/ControlsTestSupport.h"
#include "support/QuietWait.h"
#include "support/TempFolder.h"

// A server administration panel in a home of its own: colour management and the library store
// started there, its preferences and a credential store in memory, and a stand-in server on a
// loopback port with the administrator ann (pw-ann) and the viewer bo (pw-bo). Every modal
// question is written down as "title|text", messages in `asked` and the other dialogs in
// `dialogs`, and answered by the answer set for its kind (none: cancelled); analytics events
// are recorded.
class ServerControlTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_TRUE(mHome.enter());
    mTemporaryBefore = qgetenv("TMPDIR");
    ASSERT_TRUE(QDir().mkpath(path("tmp")));
    qputenv("TMPDIR", QFile::encodeName(path("tmp")));
    // The colour lists paint each colour in its screen colour.
    ASSERT_TRUE(startColourManagement(path("data")));
    SpotColorLibrary::Init();
    mCredentials = std::make_shared<InMemoryCredentialStore>();
    Credentials::setStore(mCredentials);
    preferences = std::make_unique<T7NDictionary>(path("Orvel.prefs"), QString());
    T7NApp::setPreferences(preferences.get());
    GA4::Init("Vexo Orvel 2", "G-1", "secret");
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      (question.kind == "message" ? asked : dialogs) << question.title + "|" + question.text;
      const auto answer = answers.value(question.kind);
      return answer ? answer(question) : QVariant();
    });
    server = std::make_unique<LibraryServerStandIn>(path("server"));
    server->addAccount("ann", "pw-ann", true);
    server->addAccount("bo", "pw-bo", false);
    ASSERT_TRUE(server->start());
  }
  void TearDown() override {
    panel.reset();
    server.reset();
    preferences.reset();
    qputenv("TMPDIR", mTemporaryBefore);
    mHome.leave();
    ControlsTest::TearDown();
  }

  QString path(const QString& relative) const { return mHome.path(relative); }

  // A new panel; `open` also shows it, which runs its opening.
  ServerControl& make(bool open = true) {
    panel = std::make_unique<ServerControl>(portalState);
    if (open) showAndWait(*panel);
    return *panel;
  }
  // Waits until the request in flight, and those its answer asks for (after a sign-in, 100 ms
  // later), have been answered.
  bool idle() const {
    return waitUntilQuiet([this] { return panel->LiveSocket()->busy; });
  }
  // Fills the sign-in form and presses the sign-in button; the panel is left where the answer
  // took it, with the server's library list asked for and received after an accepted sign-in.
  void signIn(const QString& user = "ann", const QString& password = "pw-ann") {
    panel->SelectedServerAddress()->setText(server->address());
    panel->theUserName()->setText(user);
    panel->thePassword()->setText(password);
    panel->LoginButton()->Press();
    ASSERT_TRUE(idle());
    if (panel->PagePanel1()->currentIndex() != 1) return;
    ASSERT_TRUE(QTest::qWaitFor([this] { return server->requests().last().action == "library_list"; }, 5000));
    ASSERT_TRUE(idle());
  }
  // Chooses the remote library by name and waits for its colours.
  void chooseRemote(const QString& name) {
    const auto rows = panel->RemoteLibraryList()->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << name.toStdString();
    rows.first()->setSelected(true);
    ASSERT_TRUE(idle());
  }
  // A local library with the colours, chosen in the panel's library list.
  std::shared_ptr<SpotColorLibrary> chooseLocal(const QString& name, const QList<std::shared_ptr<CMColor>>& colours) {
    auto library = SpotColorLibrary::createLibrary(name);
    QString error;
    EXPECT_TRUE(library && library->AddColorsToLocalCache(colours, error) == colours.size()) << error.toStdString();
    SpotLibraryListBox* list = panel->libraryList();
    list->listLIbraries({});
    const auto rows = list->findItems(name, Qt::MatchExactly);
    EXPECT_EQ(rows.size(), 1);
    if (!rows.isEmpty()) list->setCurrentItem(rows.first());
    return library;
  }
  static std::shared_ptr<CMColor> lab(const QString& name, double L, double a, double b) {
    auto colour = std::make_shared<CMLab>(L, a, b, "D50", "2");
    colour->name = name;
    return colour;
  }
  static QStringList names(const QList<std::shared_ptr<CMColor>>& colours) {
    QStringList list;
    for (const auto& colour : colours) list << colour->name;
    return list;
  }
  static QStringList rows(const QListWidget& list) {
    QStringList texts;
    for (int row = 0; row < list.count(); ++row) texts << list.item(row)->text();
    return texts;
  }
  QStringList actionsSent() const {
    QStringList actions;
    for (const auto& request : server->requests()) actions << request.action;
    return actions;
  }
  // The panel's own events, without the opening event analytics queues as it starts.
  QStringList eventsRecorded() const {
    QStringList events;
    for (const auto& event : GA4::recordedEvents())
      if (event.name != QLatin1String("new_installation") && event.name != QLatin1String("session_start"))
        events << event.name;
    return events;
  }
  // Answers every question of that kind with the value.
  void answer(const QString& kind, const QVariant& value) {
    answers[kind] = [value](const ModalQuestions::Question&) { return value; };
  }

  QVDPortal::PortalState portalState;
  std::unique_ptr<T7NDictionary> preferences;
  std::unique_ptr<LibraryServerStandIn> server;
  std::unique_ptr<ServerControl> panel;
  QStringList asked;
  QStringList dialogs;
  QHash<QString, std::function<QVariant(const ModalQuestions::Question&)>> answers;
  std::shared_ptr<InMemoryCredentialStore> mCredentials;

private:
  FreshHome mHome;
  QByteArray mTemporaryBefore;
};
