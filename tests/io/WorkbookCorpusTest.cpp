// Replays the fuzz corpus of the workbook reader through its fuzz target in the ordinary
// (sanitised) test build: every seed ends in a workbook or the IOException that names it.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(WorkbookCorpus, EverySeedEndsInAWorkbookOrTheClearError) {
  const QDir corpus(QStringLiteral(WORKBOOK_CORPUS));
  const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
  ASSERT_GE(seeds.size(), 20);
  for (const QString& seed : seeds) {
    QFile file(corpus.filePath(seed));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << seed.toStdString();
    const QByteArray bytes = file.readAll();
    SCOPED_TRACE(seed.toStdString());
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), 0);
  }
}

}  // namespace
