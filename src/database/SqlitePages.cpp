#include "database/SqlitePages.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <limits>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace SqlitePages {

namespace {

// How SQLCipher 3 (the version this program links, with its defaults) writes a file: a random
// salt in the first 16 bytes, pages each enciphered with AES-256-CBC under a key drawn from the
// passphrase and the salt, and at the end of each page its IV and an HMAC-SHA1 of the
// enciphered bytes, the IV and the page number, the whole rounded up to the cipher's block.
// The pages are of 1 KiB in the files made before, of 4 KiB in the histories made since; the
// size is nowhere in the clear, so both are tried.
constexpr int kCipherPageSizes[] = {4096, 1024};
constexpr int kSaltSize = 16;
constexpr int kIVSize = 16;
constexpr int kMacSize = 20;
constexpr int kCipherReserved = 48;
constexpr int kKeySize = 32;
constexpr int kKeyIterations = 64000;
constexpr int kMacKeyIterations = 2;
constexpr unsigned char kMacSaltMask = 0x3a;
// Pages tried for one that passes its check when the first one does not: the first ones, then
// as many more spread over the rest of the file, past a damaged stretch at its head.
constexpr quint32 kPagesTriedForTheKey = 64;
constexpr quint32 kPagesTriedBeyond = 960;

const QByteArray kPlainMagic("SQLite format 3\0", 16);
constexpr int kFirstPageHeader = 100;

enum PageType : unsigned char { kInteriorIndex = 0x02, kInteriorTable = 0x05, kLeafIndex = 0x0a, kLeafTable = 0x0d };

quint32 u32(const QByteArray& bytes, qsizetype at) {
  if (at < 0 || at + 4 > bytes.size()) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
  return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

int u16(const QByteArray& bytes, qsizetype at) {
  if (at < 0 || at + 2 > bytes.size()) return -1;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
  return int(b[0]) << 8 | int(b[1]);
}

// SQLite's variable-length integer at `at`, which moves past it; none when it runs off the end.
std::optional<qint64> varint(const QByteArray& bytes, qsizetype& at) {
  quint64 value = 0;
  for (int i = 0; i < 9; ++i) {
    if (at >= bytes.size()) return std::nullopt;
    const auto byte = static_cast<unsigned char>(bytes[at++]);
    if (i == 8) return qint64(value << 8 | byte);
    value = value << 7 | (byte & 0x7f);
    if (!(byte & 0x80)) return qint64(value);
  }
  return std::nullopt;
}

qint64 bigEndian(const char* from, int bytes) {
  qint64 value = static_cast<signed char>(from[0]);  // the sign comes with the first byte
  for (int i = 1; i < bytes; ++i) value = value << 8 | static_cast<unsigned char>(from[i]);
  return value;
}

// The values of a record (SQLite's record format); none when it does not parse.
std::optional<QVariantList> recordValues(const QByteArray& payload) {
  qsizetype at = 0;
  const auto headerSize = varint(payload, at);
  if (!headerSize || *headerSize < at || *headerSize > payload.size()) return std::nullopt;
  QList<qint64> types;
  while (at < *headerSize) {
    const auto type = varint(payload, at);
    if (!type || *type < 0) return std::nullopt;
    types << *type;
  }
  static constexpr int kIntegerBytes[] = {0, 1, 2, 3, 4, 6, 8};
  QVariantList values;
  qsizetype body = *headerSize;
  for (const qint64 type : types) {
    qint64 size = 0;
    if (type >= 1 && type <= 6) size = kIntegerBytes[type];
    else if (type == 7) size = 8;
    else if (type >= 12) size = (type - 12) / 2;
    else if (type == 10 || type == 11) return std::nullopt;
    if (body + size > payload.size()) return std::nullopt;
    const char* value = payload.constData() + body;
    if (type == 0) values << QVariant();
    else if (type <= 6) values << QVariant(bigEndian(value, int(size)));
    else if (type == 7) {
      const quint64 bits = quint64(bigEndian(value, 8));
      double number = 0;
      std::memcpy(&number, &bits, sizeof number);
      values << QVariant(number);
    } else if (type == 8 || type == 9) values << QVariant(qint64(type - 8));
    else if (type % 2 == 0) values << QVariant(QByteArray(value, size));
    else values << QVariant(QString::fromUtf8(value, size));
    body += size;
  }
  return values;
}

// The raw cipher key of a key written as x'<64 hexadecimal digits>', as SQLCipher takes it.
std::optional<QByteArray> rawKey(const QString& key) {
  static const QRegularExpression raw(QStringLiteral("^x'([0-9a-fA-F]{64})'$"));
  const auto match = raw.match(key);
  if (!match.hasMatch()) return std::nullopt;
  return QByteArray::fromHex(match.captured(1).toLatin1());
}

QByteArray derived(const QByteArray& secret, const QByteArray& salt, int iterations) {
  QByteArray key(kKeySize, '\0');
  PKCS5_PBKDF2_HMAC_SHA1(secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                         int(salt.size()), iterations, kKeySize, reinterpret_cast<unsigned char*>(key.data()));
  return key;
}

}  // namespace

struct File::Cipher {
  QByteArray key;
  QByteArray macKey;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> decipher{EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free};
  std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac{EVP_MAC_fetch(nullptr, "HMAC", nullptr), &EVP_MAC_free};
  std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> check{nullptr, &EVP_MAC_CTX_free};

