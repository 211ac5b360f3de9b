/*
 * Builds a ZIP file with libzip from entries held in memory, each failing step ending writeZip
 * with a fatal GoogleTest failure that does not by itself end the calling test.
 */
#include "support/ZipFixture.h"

#include <QFile>
#include <gtest/gtest.h>
#include <zip.h>

void writeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& entries) {
  int error = 0;
  // ZIP_TRUNCATE drops whatever an existing file at the path held, so the entries are added to an
  // empty archive.
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr) << "libzip error " << error;
  // libzip reads the buffers when it closes the archive; `entries` outlives that.
  for (const auto& [name, content] : entries) {
    // The final 0 tells libzip not to free the buffer, which still belongs to the QByteArray.
    zip_source_t* source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
    ASSERT_NE(source, nullptr);
    ASSERT_GE(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0) << zip_strerror(archive);
  }
  ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}
