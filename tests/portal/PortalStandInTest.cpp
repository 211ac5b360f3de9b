// The stand-in portal's own answers and refusals, asked without the client's checks in front of
// them.
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUuid>

#include "support/PortalFixture.h"

namespace {

// The status of a GET carrying exactly the headers given (an empty one is left out).
int statusOf(const QString& url, const QByteArray& apikey, const QByteArray& authorization) {
  // Declared before the reply so that it is destroyed after it: a manager owns its replies as
  // children and would otherwise delete this one before the unique_ptr does so again.
  QNetworkAccessManager manager;
  QNetworkRequest request{QUrl(url)};
  if (!apikey.isEmpty()) request.setRawHeader("apikey", apikey);
  if (!authorization.isEmpty()) request.setRawHeader("Authorization", authorization);
  std::unique_ptr<QNetworkReply> reply(manager.get(request));
  // The reply arrives through this thread's event loop, which qWaitFor keeps turning. After five
  // seconds the result is -1, a status no case expects, so a stalled request fails its case
  // instead of hanging.
  if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 5000)) return -1;
  return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

}  // namespace

TEST_F(PortalTest, TheStandInRefusesMissingOrWrongKeysAndTokensAndStrangers) {
  QString message;
  // Signs in anew at each call and gives the whole header value. A refused sign-in gives "Bearer "
  // without a token, which then fails the cases that expect 403 and 200.
  const auto signInToken = [&] {
    QVDAPIClient client(mPortal->baseURL(), mPortal->publishableKey());
    const auto reply = client.SignIn(PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, message);
    return "Bearer " + (reply ? reply->value("access_token").toString().toUtf8() : QByteArray());
  };
  const QByteArray bearer = signInToken();
  // Has to stand between the two sign-ins: the first token must still be accepted in the
  // membership cases, and only the second is to be expired from the start.
  mPortal->setAccessTokenLifetime(0);
  const QByteArray expired = signInToken();
  const QString stranger = mPortal->store().addAccount("other@orvel.test", "pw");
  const QString foreign = mPortal->addWorkspace("Elsewhere", stranger);
  const QByteArray key = mPortal->publishableKey().toUtf8();
  const QString rest = mPortal->baseURL() + "/functions/v1/qvd-api/v1/workspaces";

  // The last two cases carry the same key and token and differ only in the workspace, so the 403
  // comes from membership and not from the sign-in. "Bearer " is seven characters long, so mid(7)
  // leaves the bare token.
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

// The page of QC jobs tells each asker their right to edit each job, as the record route does:
// the creator and the workspace's owners may, another member who views all history may not; the
// records are otherwise the jobs' search form, whatever their names hold.
TEST_F(PortalTest, TheJobsPageTellsEachAskerTheirRightToEditEachJob) {
  const QString member = mPortal->store().addAccount("member@orvel.test", "pw");
  // Without the right to view all history the member's page could not be expected to match the
  // whole list in "stored", as it is below for both askers.
  mPortal->store().addMember(mDemo.workspaceID, member, {.canViewAllHistory = true});
  // The name imitates members of the record's own JSON and ends in an unclosed brace, so a page
  // put together by searching the records' text would go wrong on it.
  const QString tricky = R"(Job "can_edit":true, "record_kind":"job" {)";
  mPortal->addQcJob(mDemo.workspaceID, member,
                    {.captureID = QUuid::createUuid().toString(QUuid::WithoutBraces), .name = tricky,
                     .measuredAt = QDateTime::currentDateTimeUtc(), .patches = {"Cyan"}});
  const QList<QJsonObject> stored = mPortal->store().qcJobPage(mDemo.workspaceID, {}, 0, 50).records();
  const QString key = mPortal->publishableKey();
  const QString page = mPortal->baseURL() + "/functions/v1/qvd-api/v1/workspaces/" + mDemo.workspaceID +
                       "/qc-jobs?limit=50&offset=0";
  // A time-out gives an empty object, whose total reads as 0. The store holds at least the job
  // added above, so the comparison of totals then stops the test.
  const auto pageAskedBy = [&](const QString& email, const QString& password) {
    QString message;
    QVDAPIClient client(mPortal->baseURL(), key);
    const auto signedIn = client.SignIn(email, password, message);
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(page)};
    request.setRawHeader("apikey", key.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + (signedIn ? signedIn->value("access_token").toString().toUtf8() : ""));
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 5000)) return QJsonObject();
    return QJsonDocument::fromJson(reply->readAll()).object();
  };
  const struct {
    const char* who;
    QString email, password;
    QString editsOnlyOf;  // empty: every job
  } cases[] = {
      {"the owner", PortalStandIn::kDemoEmail, PortalStandIn::kDemoPassword, {}},
      {"a member", "member@orvel.test", "pw", member},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    const QJsonObject answer = pageAskedBy(c.email, c.password);
    ASSERT_EQ(answer.value("total").toInteger(), stored.size());
    EXPECT_EQ(answer.value("workspace_id").toString(), mDemo.workspaceID);
    EXPECT_FALSE(answer.value("correlation_id").toString().isEmpty());
    const QJsonArray records = answer.value("records").toArray();
    ASSERT_EQ(records.size(), stored.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
      QJsonObject record = records[i].toObject();
      const QString creator = record.value("created_by").toString();
      // Taking "can_edit" out also leaves the rest of the record to be compared whole with the
      // stored form. For the member the expected value is true on the job added above and false on
      // a job someone else created; a missing value is undefined and equals neither.
      EXPECT_EQ(record.take("can_edit"), QJsonValue(c.editsOnlyOf.isEmpty() || creator == c.editsOnlyOf))
          << record.value("job_name").toString().toStdString();
      EXPECT_EQ(record, stored[i]);
    }
    EXPECT_EQ(records[0].toObject().value("job_name").toString(), tricky);
  }
}