  Cipher(const QString& passphrase, const QByteArray& salt) {
    key = rawKey(passphrase).value_or(QByteArray());
    if (key.isEmpty()) key = derived(passphrase.toUtf8(), salt, kKeyIterations);
    QByteArray macSalt = salt;
    for (char& byte : macSalt) byte = char(byte ^ kMacSaltMask);
    macKey = derived(key, macSalt, kMacKeyIterations);
    if (mac) check.reset(EVP_MAC_CTX_new(mac.get()));
  }

  // Whether the page's check matches: its bytes from `from`, its IV and its number.
  bool authentic(const QByteArray& page, int from, quint32 number) {
    if (!check) return false;
    char digest[] = "SHA1";
    const OSSL_PARAM parameters[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                     OSSL_PARAM_construct_end()};
    const auto* bytes = reinterpret_cast<const unsigned char*>(page.constData());
    const unsigned char littleEndian[4] = {static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8),
                                           static_cast<unsigned char>(number >> 16), static_cast<unsigned char>(number >> 24)};
    const int checked = int(page.size()) - kCipherReserved + kIVSize;
    unsigned char out[EVP_MAX_MD_SIZE];
    std::size_t length = 0;
    if (EVP_MAC_init(check.get(), reinterpret_cast<const unsigned char*>(macKey.constData()), std::size_t(macKey.size()),
                     parameters) != 1 ||
        EVP_MAC_update(check.get(), bytes + from, std::size_t(checked - from)) != 1 ||
        EVP_MAC_update(check.get(), littleEndian, sizeof littleEndian) != 1 ||
        EVP_MAC_final(check.get(), out, &length, sizeof out) != 1 || length < std::size_t(kMacSize))
      return false;
    return std::memcmp(out, bytes + checked, kMacSize) == 0;
  }

  // The page's usable bytes deciphered, from `from` on; empty on failure.
  QByteArray plain(const QByteArray& page, int from) {
    const int usable = int(page.size()) - kCipherReserved;
    const int size = usable - from;
    QByteArray out(usable, '\0');
    const auto* iv = reinterpret_cast<const unsigned char*>(page.constData() + usable);
    int written = 0;
    int last = 0;
    if (!decipher ||
        EVP_DecryptInit_ex(decipher.get(), EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), iv) != 1 ||
        EVP_CIPHER_CTX_set_padding(decipher.get(), 0) != 1 ||
        EVP_DecryptUpdate(decipher.get(), reinterpret_cast<unsigned char*>(out.data() + from), &written,
                          reinterpret_cast<const unsigned char*>(page.constData() + from), size) != 1 ||
        EVP_DecryptFinal_ex(decipher.get(), reinterpret_cast<unsigned char*>(out.data() + from + written), &last) != 1)
      return {};
    return out;
  }
};

File::File(const QString& path, const QString& key, const QByteArray& keptSalt) : mFile(path) {
  if (!mFile.open(QIODevice::ReadOnly)) return;
  if (key.isEmpty()) {
    mFile.seek(0);
    readHeader(mFile.read(kFirstPageHeader));
    mReadable = mPageSize > 0;
  } else {
    mFile.seek(0);
    const QByteArray own = mFile.read(kSaltSize);
    QList<QByteArray> salts;
    if (own.size() == kSaltSize) salts << own;
    if (keptSalt.size() == kSaltSize && keptSalt != own) salts << keptSalt;
    for (const QByteArray& salt : std::as_const(salts)) {
      if (readsWithSalt(key, salt)) break;
    }
    if (!mReadable) return;
  }
  if (mPageSize > 0) mPageCount = quint32((mFile.size() + mPageSize - 1) / mPageSize);
}

