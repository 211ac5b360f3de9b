#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <optional>

#include "support/PortalFixture.h"
#include "TestCertificate.h"
#include "portal/QVDAPIClient.h"

namespace {

using Fault = PortalStandIn::Fault;

// Surrounds the address and key with extra slashes and blanks, so every test using this helper
// also relies on the client trimming them. The exact path and "apikey" header expected in the next
// test would not match otherwise.
QVDAPIClient client(const PortalStandIn& portal, const QString& token = {}) {
  QVDAPIClient result(portal.baseURL() + "//", "  " + portal.publishableKey() + " ");
  result.AccessToken = token;
  return result;
}

}  // namespace

TEST_F(PortalTest, TokenCallsCarryTheKeyButNoTokenAndRestCallsTheBearer) {
  QString message;
  QVDAPIClient signIn = client(*mPortal);
  const auto reply = signIn.SignIn("  DEMO@orvel.test ", PortalStandIn::kDemoPassword, message);
  ASSERT_TRUE(reply) << message.toStdString();
  EXPECT_EQ(signIn.LastHTTPStatusCode, 200);
  EXPECT_EQ(signIn.LastReasonCode, "HTTP_200");
  EXPECT_FALSE(signIn.LastCorrelationID.isEmpty());

  QVDAPIClient rest = client(*mPortal, " " + reply->value("access_token").toString() + " ");
  ASSERT_TRUE(rest.Get("/v1/workspaces", message)) << message.toStdString();

  const auto requests = mPortal->requests();
  // Stops the test before the list is indexed. It also shows that each call made one request, with
  // the sign-in at 0 and the workspaces at 1.
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[0].path, "/auth/v1/token?grant_type=password");
  EXPECT_EQ(requests[0].headers.value("apikey"), mPortal->publishableKey().toUtf8());
  EXPECT_EQ(requests[0].headers.value("accept"), "application/json");
  EXPECT_FALSE(requests[0].headers.contains("authorization"));
  // Compared as exact bytes: QJsonObject writes its keys in sorted order, and the compact form has
  // no blanks.
  EXPECT_EQ(requests[0].body, R"({"email":"DEMO@orvel.test","password":"orvel-demo"})");
  EXPECT_EQ(requests[1].path, "/functions/v1/qvd-api/v1/workspaces");
  EXPECT_EQ(requests[1].headers.value("authorization"), "Bearer " + reply->value("access_token").toString().toUtf8());
}

TEST_F(PortalTest, NothingIsSentWithoutSettingsTokenOrSafeAddress) {
  struct Case {
    QString base;
    QString key;
    QString token;
    QString message;
  } cases[] = {
      {"", "key", "t", "Portal configuration is incomplete."},
      {mPortal->baseURL(), "  ", "t", "Portal configuration is incomplete."},
      {mPortal->baseURL(), "key", "  ", "Sign-in is required."},
      {"http://portal.example.com", "key", "t", "The portal address must begin with https://."},
  };
  for (const Case& c : cases) {
    QVDAPIClient api(c.base, c.key);
    api.AccessToken = c.token;
    // Filled beforehand so that the comparison proves this call wrote the message.
    QString message = "stale";
    EXPECT_FALSE(api.Get("/v1/workspaces", message));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(api.LastHTTPStatusCode, 0);
  }
  EXPECT_TRUE(mPortal->requests().isEmpty());
}

