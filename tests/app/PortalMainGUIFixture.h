#pragma once

#include <QJsonObject>
#include <algorithm>
#include <memory>
#include <optional>

#include "PortalStandIn.h"
#include "platform/CredentialStore.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalSettings.h"
#include "portal_windows/WinPortalLogin.h"

// A main-window fixture (`Base`) with the stand-in portal, seeded with the demo account, whose
// sign-in the program's own sign-in window makes by itself, as the run-only sign-in does.
template <class Base>
class WithStandInPortal : public Base {
protected:
  void SetUp() override {
    Base::SetUp();
    portal = std::make_unique<PortalStandIn>(this->path("portal-standin.db"));
    ASSERT_TRUE(portal->start());
    demo = portal->seedDemo();
    QVDPortal::ConnectionSettings settings;
    settings.baseURL = portal->baseURL();
    settings.publishableKey = portal->publishableKey();
    settings.requestTimeoutMs = 5000;
    settings.runEmail = PortalStandIn::kDemoEmail;
    settings.runPassword = PortalStandIn::kDemoPassword;
    QVDPortal::setSettings(settings);
    Credentials::setStore(std::make_shared<InMemoryCredentialStore>());
    WinPortalLogin::Window::install();
  }
  void TearDown() override {
    this->window.reset();
    portal.reset();
    Base::TearDown();
  }

  // Signs the demo account in as a start of the program does, in its own workspace.
  void signIn() {
    std::optional<QJsonObject> signInReply, workspacesReply;
    QString message;
    ASSERT_TRUE(QVDPortal::RequestSignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, signInReply,
                                         workspacesReply, message))
        << message.toStdString();
    ASSERT_TRUE(QVDPortal::CompleteSignIn(this->portalClient(), PortalStandIn::kDemoEmail, signInReply, workspacesReply, message))
        << message.toStdString();
    ASSERT_TRUE(QVDPortal::SelectWorkspace(this->portalClient(), demo.workspaceID, message)) << message.toStdString();
  }
  // Signs in, then opens the main window.
  void signInAndOpen() {
    signIn();
    this->make();
  }

  bool portalWasAskedFor(const QString& workspaceID) const {
    const auto requests = portal->requests();
    return std::any_of(requests.begin(), requests.end(),
                       [&](const PortalStandIn::Request& request) { return request.path.contains(workspaceID); });
  }

  std::unique_ptr<PortalStandIn> portal;
  PortalStandIn::Demo demo;
};
