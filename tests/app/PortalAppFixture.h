#pragma once

// The program's own start-up through the shell with the real main window against the seeded
// stand-in portal, on one home that a test may start again: the sync-progress windows that
// show, the questions asked, the title's sync status and the library lists.
#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>
#include <QUrl>

#include "AppFixture.h"
#include "PortalStandIn.h"
#include "TestCertificate.h"
#include "app/MainGUI.h"
#include "colour_views/SpotLibraryListBox.h"
#include "controls/PagePanel.h"
#include "libraries/LibraryManager.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalSettings.h"
#include "portal_windows/QVDPortalSyncNotice.h"
#include "portal_windows/WinPortalLogin.h"
#include "support/ModalDialogs.h"

// Writes down every sync-progress window that shows and the values its bar takes.
class NoticeWatcher : public QObject {
public:
  QList<QList<int>> shown;  // per window, its bar's values from the moment it showed

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* notice = qobject_cast<QVDPortalSyncNotice*>(watched);
    if (notice && event->type() == QEvent::Show && !mSeen.contains(notice)) {
      mSeen << notice;
      const qsizetype index = shown.size();
      shown.append(QList<int>{notice->Progress->value()});
      connect(notice->Progress, &QProgressBar::valueChanged, this, [this, index](int value) { shown[index] << value; });
    }
    return false;
  }

private:
  QList<QObject*> mSeen;
};

class PortalAppTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    if (mBaseURL.isEmpty()) {
      mPortal = std::make_unique<PortalStandIn>(path("portal-standin.db"));
      ASSERT_TRUE(mPortal->start());
      mDemo = mPortal->seedDemo();
      mPortal->seedDemoLibraries(mDemo.workspaceID);
      const TestCertificate certificate = TestCertificate::make();
      ASSERT_TRUE(mPortal->startDownloads(certificate.certificate, certificate.key));
      QFile trusted(path("portal-downloads-ca.pem"));
      ASSERT_TRUE(trusted.open(QIODevice::WriteOnly) && trusted.write(certificate.certificate.toPem()) > 0);
      mBaseURL = mPortal->baseURL();
    }
    QVDPortal::ConnectionSettings settings;
    settings.baseURL = mBaseURL;
    settings.publishableKey = QString::fromLatin1(PortalStandIn::kDefaultPublishableKey);
    settings.requestTimeoutMs = 5000;
    settings.caFile = path("portal-downloads-ca.pem");
    settings.runEmail = PortalStandIn::kDemoEmail;
    settings.runPassword = PortalStandIn::kDemoPassword;
    QVDPortal::setSettings(settings);
    Credentials::setStore(mCredentials);
    WinPortalLogin::Window::install();
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) { return answer(question); });
    app().MakeMainWindow = [this] {
      window = std::make_unique<Shell::MainGUI>(portalClient(), historyValues, shell.jobs, shell.colorBars, shell.catalogue);
      window->show();
      return window.get();
    };
    qApp->installEventFilter(&notices);
  }

  void TearDown() override {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()); }, 30000));
    qApp->removeEventFilter(&notices);
    window.reset();
    AppTest::TearDown();
  }

  QVariant answer(const ModalQuestions::Question& question) {
    if (question.kind == QLatin1String("AccountMenu")) return accountChoice;
    if (answers.contains(question.kind)) return answers.value(question.kind);
    if (question.kind != QLatin1String("WinPortalLogin")) {
      messages << question.text;
      return QVariant(0);
    }
    duringNextModal<WinPortalLogin::Window>([](WinPortalLogin::Window& signIn) {
      // The run-only sign-in presses Login by itself; the window closes once the workspace is ready.
      EXPECT_TRUE(QTest::qWaitFor([&] { return !signIn.isVisible(); }, 15000));
    });
    return question.showModal();
  }

  // Ends this run of the program and begins the next on the same home.
  void startAgain() {
    TearDown();
    notices.shown.clear();
    SetUp();
    start();
  }

  bool synchronized() const {
    return QTest::qWaitFor([this] { return window && window->windowTitle().endsWith(" - Data synchronized"); }, 60000);
  }

  // The rows of the library page's list, once the page is on show.
  QStringList listedLibraries() const {
    window->ToolTab->setCurrentIndex(Shell::MainGUI::LibraryPage);
    SpotLibraryListBox* list = static_cast<LibraryManager*>(window->tools[Shell::MainGUI::LibraryPage])->libraryList();
    QTest::qWaitFor([&] { return list->isVisible(); });
    QStringList names;
    for (int row = 0; row < list->count(); ++row) names << list->item(row)->text();
    return names;
  }
  // Whether the list holds the seeded portal's three libraries.
  static bool holdsThePortalsLibraries(const QStringList& names) {
    return names.contains("Spot Ink Guide Coated") && names.contains("Spot Ink Guide Uncoated") &&
           names.contains("Brand Colours");
  }

  QList<QJsonObject> settingsPatches() const {
    QList<QJsonObject> sent;
    for (const auto& request : mPortal->requests())
      if (request.method == "PATCH" && request.path.endsWith("/settings"))
        sent << QJsonDocument::fromJson(request.body).object().value("settings").toObject();
    return sent;
  }

  // The stand-in again on its port and with its data, after the test stopped it.
  void restartPortal() {
    mPortal = std::make_unique<PortalStandIn>(path("portal-standin.db"));
    ASSERT_TRUE(mPortal->start(quint16(QUrl(mBaseURL).port())));
  }

  std::unique_ptr<Shell::MainGUI> window;
  std::unique_ptr<PortalStandIn> mPortal;
  PortalStandIn::Demo mDemo;
  QString mBaseURL;  // kept once the stand-in has stopped
  std::shared_ptr<InMemoryCredentialStore> mCredentials = std::make_shared<InMemoryCredentialStore>();
  NoticeWatcher notices;
  QVariant accountChoice;
  QHash<QString, QVariant> answers;  // by kind of question, for those other than the sign-in
};