TEST_F(PortalTest, FailedAndOddRepliesGiveAClearErrorAndNoObject) {
  // The bodies fix which member wins when several are present: "reason_code" before "error_code",
  // "message" before "msg", and "error_description" before "error". Blanks around the text are
  // dropped. Without a reason the status stands in, as in HTTP_401, and a numeric "code" is not
  // taken for one. A body that is not a JSON object leaves the reason empty even at status 200,
  // while an empty 204 succeeds with an empty object. The message "*" stands for any text that is
  // not empty.
  struct Case {
    const char* name;
    Fault fault;
    bool succeeds;
    qint64 status;
    QString reason;
    QString message;
  } cases[] = {
      {"reason and message", {Fault::Kind::Status, 403, R"({"reason_code":" NO_SEAT ","error_code":"x","message":" No seat. ","msg":"m"})"},
       false, 403, "NO_SEAT", "No seat."},
      {"error code and msg", {Fault::Kind::Status, 400, R"({"error_code":"bad","msg":"Bad input."})"}, false, 400, "bad", "Bad input."},
      {"description", {Fault::Kind::Status, 401, R"({"error":"e","error_description":"Expired."})"}, false, 401, "HTTP_401", "Expired."},
      {"no text", {Fault::Kind::Status, 404, R"({"code":404})"}, false, 404, "HTTP_404", "The portal request failed."},
      {"HTML 502", {Fault::Kind::Html502}, false, 502, "", "The Vexo Orvel portal returned an invalid response."},
      {"array body", {Fault::Kind::ArrayBody}, false, 200, "", "The Vexo Orvel portal returned an invalid response."},
      {"empty 204", {Fault::Kind::Empty204}, true, 204, "HTTP_204", ""},
      {"dropped connection", {Fault::Kind::Drop}, false, 0, "", "*"},
  };
  QString message;
  QVDAPIClient signIn = client(*mPortal);
  // The token is fetched before any fault is set, and the faults are put on the workspaces route
  // alone.
  const QString token = signIn.SignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, message)->value("access_token").toString();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mPortal->setFault(PortalStandIn::kWorkspaces, c.fault);
    QVDAPIClient api = client(*mPortal, token);
    const auto reply = api.Get("/v1/workspaces", message);
    EXPECT_EQ(reply.has_value(), c.succeeds);
    if (c.succeeds) {
      EXPECT_TRUE(reply->isEmpty());
    }
    EXPECT_EQ(api.LastHTTPStatusCode, c.status);
    EXPECT_EQ(api.LastReasonCode, c.reason);
    if (c.message == "*") {
      EXPECT_FALSE(message.isEmpty());
    } else {
      EXPECT_EQ(message, c.message);
    }
  }
}

TEST_F(PortalTest, NumbersInRepliesBecomeTheirDigitsOrTheirJSONForm) {
  // Whole numbers must keep every digit: 9007199254740993 is 2^53 + 1, which a double would turn
  // into 9007199254740992. 9223372036854775808 is one more than a signed 64-bit integer holds and
  // still comes out in digits. Whole values written as fractions or powers lose that form, so 42.0
  // gives "42" and 1e15 gives "1000000000000000", while 1e300 stays in exponent form as "1e+300".
  struct Case {
    QByteArray body;
    QString correlation, reason, message;
  } cases[] = {
      {R"({"correlation_id":1e300,"reason_code":1e300,"message":1e300})", "1e+300", "1e+300", "1e+300"},
      {R"({"correlation_id":-1e300,"error_code":9223372036854775808,"msg":0.5})", "-1e+300", "9223372036854775808",
       "0.5"},
      {R"({"correlation_id":9223372036854775807,"error_code":-9223372036854775808,"error_description":1e15})",
       "9223372036854775807", "-9223372036854775808", "1000000000000000"},
      {R"({"correlation_id":9007199254740993,"reason_code":42.0,"error":-7})", "9007199254740993", "42", "-7"},
  };
  QString message;
  QVDAPIClient signIn = client(*mPortal);
  const QString token = signIn.SignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, message)->value("access_token").toString();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.toStdString());
    // An error status is needed here, since the message is filled from the body of a failed reply.
    mPortal->setFault(PortalStandIn::kWorkspaces, {Fault::Kind::Status, 409, c.body});
    QVDAPIClient api = client(*mPortal, token);
    EXPECT_FALSE(api.Get("/v1/workspaces", message));
    EXPECT_EQ(api.LastCorrelationID, c.correlation);
    EXPECT_EQ(api.LastReasonCode, c.reason);
    EXPECT_EQ(message, c.message);
  }
}

