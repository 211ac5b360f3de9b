#include "support/ZipFixture.h"

#include <QFile>
#include <gtest/gtest.h>
#include <zip.h>

void writeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& entries) {
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr) << "libzip error " << error;
  for (const auto& [name, content] : entries) {
    // libzip keeps the buffer until zip_close, so each entry gets its own copy.
    const size_t size = size_t(content.size());
    void* copy = malloc(size ? size : 1);
    memcpy(copy, content.constData(), size);
    zip_source_t* source = zip_source_buffer(archive, copy, size, 1);
    ASSERT_NE(source, nullptr);
    ASSERT_GE(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0) << zip_strerror(archive);
  }
  ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}