bool File::readsWithSalt(const QString& key, const QByteArray& salt) {
  mCipher = std::make_unique<Cipher>(key, salt);
  mReserved = kCipherReserved;
  const auto atSize = [&](int size) {
    mPageSize = size;
    mPageCount = quint32((mFile.size() + mPageSize - 1) / mPageSize);
  };
  // The first page tells the size when it reads.
  for (const int size : kCipherPageSizes) {
    atSize(size);
    if (const QByteArray first = page(1); !first.isEmpty()) {
      // Written with other cipher settings than these, the first page would not have read.
      readHeader(first);
      mReadable = mPageSize == size && mReserved == kCipherReserved;
      mPageSize = size;
      mReserved = kCipherReserved;
      if (mReadable) return true;
    }
  }
  // A damaged first page leaves the pages after it: the first ones, then some spread over the
  // file, so that a destroyed stretch at its head is passed.
  for (const int size : kCipherPageSizes) {
    atSize(size);
    for (quint32 number = 2; number <= std::min(mPageCount, kPagesTriedForTheKey) && !mReadable; ++number)
      mReadable = !page(number).isEmpty();
    if (mPageCount > kPagesTriedForTheKey) {
      const quint32 step = std::max<quint32>(1, (mPageCount - kPagesTriedForTheKey) / kPagesTriedBeyond);
      for (quint32 number = kPagesTriedForTheKey + 1; number <= mPageCount && !mReadable; number += step)
        mReadable = !page(number).isEmpty();
    }
    if (mReadable) return true;
  }
  mPageSize = 0;  // reads no page
  mPageCount = 0;
  return false;
}

QByteArray File::saltOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray salt = file.read(kSaltSize);
  return salt.size() == kSaltSize ? salt : QByteArray();
}

File::~File() = default;

void File::readHeader(const QByteArray& first) {
  if (first.size() < kFirstPageHeader || !first.startsWith(kPlainMagic)) {
    mPageSize = 0;
    return;
  }
  const int size = u16(first, 16);
  mPageSize = size == 1 ? 65536 : size;
  mReserved = static_cast<unsigned char>(first[20]);
  if (mPageSize < 512 || (mPageSize & (mPageSize - 1)) != 0 || mReserved >= mPageSize - 480) mPageSize = 0;
}

QByteArray File::rawPage(quint32 number) const {
  if (number == 0 || number > mPageCount || mPageSize <= 0) return {};
  if (!mFile.seek(qint64(number - 1) * mPageSize)) return {};
  QByteArray bytes = mFile.read(mPageSize);
  return bytes.size() == mPageSize ? bytes : QByteArray();
}

QByteArray File::page(quint32 number) const {
  QByteArray bytes = rawPage(number);
  if (bytes.isEmpty()) return {};
  if (!mCipher) return bytes.left(mPageSize - mReserved);
  return pageCheckedAs(number, bytes) ? bytes : QByteArray();
}

bool File::pageCheckedAs(quint32 number, QByteArray& bytes) const {
  const int from = number == 1 ? kSaltSize : 0;
  if (!mCipher->authentic(bytes, from, number)) return false;
  QByteArray plain = mCipher->plain(bytes, from);
  if (plain.isEmpty()) return false;
  if (number == 1) plain.replace(0, kSaltSize, kPlainMagic);
  bytes = std::move(plain);
  return true;
}

bool File::overflowInto(QByteArray& payload, qint64 size, quint32 first, PageMarks& marks) const {
  const int carried = mPageSize - mReserved - 4;
  quint32 next = first;
  while (payload.size() < size) {
    if (next == 0 || next > mPageCount) return false;
    const QByteArray overflow = page(next);
    if (overflow.isEmpty()) return false;
    marks[next] = true;
    payload.append(overflow.constData() + 4, qsizetype(std::min<qint64>(carried, size - payload.size())));
    next = u32(overflow, 0);
  }
  return true;
}

std::optional<Row> File::cellRow(const QByteArray& page, int cellStart, PageMarks& marks) const {
  qsizetype at = cellStart;
  const auto size = varint(page, at);
  const auto rowid = varint(page, at);
  if (!size || !rowid) return std::nullopt;
  auto values = payloadValues(page, at, *size, mPageSize - mReserved - 35, marks);
  if (!values) return std::nullopt;
  return Row{*rowid, std::move(*values)};
}

std::optional<QVariantList> File::payloadValues(const QByteArray& page, qsizetype at, qint64 size, qint64 mostLocal,
                                                PageMarks& marks) const {
  if (size < 0 || size > std::numeric_limits<int>::max()) return std::nullopt;
  // How much of the record the page holds itself (SQLite's file format): all of it when it fits,
  // else a share that leaves whole overflow pages for the rest.
  const qint64 usable = mPageSize - mReserved;
  const qint64 leastLocal = (usable - 12) * 32 / 255 - 23;
  qint64 local = size;
  if (size > mostLocal) {
    const qint64 share = leastLocal + (size - leastLocal) % (usable - 4);
    local = share <= mostLocal ? share : leastLocal;
  }
  if (at + local > page.size()) return std::nullopt;
  QByteArray payload = page.mid(at, local);
  if (local < size && !overflowInto(payload, size, u32(page, at + local), marks)) return std::nullopt;
  return recordValues(payload);
}