TEST_F(PortalTest, ARefusedKeyTokenOrMembershipIsTheErrorOfItsStatus) {
  QString message;
  QVDAPIClient wrongKey(mPortal->baseURL(), "another-key");
  EXPECT_FALSE(wrongKey.SignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, message));
  EXPECT_EQ(wrongKey.LastHTTPStatusCode, 401);

  QVDAPIClient wrongPassword = client(*mPortal);
  // The password differs from the right one only by its last blank. Unlike the email address, it
  // must be sent untrimmed, or this sign-in would succeed.
  EXPECT_FALSE(wrongPassword.SignIn(PortalStandIn::kDemoEmail, "orvel-demo ", message));
  EXPECT_EQ(wrongPassword.LastHTTPStatusCode, 400);
  EXPECT_EQ(message, "Invalid login credentials");

  QVDAPIClient badToken = client(*mPortal, "forged");
  EXPECT_FALSE(badToken.Get("/v1/workspaces", message));
  EXPECT_EQ(badToken.LastHTTPStatusCode, 401);

  // The workspace belongs to another account, so a valid token is refused with 403 and a reason of
  // its own, not with the 401 of an unknown token.
  const QString stranger = mPortal->store().addAccount("other@orvel.test", "pw");
  const QString foreign = mPortal->addWorkspace("Elsewhere", stranger);
  QVDAPIClient signIn = client(*mPortal);
  QVDAPIClient member = client(*mPortal, signIn.SignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, message)->value("access_token").toString());
  EXPECT_FALSE(member.Get("/v1/workspaces/" + foreign + "/settings", message));
  EXPECT_EQ(member.LastHTTPStatusCode, 403);
  EXPECT_EQ(member.LastReasonCode, "WORKSPACE_FORBIDDEN");
}

TEST_F(PortalTest, AStalledReplyEndsAtTheTimeLimitAndShutdownAbortsARequest) {
  auto settings = QVDPortal::Settings();
  // Short enough to end the stalled sign-in quickly. The fault set below is never cleared in this
  // test, so the second sign-in stalls as well.
  settings.requestTimeoutMs = 300;
  QVDPortal::setSettings(settings);
  mPortal->setFault(PortalStandIn::kPasswordToken, {Fault::Kind::Stall});
  QString message;
  QVDAPIClient stalled = client(*mPortal);
  EXPECT_FALSE(stalled.SignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, message));
  EXPECT_EQ(message, "The portal did not answer in time. Check the network connection; your work is kept on this computer and is sent when the portal answers again.");

  // The limit is raised far above the 100 ms of the timer, so that the abort and not a time-out
  // ends the request; the two give different messages. The timer has to be started first, because
  // SignIn returns only once the request is over and the timer fires while it waits.
  settings.requestTimeoutMs = 60000;
  QVDPortal::setSettings(settings);
  QTimer::singleShot(100, [] { QVDAPIClient::AbortAll(); });
  QVDAPIClient aborted = client(*mPortal);
  EXPECT_FALSE(aborted.SignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, message));
  EXPECT_EQ(message, "The application is closing.");
}

// Serves mBytes as "lib.vexo" over https, with a certificate that the portal settings' CA file
// vouches for. Tests that change caFile or the file behind it take that acceptance away again.
class PortalDownloadTest : public PortalTest {
protected:
  void SetUp() override {
    PortalTest::SetUp();
    startTrustedDownloads();
    // A fatal failure in a called function only leaves that function, so SetUp has to look for it
    // and stop by itself.
    if (HasFatalFailure()) return;
    mPortal->addDownload("lib.vexo", mBytes);
  }
  QString digest() const { return QString::fromLatin1(QCryptographicHash::hash(mBytes, QCryptographicHash::Sha256).toHex()); }
  // 21 bytes a hundred times over, 2100 in all; digest() and the sizes in the tests are worked out
  // from this field, so it can be changed in one place.
  QByteArray mBytes = QByteArray("colour library bytes ").repeated(100);
};

