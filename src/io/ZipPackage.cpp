/*
 * Indexes the entries of a ZIP archive by case-folded name and inflates a chosen one in pieces of
 * up to 64 KiB. The constructor builds the index, open looks a name up in it and starts the entry,
 * and Part::next delivers the bytes while adding them to the part's own total and to the
 * package's. A Part refers back to its package for that shared total, so the package must outlive
 * its parts. Failures of libzip leave here as WorkbookFault with libzip's message.
 */
#include "io/ZipPackage.h"

#include <QFile>
#include <zip.h>

#include "io/WorkbookFault.h"

namespace ExcelReader {

namespace {

QString libzipMessage(zip_error_t* error) { return QString::fromUtf8(zip_error_strerror(error)); }

QString libzipMessage(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // The text belongs to `error`, so it is copied into the QString before zip_error_fini releases
  // it.
  QString message = libzipMessage(&error);
  zip_error_fini(&error);
  return message;
}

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
  try {
    const zip_int64_t count = zip_get_num_entries(mArchive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
      // libzip converts the name to UTF-8 whatever encoding it guesses, which the fromUtf8 below
      // needs.
      const char* name = zip_get_name(mArchive, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
      if (!name) continue;
      const QString folded = QString::fromUtf8(name).toCaseFolded();
      // "xl/Workbook.xml" and "xl/workbook.xml" fold to one key. The repeat is only noted here, so
      // it raises a fault when that part is asked for and does not stop the package from opening.
      if (mIndexByName.contains(folded))
        mRepeatedNames.insert(folded);
      else
        mIndexByName.insert(folded, index);
    }
  } catch (...) {
    zip_discard(mArchive);  // no destructor runs for a constructor that throws
    throw;
  }
}

ZipPackage::~ZipPackage() {
  if (mArchive) zip_discard(mArchive);
}

std::unique_ptr<ZipPackage::Part> ZipPackage::open(const QString& name) {
  // Must fold just as the constructor does, or the lookup misses.
  const QString folded = name.toCaseFolded();
  const auto found = mIndexByName.constFind(folded);
  if (found == mIndexByName.constEnd()) return nullptr;
  if (mRepeatedNames.contains(folded))
    throw WorkbookFault(QStringLiteral("the package holds more than one part named %1.").arg(name));

  zip_file_t* entry = zip_fopen_index(mArchive, zip_uint64_t(*found), 0);
  if (!entry) {
    const int code = zip_error_code_zip(zip_get_error(mArchive));
    if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_WRONGPASSWD)
      throw WorkbookFault(QStringLiteral("%1 is encrypted.").arg(name));
    throw WorkbookFault(QStringLiteral("%1 cannot be unpacked (%2).").arg(name, libzipMessage(zip_get_error(mArchive))));
  }
  return std::make_unique<Part>(*this, name, entry);
}

ZipPackage::Part::Part(ZipPackage& package, QString name, zip_file* entry)
    : mPackage(package), mName(std::move(name)), mEntry(entry) {}

// The Part owns the entry handle it was given and closes it here.
ZipPackage::Part::~Part() { zip_fclose(mEntry); }

QByteArray ZipPackage::Part::next() {
  constexpr qint64 kPiece = 64 * 1024;
  QByteArray piece(kPiece, Qt::Uninitialized);
  const zip_int64_t got = zip_fread(mEntry, piece.data(), zip_uint64_t(piece.size()));
  if (got < 0)
    throw WorkbookFault(QStringLiteral("%1 is damaged (%2).").arg(mName, libzipMessage(zip_file_get_error(mEntry))));
  // Counted before the test, so a part of exactly 64 MiB passes and one beyond it fails within a
  // piece of the limit.
  mInflated += got;
  if (mInflated > kPartLimit)
    throw WorkbookFault(QStringLiteral("%1 inflates to more than 64 MiB, more than a workbook part may hold here.").arg(mName));
  // This total never goes down: a part opened and read twice counts twice.
  mPackage.mInflated += got;
  if (mPackage.mInflated > kPackageLimit)
    throw WorkbookFault(QStringLiteral("its parts inflate to more than 256 MiB in all, more than a workbook may hold here."));
  // Cuts off the bytes zip_fread did not fill. At the end of the entry it returns 0, which leaves
  // the empty piece that tells the reader to stop.
  piece.truncate(got);
  return piece;
}

}  // namespace ExcelReader
