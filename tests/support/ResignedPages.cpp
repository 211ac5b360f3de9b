/*
 * Opens an enciphered database file, derives its two keys and lets single pages be read in plain
 * form, altered and put back. The constructor must find keys and a page size first; until then
 * page returns empty and write returns false. Reading checks the MAC and then decrypts, and
 * writing encrypts and then signs, so both directions share the same Keys methods and byte ranges.
 * The search for pages of a kind and the damage to a cell pointer are built on page and write
 * alone.
 */
#include "support/ResignedPages.h"

#include <QList>
#include <QRegularExpression>
#include <cstring>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace {

constexpr int kSaltSize = 16;
constexpr int kIVSize = 16;
constexpr int kMacSize = 20;
// 16 + 20 = 36 bytes, which rounds up to 48. That leaves 976 usable bytes of 1024, or 4048 of
// 4096, both whole numbers of 16-byte blocks.
constexpr int kReserved = 48;  // IV and MAC, rounded up to the cipher's block
constexpr int kKeySize = 32;
constexpr int kKeyIterations = 64000;
constexpr int kMacKeyIterations = 2;
constexpr unsigned char kMacSaltMask = 0x3a;
constexpr int kFirstPageHeader = 100;
// The length is given so that the closing zero byte counts. At 16 bytes it is as long as the salt,
// so swapping one for the other keeps the page's size.
const QByteArray kPlainMagic("SQLite format 3\0", 16);

QByteArray derived(const QByteArray& secret, const QByteArray& salt, int iterations) {
  QByteArray key(kKeySize, '\0');
  PKCS5_PBKDF2_HMAC_SHA1(secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                         int(salt.size()), iterations, kKeySize, reinterpret_cast<unsigned char*>(key.data()));
  return key;
}

}  // namespace

struct ResignedPages::Keys {
  QByteArray salt;
  QByteArray cipher;
  QByteArray mac;

  // The order matters: the MAC key is derived from the finished cipher key, with each salt byte
  // XORed with the mask. A raw key skips only the first derivation; its 64 digits become the 32
  // key bytes.
  Keys(const QString& passphrase, QByteArray fileSalt) : salt(std::move(fileSalt)) {
    static const QRegularExpression raw(QStringLiteral("^x'([0-9a-fA-F]{64})'$"));
    const auto match = raw.match(passphrase);
    cipher = match.hasMatch() ? QByteArray::fromHex(match.captured(1).toLatin1())
                              : derived(passphrase.toUtf8(), salt, kKeyIterations);
    QByteArray macSalt = salt;
    for (char& byte : macSalt) byte = char(byte ^ kMacSaltMask);
    mac = derived(cipher, macSalt, kMacKeyIterations);
  }

  // The HMAC-SHA1 of the page's bytes from `from` to the end of its IV, and its number.
  QByteArray signature(const QByteArray& page, int from, int usable, quint32 number) const {
    // Any failing step gives an empty array, which never equals a stored 20-byte MAC, so page
    // rejects it and write stops.
    std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> hmac(EVP_MAC_fetch(nullptr, "HMAC", nullptr), &EVP_MAC_free);
    std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> context(hmac ? EVP_MAC_CTX_new(hmac.get()) : nullptr,
                                                                      &EVP_MAC_CTX_free);
    char digest[] = "SHA1";
    const OSSL_PARAM parameters[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                     OSSL_PARAM_construct_end()};
    // The number goes in lowest byte first whatever the machine: page 258 gives 2, 1, 0, 0. It
    // ties the MAC to the page's place in the file.
    const unsigned char littleEndian[4] = {static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8),
                                           static_cast<unsigned char>(number >> 16), static_cast<unsigned char>(number >> 24)};
    unsigned char out[EVP_MAX_MD_SIZE];
    std::size_t length = 0;
    if (!context ||
        EVP_MAC_init(context.get(), reinterpret_cast<const unsigned char*>(mac.constData()), std::size_t(mac.size()),
                     parameters) != 1 ||
        EVP_MAC_update(context.get(), reinterpret_cast<const unsigned char*>(page.constData()) + from,
                       std::size_t(usable + kIVSize - from)) != 1 ||
        EVP_MAC_update(context.get(), littleEndian, sizeof littleEndian) != 1 ||
        EVP_MAC_final(context.get(), out, &length, sizeof out) != 1 || length < std::size_t(kMacSize))
      return {};
    return QByteArray(reinterpret_cast<const char*>(out), kMacSize);
  }

  // AES-256-CBC without padding over the bytes from `from` to `usable`, with the IV after them.
  bool crypt(QByteArray& page, int from, int usable, bool encrypt) const {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const auto* iv = reinterpret_cast<const unsigned char*>(page.constData() + usable);
    // The result goes to a buffer of its own, so a failure leaves the page unchanged. Without
    // padding the length must be a multiple of 16.
    QByteArray out(usable - from, '\0');
    int written = 0;
    int last = 0;
    if (!context ||
        EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr,
                          reinterpret_cast<const unsigned char*>(cipher.constData()), iv, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
        EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                         reinterpret_cast<const unsigned char*>(page.constData() + from), usable - from) != 1 ||
        EVP_CipherFinal_ex(context.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &last) != 1)
      return false;
    page.replace(from, usable - from, out);
    return true;
  }
};