TEST_F(PortalDownloadTest, ADownloadIsWrittenOnlyWhenSizeAndDigestMatch) {
  const QString destination = path("lib.vexo");
  struct Case {
    const char* name;
    QString address;
    QString sha;
    qint64 size;
    QString message;
  } failures[] = {
      {"not https", "http://127.0.0.1/downloads/lib.vexo", digest(), mBytes.size(), "The managed library download is invalid."},
      {"missing", mPortal->downloadURL("none.vexo"), digest(), 0, "The managed library download failed (HTTP 404)."},
      {"short", mPortal->downloadURL("lib.vexo"), digest(), mBytes.size() + 1, "The managed library download was incomplete."},
      {"long", mPortal->downloadURL("lib.vexo"), digest(), mBytes.size() - 1, "The managed library download was incomplete."},
      {"digest", mPortal->downloadURL("lib.vexo"), QString(64, 'a'), mBytes.size(), "The managed library checksum did not match."},
      {"no digest", mPortal->downloadURL("lib.vexo"), "", 0, "The managed library checksum did not match."},
  };
  // A file already stands at the destination, and each failure must leave its content as it was; a
  // download written straight into place would destroy it before the digest could be compared.
  QFile existing(destination);
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("old");
  existing.close();
  QVDAPIClient api = client(*mPortal);
  QString message;
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(api.DownloadFile(c.address, destination, c.sha, c.size, message));
    EXPECT_EQ(message, c.message);
    QFile file(destination);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "old");
  }
  // Blanks around the address and digest, and capitals in the digest, make no difference. This
  // success also replaces the "old" file.
  ASSERT_TRUE(api.DownloadFile(" " + mPortal->downloadURL("lib.vexo") + " ", destination, " " + digest().toUpper(), mBytes.size(), message))
      << message.toStdString();
  EXPECT_TRUE(QVDAPIClient::FileMatches(destination, digest(), mBytes.size()));
  EXPECT_FALSE(QVDAPIClient::FileMatches(destination, digest(), mBytes.size() + 1));
  EXPECT_FALSE(QVDAPIClient::FileMatches(path("absent"), digest(), 0));
}

