// The stand-in portal's own refusals, asked without the client's checks in front of them.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include "support/PortalFixture.h"

namespace {

// The status of a GET carrying exactly the headers given (an empty one is left out).
int statusOf(const QString& url, const QByteArray& apikey, const QByteArray& authorization) {
  QNetworkAccessManager manager;
  QNetworkRequest request{QUrl(url)};
  if (!apikey.isEmpty()) request.setRawHeader("apikey", apikey);
  if (!authorization.isEmpty()) request.setRawHeader("Authorization", authorization);
  std::unique_ptr<QNetworkReply> reply(manager.get(request));
  if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 5000)) return -1;
  return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

}  // namespace

TEST_F(PortalTest, TheStandInRefusesMissingOrWrongKeysAndTokensAndStrangers) {
  QString message;
  const auto signInToken = [&] {
    QVDAPIClient client(mPortal->baseURL(), mPortal->publishableKey());
    const auto reply = client.SignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, message);
    return "Bearer " + (reply ? reply->value("access_token").toString().toUtf8() : QByteArray());
  };
  const QByteArray bearer = signInToken();
  mPortal->setAccessTokenLifetime(0);
  const QByteArray expired = signInToken();
  const QString stranger = mPortal->store().addAccount("other@orvel.test", "pw");
  const QString foreign = mPortal->addWorkspace("Elsewhere", stranger);
  const QByteArray key = mPortal->publishableKey().toUtf8();
  const QString rest = mPortal->baseURL() + "/functions/v1/qvd-api/v1/workspaces";

  const struct {
    const char* what;
    QString url;
    QByteArray apikey;
    QByteArray authorization;
    int status;
  } cases[] = {
      {"no key", rest, {}, bearer, 401},
      {"wrong key", rest, "orvel_publishable_other", bearer, 401},
      {"no key on a token call", mPortal->baseURL() + "/auth/v1/token?grant_type=password", {}, {}, 401},
      {"no bearer", rest, key, {}, 401},
      {"expired bearer", rest, key, expired, 401},
      {"bearer without its scheme", rest, key, bearer.mid(7), 401},
      {"not a member", rest + "/" + foreign + "/settings", key, bearer, 403},
      {"a member", rest + "/" + mDemo.workspaceID + "/settings", key, bearer, 200},
  };
  for (const auto& c : cases) EXPECT_EQ(statusOf(c.url, c.apikey, c.authorization), c.status) << c.what;
}