ResignedPages::ResignedPages(const QString& file, const QString& key) : mFile(file) {
  if (!mFile.open(QIODevice::ReadWrite)) return;
  const QByteArray salt = mFile.read(kSaltSize);
  if (salt.size() < kSaltSize) return;
  mKeys = std::make_unique<Keys>(key, salt);
  for (const int size : {1024, 4096}) {
    // page depends on mPageSize, so each size is set before it is tried. A wrong size fails the
    // MAC check and yields an empty page.
    mPageSize = size;
    if (page(1).startsWith(kPlainMagic)) return;
  }
  mPageSize = 0;
}

// Defined here, where Keys is complete, because unique_ptr needs the whole type to delete it.
ResignedPages::~ResignedPages() = default;

int ResignedPages::usable() const { return mPageSize - kReserved; }

quint32 ResignedPages::pageCount() const { return mPageSize > 0 ? quint32(mFile.size() / mPageSize) : 0; }

QByteArray ResignedPages::page(quint32 number) const {
  // Pages count from 1, so page 3 of 4096 bytes starts at 8192. Zero is refused because number - 1
  // would wrap around.
  if (!mKeys || mPageSize <= 0 || number == 0 || !mFile.seek(qint64(number - 1) * mPageSize)) return {};
  QByteArray bytes = mFile.read(mPageSize);
  // The first 16 bytes of page 1 are the plain salt, neither enciphered nor signed.
  const int from = number == 1 ? kSaltSize : 0;
  if (bytes.size() != mPageSize || mKeys->signature(bytes, from, usable(), number) != bytes.mid(usable() + kIVSize, kMacSize))
    return {};
  if (!mKeys->crypt(bytes, from, usable(), false)) return {};
  if (number == 1) bytes.replace(0, kSaltSize, kPlainMagic);
  return bytes.left(usable());
}

bool ResignedPages::write(quint32 number, const QByteArray& plain) {
  if (!mKeys || mPageSize <= 0 || number == 0 || plain.size() != usable()) return false;
  QByteArray bytes = plain + QByteArray(kReserved, '\0');
  const int from = number == 1 ? kSaltSize : 0;
  if (number == 1) bytes.replace(0, kSaltSize, mKeys->salt);
  // The IV stays zero (SQLCipher draws a fresh one for each page it writes, and reads any): the
  // bytes a damaged cell points into are then the same at every run.
  if (!mKeys->crypt(bytes, from, usable(), true)) return false;
  // Signed after encryption, since the MAC covers the enciphered bytes and the IV.
  const QByteArray signature = mKeys->signature(bytes, from, usable(), number);
  if (signature.isEmpty()) return false;
  bytes.replace(usable() + kIVSize, kMacSize, signature);
  return mFile.seek(qint64(number - 1) * mPageSize) && mFile.write(bytes) == bytes.size() && mFile.flush();
}

QList<quint32> ResignedPages::pagesOfKind(unsigned char kind) const {
  QList<quint32> pages;
  for (quint32 number = 1; number <= pageCount(); ++number) {
    const QByteArray bytes = page(number);
    const int header = number == 1 ? kFirstPageHeader : 0;
    // A page that does not read is empty and so is passed over.
    if (bytes.size() > header && static_cast<unsigned char>(bytes[header]) == kind) pages << number;
  }
  return pages;
}

bool ResignedPages::pointFirstCellOutside(quint32 number) {
  QByteArray bytes = page(number);
  const int header = number == 1 ? kFirstPageHeader : 0;
  if (bytes.size() < header + 12) return false;
  // The cell pointer array follows the page's header, 8 bytes for a leaf and 12 for an interior
  // page; its first entry now points at the first byte past the usable ones, the cipher's IV.
  const bool leaf = static_cast<unsigned char>(bytes[header]) >= 0x0a;
  const int pointer = header + (leaf ? 8 : 12);
  // The pointer is stored high byte first: 4048 is 0x0fd0, written as 0x0f and 0xd0.
  bytes[pointer] = char(usable() >> 8);
  bytes[pointer + 1] = char(usable() & 0xff);
  return write(number, bytes);
}

// Returns 0 when the file or key does not read, as pageCount is then 0.
int PointIndexCellsOutside(const QString& file, const QString& key) {
  ResignedPages pages(file, key);
  int changed = 0;
  for (const quint32 number : pages.pagesOfKind(0x0a)) changed += pages.pointFirstCellOutside(number) ? 1 : 0;
  return changed;
}
