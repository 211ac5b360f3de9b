#include "io/ZipPackage.h"

#include <QFile>
#include <memory>
#include <zip.h>

#include "io/WorkbookFault.h"

namespace ExcelReader {

namespace {

QString libzipMessage(zip_error_t* error) { return QString::fromUtf8(zip_error_strerror(error)); }

QString libzipMessage(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  QString message = libzipMessage(&error);
  zip_error_fini(&error);
  return message;
}

struct EntryCloser {
  void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

}  // namespace

ZipPackage::ZipPackage(const QString& path) {
  int code = ZIP_ER_OK;
  mArchive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
  if (!mArchive) {
    if (code == ZIP_ER_NOZIP)
      throw WorkbookFault(QStringLiteral("the file is not a ZIP package, so it is no Office Open XML workbook. Save it "
                                         "from the spreadsheet program as an Excel workbook (.xlsx) without a password."));
    if (code == ZIP_ER_OPEN || code == ZIP_ER_NOENT || code == ZIP_ER_READ)
      throw WorkbookFault(QStringLiteral("the file cannot be opened (%1).").arg(libzipMessage(code)));
    throw WorkbookFault(QStringLiteral("its ZIP directory is damaged (%1).").arg(libzipMessage(code)));
  }
  const zip_int64_t count = zip_get_num_entries(mArchive, 0);
  for (zip_int64_t index = 0; index < count; ++index) {
    const char* name = zip_get_name(mArchive, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
    if (!name) continue;
    const QString folded = QString::fromUtf8(name).toCaseFolded();
    if (mIndexByName.contains(folded))
      mRepeatedNames.insert(folded);
    else
      mIndexByName.insert(folded, index);
  }
}

ZipPackage::~ZipPackage() {
  if (mArchive) zip_discard(mArchive);
}

std::optional<QByteArray> ZipPackage::read(const QString& name) {
  const QString folded = name.toCaseFolded();
  const auto found = mIndexByName.constFind(folded);
  if (found == mIndexByName.constEnd()) return std::nullopt;
  if (mRepeatedNames.contains(folded))
    throw WorkbookFault(QStringLiteral("the package holds more than one part named %1.").arg(name));

  const std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(mArchive, zip_uint64_t(*found), 0));
  if (!entry) {
    const int code = zip_error_code_zip(zip_get_error(mArchive));
    if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_WRONGPASSWD)
      throw WorkbookFault(QStringLiteral("%1 is encrypted.").arg(name));
    throw WorkbookFault(QStringLiteral("%1 cannot be unpacked (%2).").arg(name, libzipMessage(zip_get_error(mArchive))));
  }

  QByteArray content;
  char chunk[64 * 1024];
  for (;;) {
    const zip_int64_t got = zip_fread(entry.get(), chunk, sizeof chunk);
    if (got < 0)
      throw WorkbookFault(QStringLiteral("%1 is damaged (%2).").arg(name, libzipMessage(zip_file_get_error(entry.get()))));
    if (got == 0) break;
    if (content.size() + got > kPartLimit)
      throw WorkbookFault(QStringLiteral("%1 inflates to more than 64 MiB, more than a workbook part may hold here.").arg(name));
    mInflated += got;
    if (mInflated > kPackageLimit)
      throw WorkbookFault(QStringLiteral("its parts inflate to more than 256 MiB in all, more than a workbook may hold here."));
    content.append(chunk, got);
  }
  return content;
}

}  // namespace ExcelReader
