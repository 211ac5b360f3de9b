// The history is SQLCipher's own file: the library's shell reads one the program wrote, given its
// key and page size, and the program takes one the shell wrote as its history.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <optional>

#include "job_store/T7NAppFixture.h"
#include "support/MeasuredJob.h"

namespace {

class HistoryFileFormatTest : public T7NAppTest, public ::testing::WithParamInterface<int> {
protected:
  void SetUp() override {
    T7NAppTest::SetUp();
    shell = QStandardPaths::findExecutable("sqlcipher");
    if (shell.isEmpty()) GTEST_SKIP() << "SQLCipher's shell (the Debian package sqlcipher) is not installed";
    signIn();
    start();
  }
  void TearDown() override {
    closeDatabases();
    T7NAppTest::TearDown();
  }

  static QString quoted(const QString& text) { return "'" + QString(text).replace("'", "''") + "'"; }
  // The statements that open the history in the shell, as the program opens it.
  static QString keyed(int pageSize) {
    return QString("PRAGMA key = %1; PRAGMA cipher_page_size = %2;\n")
        .arg(quoted(StorageSettings::historyDatabaseKey()))
        .arg(pageSize);
  }

  // The lines the shell prints for the statements on the file; none when it reports an error.
  std::optional<QStringList> inShell(const QString& file, const QString& sql) const {
    QProcess process;
    process.start(shell, {"-batch", "-bail", file});
    if (!process.waitForStarted()) return std::nullopt;
    process.write(sql.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }

  QString shell;
};

TEST_F(HistoryFileFormatTest, TheShellListsTheJobsOfAHistoryTheProgramWrote) {
  ASSERT_TRUE(MeasuredJob::saved(jobStore, "Morning run", 24));
  ASSERT_TRUE(MeasuredJob::saved(jobStore, "Evening run", 500));
  closeDatabases();

  const auto listed = inShell(historyFile(), keyed(Sqlite::Connection::kLargePages) +
                                                 "select title, (select count(*) from colors where job_id = id) "
                                                 "from history order by rowid;\nPRAGMA integrity_check;\n");
  ASSERT_TRUE(listed) << "the shell read the history at 4 KiB pages";
  EXPECT_EQ(*listed, (QStringList{"morning run|24", "evening run|500", "ok"}));
  EXPECT_FALSE(inShell(historyFile(), keyed(Sqlite::Connection::kSmallPages) + "select count(*) from history;"))
      << "the pages are not those of the library's default";
}

// The shell copies a history the program wrote into a file of its own, at either page size; the
// program opens it as its history at the next start, lists its jobs and saves into it.
TEST_P(HistoryFileFormatTest, TheProgramTakesAHistoryTheShellWroteAsItsOwn) {
  ASSERT_TRUE(MeasuredJob::saved(jobStore, "Written by the program", 24));
  closeDatabases();
  const QString copy = path("copy.db");
  ASSERT_TRUE(inShell(historyFile(), keyed(Sqlite::Connection::kLargePages) +
                                         QString("ATTACH DATABASE %1 AS copy KEY %2;\nPRAGMA copy.cipher_page_size = %3;\n"
                                                 "SELECT sqlcipher_export('copy');\nDETACH DATABASE copy;\n")
                                             .arg(quoted(copy), quoted(StorageSettings::historyDatabaseKey()))
                                             .arg(GetParam())));
  ASSERT_TRUE(QFile::remove(historyFile()));
  ASSERT_TRUE(QFile::rename(copy, historyFile()));

  restart();
  ASSERT_TRUE(jobStore.history()) << "the shell's file opened as the history";
  EXPECT_EQ(jobStore.history()->cipherPageSize(), GetParam());
  EXPECT_EQ(rows(*jobStore.history(), "select title from history"), QStringList{"written by the program"});
  ASSERT_TRUE(MeasuredJob::saved(jobStore, "Written after the shell", 24));
  EXPECT_EQ(count(*jobStore.history(), "colors"), 48);
  closeDatabases();
  EXPECT_EQ(inShell(historyFile(), keyed(GetParam()) + "select count(*) from history;\n"), QStringList{"2"});
}

INSTANTIATE_TEST_SUITE_P(PageSize, HistoryFileFormatTest,
                         ::testing::Values(Sqlite::Connection::kLargePages, Sqlite::Connection::kSmallPages),
                         [](const auto& info) { return info.param == Sqlite::Connection::kLargePages ? "Large" : "Small"; });

}  // namespace