bool File::indexEntries(quint32 root, PageMarks& marks, const std::function<void(QVariantList&&)>& take) const {
  // An index page holds less of an entry itself than a table leaf holds of a row.
  const qint64 mostLocal = (mPageSize - mReserved - 12) * 64 / 255 - 23;
  return walkTree(root, marks, [&](const QByteArray& bytes, int header, std::vector<quint32>& pending) {
    const unsigned char type = bytes.size() > header ? static_cast<unsigned char>(bytes[header]) : 0;
    if (type != kLeafIndex && type != kInteriorIndex) return false;
    const bool interior = type == kInteriorIndex;
    if (interior) pending.push_back(u32(bytes, header + 8));
    bool whole = true;
    const int cells = u16(bytes, header + 3);
    for (int cell = 0; cell < cells; ++cell) {
      const int start = u16(bytes, header + (interior ? 12 : 8) + 2 * cell);
      if (start <= header || start >= bytes.size()) {
        whole = false;
        continue;
      }
      // An interior cell leads to the entries before its own, which it holds as a leaf's do.
      if (interior) pending.push_back(u32(bytes, start));
      qsizetype at = start + (interior ? 4 : 0);
      const auto size = varint(bytes, at);
      auto values = size ? payloadValues(bytes, at, *size, mostLocal, marks) : std::nullopt;
      if (values) take(std::move(*values));
      else whole = false;
    }
    return whole;
  });
}

std::optional<QList<Row>> File::leafRows(quint32 number, PageMarks& marks) const {
  return rowsOfLeaf(page(number), number == 1 ? kFirstPageHeader : 0, marks);
}

std::optional<QList<Row>> File::rowsOfLeaf(const QByteArray& bytes, int header, PageMarks& marks) const {
  if (bytes.size() <= header || static_cast<unsigned char>(bytes[header]) != kLeafTable) return std::nullopt;
  const int cells = u16(bytes, header + 3);
  QList<Row> rows;
  for (int cell = 0; cell < cells; ++cell) {
    const int start = u16(bytes, header + 8 + 2 * cell);
    if (start <= header || start >= bytes.size()) continue;
    if (auto row = cellRow(bytes, start, marks)) rows << std::move(*row);
  }
  return rows;
}

bool File::tableRows(quint32 root, PageMarks& marks, const std::function<void(Row&&)>& take) const {
  return walkTree(root, marks, [&](const QByteArray& bytes, int header, std::vector<quint32>& pending) {
    const unsigned char type = bytes.size() > header ? static_cast<unsigned char>(bytes[header]) : 0;
    if (type == kLeafTable) {
      QList<Row> rows = *rowsOfLeaf(bytes, header, marks);
      for (Row& row : rows) take(std::move(row));
      return true;
    }
    if (type != kInteriorTable) return false;
    // Children pushed last first, so that rows come in the tree's order.
    pending.push_back(u32(bytes, header + 8));
    const int cells = u16(bytes, header + 3);
    for (int cell = cells - 1; cell >= 0; --cell) pending.push_back(u32(bytes, u16(bytes, header + 12 + 2 * cell)));
    return true;
  });
}

bool File::walkTree(quint32 root, PageMarks& marks, const PageVisit& visit) const {
  bool whole = true;
  std::vector<quint32> pending{root};
  while (!pending.empty()) {
    const quint32 number = pending.back();
    pending.pop_back();
    if (number == 0 || number > mPageCount || marks[number]) {
      whole = false;  // a page that lies beyond a cut end, or a pointer gone astray
      continue;
    }
    marks[number] = true;
    whole = visit(page(number), number == 1 ? kFirstPageHeader : 0, pending) && whole;
  }
  return whole;
}

void File::markFreePages(PageMarks& marks) const {
  const QByteArray first = page(1);
  quint32 trunk = u32(first, 32);
  for (quint32 trunks = 0; trunk != 0 && trunk <= mPageCount && !marks[trunk] && trunks < mPageCount; ++trunks) {
    marks[trunk] = true;
    const QByteArray bytes = page(trunk);
    if (bytes.isEmpty()) return;
    const quint32 leaves = std::min<quint32>(u32(bytes, 4), quint32(bytes.size() / 4 - 2));
    for (quint32 i = 0; i < leaves; ++i) {
      const quint32 leaf = u32(bytes, 8 + 4 * qsizetype(i));
      if (leaf != 0 && leaf <= mPageCount) marks[leaf] = true;
    }
    trunk = u32(bytes, 0);
  }
}

}  // namespace SqlitePages
