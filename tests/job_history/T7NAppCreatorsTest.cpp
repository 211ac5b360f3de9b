/*
 * Checks how creators of history jobs are labelled and offered for choice. Options are gathered
 * from the signed-in user, the local history rows and the creators the portal reported, then
 * merged by normalised user identifier and cut to what the user may see. The tests set the portal
 * state, add rows or suggestions and compare the whole list, order included.
 */
#include <QJsonArray>

#include "job_store/T7NAppFixture.h"

namespace {

class T7NAppCreators : public T7NAppTest {
protected:
  void SetUp() override {
    T7NAppTest::SetUp();
    start();
  }

  void addLocalJob(const QString& workspace, const QString& creator, const QString& email) {
    // Every row gets the same identifier, as these tests look only at the workspace and creator
    // columns.
    jobStore.history()
        ->prepare("insert into history (id, workspace_id, created_by_user_id, created_by_email) values ('x', ?, ?, ?)")
        .bindText(1, workspace)
        .bindText(2, creator)
        .bindText(3, email)
        .step();
  }
  // The creators the portal reports for the workspace's cloud history.
  void portalCreators(const QList<QStringList>& creators) {
    QJsonArray options;
    for (const QStringList& c : creators) options.append(QJsonObject{{"user_id", c[0]}, {"display_name", c[1]}, {"verified_email", c[2]}});
    // The suggestions carry the access key of the current sign-in, so sign in before calling this,
    // and call it again after signing in with other rights.
    portalState.setHistorySuggestionData(
        QJsonObject{{"scope", portalState.HistorySuggestionAccessKey()}, {"creator_options", options}});
  }
  using Options = QList<T7NApp::CreatorOption>;
};

TEST_F(T7NAppCreators, LabelsPreferNamesThenTheRememberedAddress) {
  signIn();
  struct Case {
    QString user, name, email, expected;
  };
  // The order is trimmed name, trimmed address, the signed-in user's own address, then a general
  // text. ' USER-A ' matches user-a despite case and spaces. A blank identifier has its own text.
  for (const Case& c : {Case{"user-b", " Bea ", "bea@example.com", "Bea"}, Case{"user-b", "", " bea@example.com ", "bea@example.com"},
                        Case{" USER-A ", "", "", kEmail}, Case{"user-b", "", "", "Workspace user"},
                        Case{"  ", "", "", "Creator not recorded"}}) {
    EXPECT_EQ(T7NApp::CreatorLabelFor(portalState, c.user, c.name, c.email), c.expected) << c.user.toStdString();
  }
  portalState.setSignedInUser(kUser, {});
  EXPECT_EQ(T7NApp::CreatorLabelFor(portalState, kUser, "", ""), "Workspace user");
  // An empty creator must not match an empty signed-in identifier, or it would be given that
  // user's address.
  portalState.setSignedInUser({}, kEmail);
  EXPECT_EQ(T7NApp::CreatorLabelFor(portalState, "", "", ""), "Creator not recorded");
  EXPECT_EQ(T7NApp::CreatorLabelFor(portalState, kUser, "", ""), "Workspace user");
}

TEST_F(T7NAppCreators, OptionsStartWithTheSignedInUser) {
  EXPECT_TRUE(T7NApp::HistoryCreatorOptions(portalState, std::nullopt).isEmpty());

  signIn();
  EXPECT_EQ(T7NApp::HistoryCreatorOptions(portalState, std::nullopt), (Options{{kUser, kEmail}}));
  // A blank address counts as none, and the own entry then reads 'Me'.
  portalState.setSignedInUser(kUser, "  ");
  EXPECT_EQ(T7NApp::HistoryCreatorOptions(portalState, std::nullopt), (Options{{kUser, "Me"}}));
}

TEST_F(T7NAppCreators, LocalAndPortalCreatorsMergeAndSortByLabel) {
  signIn();
  addLocalJob(kWorkspace, " USER-A ", "");  // the own user, without an address here
  addLocalJob(kWorkspace, "user-z", "zed@example.com");
  addLocalJob(kWorkspace, "User-C", " carl@example.com ");
  addLocalJob(kWorkspace, "  ", "nobody@example.com");
  addLocalJob("ws-2", "user-elsewhere", "else@example.com");
  portalCreators({{" user-c ", "Carl", ""}, {"user-b", "", ""}, {"user-d", "Anna", "anna@example.com"}});

  // 'User-C' and ' user-c ' become one entry under the portal's name. The blank creator and the
  // one from ws-2 drop out. The own user stays first, outside the sorting by label.
  EXPECT_EQ(T7NApp::HistoryCreatorOptions(portalState, std::nullopt),
            (Options{{kUser, "Workspace user"}, {"user-d", "Anna — anna@example.com"}, {"user-c", "Carl"},
                     {"user-b", "Workspace user"}, {"user-z", "zed@example.com"}}));
}

TEST_F(T7NAppCreators, CreatorsTheUserMayNotSeeAreLeftOut) {
  // Without ownership or the right to view all, both the local and the portal's other creators are
  // withheld.
  signIn(false);
  addLocalJob(kWorkspace, "user-z", "zed@example.com");
  portalCreators({{"user-b", "Bea", ""}});
  EXPECT_EQ(T7NApp::HistoryCreatorOptions(portalState, std::nullopt), (Options{{kUser, kEmail}}));

  signIn(false, true);  // the right to view all history
  portalCreators({{"user-b", "Bea", ""}});
  EXPECT_EQ(T7NApp::HistoryCreatorOptions(portalState, std::nullopt), (Options{{kUser, kEmail}, {"user-b", "Bea"}, {"user-z", "zed@example.com"}}));
}

}  // namespace
