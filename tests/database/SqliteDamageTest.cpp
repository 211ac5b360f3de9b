// A page whose content is damaged though it passes its check, as a fault of the program that
// wrote it leaves it, is told as damage by every statement that reads it, whatever the file's
// origin, and the connection remembers that it found it.
#include "database/Sqlite.h"
#include "support/ResignedPages.h"
#include "support/TempFolder.h"

namespace {

using Sqlite::Connection;
using Sqlite::SqliteException;

class SqliteDamageTest : public TempFolderTest {};

TEST_F(SqliteDamageTest, AnIndexPageWhoseCellPointsOutsideItIsToldAsDamage) {
  const QString rawKey = "x'" + QString("0123456789abcdef").repeated(4) + "'";
  const struct {
    const char* what;
    QString key;
    Connection::Origin origin;
  } cases[] = {
      {"our own file under a passphrase", "passphrase", Connection::Origin::Ours},
      {"our own file under a raw key", rawKey, Connection::Origin::Ours},
      {"a file from outside", "passphrase", Connection::Origin::Outside},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString file = path(QStringLiteral("indexed-%1.db").arg(++round));
    {
      Connection writing(file, c.key, Connection::OpenMode::Create);
      writing.exec("create table job (id text, title text); create index job_id on job (id);"
                   "with recursive n(x) as (select 1 union all select x + 1 from n where x < 600) "
                   "insert into job select printf('job-%05d', x), printf('Job %d', x) from n;");
    }
    ASSERT_GT(PointIndexCellsOutside(file, c.key), 1);

    Connection reading(file, c.key, Connection::OpenMode::OpenExisting, c.origin);
    Sqlite::Statement scan = reading.prepare("select count(title) from job not indexed");
    ASSERT_TRUE(scan.step());
    EXPECT_EQ(scan.columnInt64(0), 600) << "the table's own pages are whole";
    EXPECT_FALSE(reading.foundDamaged());
    // Unchecked, both read the damaged pages as if they were whole: the count from the index's
    // cells alone, the lookup from a cell made of the cipher's bytes.
    for (const char* statement : {"select count(*) from job", "select title from job where id = 'job-00300'"}) {
      SCOPED_TRACE(statement);
      try {
        Sqlite::Statement indexed = reading.prepare(statement);
        while (indexed.step()) {
        }
        ADD_FAILURE() << "the damaged index read as whole";
      } catch (const SqliteException& error) {
        EXPECT_TRUE(error.damage()) << error.what();
      }
    }
    EXPECT_TRUE(reading.foundDamaged());
  }
}

}  // namespace