TEST_F(PortalDownloadTest, TheCAFileIsTrustedAsItStandsAtEachRequest) {
  // The client keeps the file's certificates between requests: a file written over in between
  // is read again, both when it stops trusting the portal and when it trusts it once more.
  QFile ca(path("ca.pem"));
  ASSERT_TRUE(ca.open(QIODevice::ReadOnly));
  const QByteArray trusted = ca.readAll();
  ca.close();
  // Writes over the same path, so the settings stay as they are and only the content tells the
  // client of the change. An ASSERT in here leaves just the lambda.
  const auto writeCA = [&](const QByteArray& pem) {
    ASSERT_TRUE(ca.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ca.write(pem);
    ca.close();
  };
  // One client serves all three downloads; a new one for each would not show whether certificates
  // kept from an earlier request are used again.
  QVDAPIClient api = client(*mPortal);
  QString message;
  const auto downloads = [&] {
    return api.DownloadFile(mPortal->downloadURL("lib.vexo"), path("lib.vexo"), digest(), mBytes.size(), message);
  };
  ASSERT_TRUE(downloads()) << message.toStdString();
  // A newly made certificate that has nothing to do with the one the download server shows. The
  // next download must fail although "lib.vexo" is still there from the first.
  writeCA(TestCertificate::make().certificate.toPem());
  EXPECT_FALSE(downloads()) << "the certificate of the file as it was is still trusted";
  writeCA(trusted);
  EXPECT_TRUE(downloads()) << message.toStdString();
}

TEST_F(PortalDownloadTest, AnUntrustedCertificateIsRefused) {
  auto settings = QVDPortal::Settings();
  // Without the CA file nothing vouches for the server's own certificate, so the connection fails
  // before any content is taken and no file may appear.
  settings.caFile.clear();
  QVDPortal::setSettings(settings);
  QVDAPIClient api = client(*mPortal);
  QString message;
  EXPECT_FALSE(api.DownloadFile(mPortal->downloadURL("lib.vexo"), path("lib.vexo"), digest(), mBytes.size(), message));
  EXPECT_FALSE(message.isEmpty());
  EXPECT_FALSE(QFile::exists(path("lib.vexo")));
}

TEST_F(PortalDownloadTest, NoAnswerIsToldAsWhatHappenedAndWhatToDoNeverInTheNetworkLayersWords) {
  const QString advice =
      " Check the network connection; your work is kept on this computer and is sent when the portal answers again.";
  // Listening and closing again yields a port number on which nothing answers, so a connection to
  // it is refused at once.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 closedPort = closed.serverPort();
  closed.close();
  const QUrl downloads(mPortal->downloadURL("lib.vexo"));
  auto settings = QVDPortal::Settings();
  settings.requestTimeoutMs = 400;
  settings.caFile.clear();  // the downloads' certificate is then no one's we trust
  QVDPortal::setSettings(settings);
  // Collects what the listener is told, true for an answer and false for none. It is declared
  // before the listener's handle and so outlives it.
  QList<bool> told;
  const auto listening = QVDAPIClient::listenToReachability([&](bool answered) { told << answered; });
  const struct {
    const char* name;
    QString base;
    std::optional<Fault> fault;
    QString message;
  } cases[] = {
      {"refused", QStringLiteral("http://127.0.0.1:%1").arg(closedPort), {}, "The portal cannot be reached." + advice},
      {"reset", mPortal->baseURL(), Fault(Fault::Kind::Drop), "The portal cannot be reached." + advice},
      {"time-out", mPortal->baseURL(), Fault(Fault::Kind::Stall), "The portal did not answer in time." + advice},
      {"certificate refused", QStringLiteral("https://127.0.0.1:%1").arg(downloads.port()), {},
       "The portal's certificate was not accepted. Check the network connection and this computer's date and time; "
       "your work is kept on this computer and is sent when the portal answers again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without faults, so one that sets none of its own does not meet the one
    // before it.
    mPortal->clearFaults();
    if (c.fault) mPortal->setFault(PortalStandIn::kWorkspaces, *c.fault);
    told.clear();
    QVDAPIClient api(c.base, mPortal->publishableKey());
    // Any text that is not blank will do: it only has to get past the client's own check, as none
    // of these cases gets as far as an answer about the token.
    api.AccessToken = "token";
    QString message;
    EXPECT_FALSE(api.Get("/v1/workspaces", message));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(api.LastHTTPStatusCode, 0);
    EXPECT_FALSE(api.Refused()) << "an outage is no refusal of what was sent";
    // Exactly one report is expected for each request, which is why the list is emptied before
    // each call.
    EXPECT_EQ(told, QList<bool>({false}));
  }
  mPortal->clearFaults();
  // Only a refusal of what was sent counts as one; any answer says the portal is there.
  const struct {
    int status;
    bool refused;
  } answers[] = {{400, true}, {403, true}, {413, true}, {422, true}, {401, false}, {408, false}, {429, false}, {503, false}};
  // The statuses that are no refusal can pass without changing what was sent: 401 asks for a new
  // sign-in, 408 and 429 for another try later, and 503 for the service to come back. Even 503 is
  // reported as true, since something answered.
  for (const auto& a : answers) {
    SCOPED_TRACE(a.status);
    mPortal->setFault(PortalStandIn::kWorkspaces, Fault(Fault::Kind::Status, a.status, R"({"message":"No."})"));
    told.clear();
    QVDAPIClient api = client(*mPortal, "token");
    QString message;
    EXPECT_FALSE(api.Get("/v1/workspaces", message));
    EXPECT_EQ(api.Refused(), a.refused);
    EXPECT_EQ(told, QList<bool>({true}));
  }
}
