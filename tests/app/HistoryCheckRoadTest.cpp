// The check of the history after an unclean end, as the main window shows it.

#include <QDir>
#include <QFile>
#include <QTimer>

#include "PortalAppFixture.h"
#include "platform/UserActivity.h"
#include "job_store/JobStore.h"
#include "texts/Translations.h"

namespace {

class HistoryCheckRoadTest : public PortalAppTest {};

// While the check runs behind the window, the status line says so; once it found the history
// sound, it says that. The operator's input holds the check
// back, which keeps it running here until the test lets it go on.
TEST_F(HistoryCheckRoadTest, TheStatusLineSaysThatTheCheckRunsAndWhenItFoundTheHistorySound) {
  QDir().mkpath(dataFolder());
  {
    const auto history = T7NApp::OpenHistoryDatabase(dataFolder());
    ASSERT_TRUE(history);
    history->prepare("insert into history (id, title, data) values ('job-1', 'job 1', ?)")
        .bindText(1, QString(20000, 'a'))
        .step();
  }
  ASSERT_TRUE(QFile::remove(dataFile("history.db.closed")));  // as a killed run leaves it

  QTimer acting;
  QObject::connect(&acting, &QTimer::timeout, [] { UserActivity::noteInput(); });
  UserActivity::noteInput();
  acting.start(100);
  start();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->statusText(), Translations::kCheckingTheHistory());

  acting.stop();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->statusText() == Translations::kHistoryCheckedSound(); }, 20000))
      << window->statusText().toStdString();
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

}  // namespace
