#include "platform/T7NPrivacy.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QDebug>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include "platform/PendingFiles.h"
#include "platform/SafeFile.h"
#include "platform/WorkPool.h"

// The scheme, fixed because every stored file depends on it:
// - key bytes: the UTF-8 bytes of the key text, at most the first 56 (Blowfish's 448-bit
//   maximum); shorter keys are used as they are, the key schedule repeats them;
// - chaining value: eight zero bytes, the same for every text (no initialisation vector is stored);
// - padding: PKCS #7 (1 to 8 bytes, each holding the pad length), so deciphering can tell a
//   wrong key or a damaged body in almost every case and then answers empty text.
namespace {

constexpr int kBlock = 8;  // Blowfish's block
constexpr int kMaxKeyBytes = 56;
const QLatin1String kMarker("t7n");

// OpenSSL 3 keeps Blowfish in its legacy provider. It is loaded into a library context of the
// cipher's own, so that the rest of the program (SQLCipher, the credential store) keeps the
// default provider's choice of algorithms alone. Made once for the run; null with a message in
// the log when this OpenSSL has no legacy provider, and then nothing is enciphered or read.
const EVP_CIPHER* blowfishCbcCipher() {
  static const EVP_CIPHER* const cipher = [] () -> const EVP_CIPHER* {
    OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    if (context && OSSL_PROVIDER_load(context, "legacy") && OSSL_PROVIDER_load(context, "default")) {
      if (EVP_CIPHER* fetched = EVP_CIPHER_fetch(context, "BF-CBC", nullptr)) return fetched;
    }
    qCritical("OpenSSL offers no Blowfish (its legacy provider is missing): the program's enciphered "
              "files can be neither read nor written. Install the OpenSSL package with its modules.");
    return nullptr;
  }();
  return cipher;
}

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// A context keyed for one direction, padding off (the scheme pads itself); null when OpenSSL
// refuses.
CipherContext keyedContext(const QString& key, int encipher) {
  const EVP_CIPHER* cipher = blowfishCbcCipher();
  CipherContext context(cipher ? EVP_CIPHER_CTX_new() : nullptr);
  if (!context) return {};
  const QByteArray keyBytes = key.toUtf8().left(kMaxKeyBytes);
  const unsigned char zero[kBlock] = {};
  if (EVP_CipherInit_ex2(context.get(), cipher, nullptr, nullptr, encipher, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_key_length(context.get(), int(keyBytes.size())) != 1 ||
      EVP_CipherInit_ex2(context.get(), nullptr, reinterpret_cast<const unsigned char*>(keyBytes.constData()), zero,
                         encipher, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1)
    return {};
  return context;
}

// A key's schedule costs as much as enciphering a few kilobytes, and a run of small files (the
// portal cache's markers and records) uses the same few keys again and again: the last keyed
// contexts made on each thread are kept, and each use works on a copy of one.
CipherContext contextFor(const QString& key, int encipher) {
  struct Kept {
    QString key;
    int encipher = 0;
    CipherContext context;
  };
  thread_local std::array<Kept, 4> kept;
  thread_local size_t next = 0;
  const auto found = std::find_if(kept.begin(), kept.end(), [&](const Kept& entry) {
    return entry.context && entry.encipher == encipher && entry.key == key;
  });
  Kept* entry = found != kept.end() ? &*found : nullptr;
  if (!entry) {
    CipherContext made = keyedContext(key, encipher);
    if (!made) return {};
    entry = &kept[next++ % kept.size()];
    *entry = Kept{key, encipher, std::move(made)};
  }
  CipherContext copy(EVP_CIPHER_CTX_new());
  if (!copy || EVP_CIPHER_CTX_copy(copy.get(), entry->context.get()) != 1) return {};
  return copy;
}

// Deciphering a CBC block needs only its cipher block and the one before it, so a body of
// megabytes (the cloud history values, a job's record) is deciphered in pieces side by side, each
// chained from the cipher block ahead of it. Enciphering chains every block to the last.
constexpr qsizetype kSmallestPiece = 1 << 20;

// One piece through the context from the chaining value given, in place, in runs that keep each
// call within OpenSSL's int lengths.
bool throughCipher(EVP_CIPHER_CTX* context, unsigned char* data, qsizetype size, const unsigned char* chaining,
                   int encipher) {
  if (EVP_CipherInit_ex2(context, nullptr, nullptr, chaining, encipher, nullptr) != 1) return false;
  constexpr qsizetype kRun = qsizetype(1) << 30;
  for (qsizetype done = 0; done < size; done += kRun) {
    const int run = int(std::min(kRun, size - done));
    int written = 0;
    if (EVP_CipherUpdate(context, data + done, &written, data + done, run) != 1 || written != run) return false;
  }
  return true;
}

// Bytes through Blowfish-CBC in one direction, in place; the size must be a whole number of
// blocks. Deciphering is split on the pool when one is given. False when OpenSSL could not do it.
bool blowfishCbc(QByteArray& bytes, const QString& key, int encipher, WorkPool* pool) {
  CipherContext keyed = contextFor(key, encipher);
  if (!keyed) return false;
  auto* data = reinterpret_cast<unsigned char*>(bytes.data());
  const qsizetype size = bytes.size();
  const qsizetype pieces = encipher ? 1 : WorkPool::sharesOn(pool, size, kSmallestPiece);
  const qsizetype piece = (size / kBlock + pieces - 1) / pieces * kBlock;
  // Each piece's chaining value, taken before any piece is deciphered in place.
  std::vector<std::array<unsigned char, kBlock>> chaining(size_t(pieces), std::array<unsigned char, kBlock>{});
  for (qsizetype i = 1; i < pieces; ++i) std::copy_n(data + i * piece - kBlock, kBlock, chaining[size_t(i)].data());
  std::atomic<bool> failed{false};
  WorkPool::runOn(pool, pieces, [&](qsizetype i) {
    const qsizetype start = i * piece;
    if (start >= size) return;
    // A context serves one thread at a time: the first piece takes the keyed one, the others copies.
    CipherContext own = i == 0 ? nullptr : contextFor(key, encipher);
    EVP_CIPHER_CTX* context = i == 0 ? keyed.get() : own.get();
    if (!context || !throughCipher(context, data + start, std::min(piece, size - start), chaining[size_t(i)].data(), encipher))
      failed = true;
  });
  return !failed;
}

qsizetype base64Size(qsizetype bytes) { return (bytes + 2) / 3 * 4; }

// Standard Base64 with padding (QByteArray::toBase64's form) of `size` bytes, written to `out`,
// which has room for base64Size(size) + 1 characters: OpenSSL ends each piece with a zero byte.
// Pieces of a multiple of three bytes join without padding between them, and keep each call
// within OpenSSL's int lengths.
void base64Into(char* out, const char* in, qsizetype size) {
  constexpr qsizetype kPiece = 3 << 20;
  for (qsizetype done = 0; done < size; done += kPiece) {
    const int piece = int(std::min(kPiece, size - done));
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out + base64Size(done)),
                    reinterpret_cast<const unsigned char*>(in + done), piece);
  }
}

// The enciphered form of UTF-8 text, marker included. A measured job's file runs to megabytes,
// so the stages share two buffers: the inner Base64 is padded and enciphered in place, and the
// outer Base64 is written straight after the marker. None when OpenSSL could not encipher it.
std::optional<QByteArray> enciphered(QByteArrayView utf8, const QString& key) {
  const qsizetype inner = base64Size(utf8.size());
  const int pad = kBlock - int(inner % kBlock);
  QByteArray body(inner + pad, Qt::Uninitialized);  // pad >= 1 leaves room for the zero byte
  base64Into(body.data(), utf8.data(), utf8.size());
  std::fill(body.data() + inner, body.data() + body.size(), char(pad));

  if (!blowfishCbc(body, key, 1, nullptr)) return std::nullopt;

  QByteArray out(kMarker.size() + base64Size(body.size()) + 1, Qt::Uninitialized);
  std::copy(kMarker.begin(), kMarker.end(), out.data());
  base64Into(out.data() + kMarker.size(), body.constData(), body.size());
  out.chop(1);
  return out;
}

std::optional<QByteArray> decipher(QByteArray plain, const QString& key, WorkPool* pool) {
  if (plain.isEmpty() || plain.size() % kBlock != 0) return std::nullopt;
  if (!blowfishCbc(plain, key, 0, pool)) return std::nullopt;
  const int pad = static_cast<unsigned char>(plain.back());
  if (pad < 1 || pad > kBlock) return std::nullopt;
  for (qsizetype i = plain.size() - pad; i < plain.size(); ++i)
    if (plain[i] != char(pad)) return std::nullopt;
  plain.chop(pad);
  return plain;
}

// Each character's six bits in standard Base64; -1 for a character outside the alphabet.
constexpr std::array<qint8, 256> kSextets = [] {
  std::array<qint8, 256> sextets{};
  sextets.fill(-1);
  const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) sextets[static_cast<unsigned char>(alphabet[i])] = qint8(i);
  return sextets;
}();

// Base64 as QByteArray::fromBase64Encoding reads it when it aborts on errors: the standard
// alphabet, the closing padding optional, any other character (white space too) a failure. Qt's
// decoder read ten megabytes in a tenth of a second, twice for every large document; a table does
// it many times faster, and a body of megabytes is decoded in pieces side by side on the pool.
std::optional<QByteArray> fromBase64(QByteArrayView text, WorkPool* pool) {
  qsizetype size = text.size();
  const qsizetype padded = size;
  while (size > 0 && padded - size < 2 && text[size - 1] == '=') --size;
  const qsizetype rest = size % 4;
  if (rest == 1 || (size != padded && padded % 4 != 0)) return std::nullopt;
  const qsizetype groups = size / 4;
  QByteArray bytes(groups * 3 + (rest ? rest - 1 : 0), Qt::Uninitialized);
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  auto* out = reinterpret_cast<unsigned char*>(bytes.data());
  const auto sextet = [](unsigned char c) { return int(kSextets[c]); };
  const qsizetype pieces = WorkPool::sharesOn(pool, groups * 4, kSmallestPiece);
  const qsizetype piece = (groups + pieces - 1) / pieces;
  std::atomic<bool> invalid{false};
  WorkPool::runOn(pool, pieces, [&](qsizetype share) {
    int seen = 0;  // every sextet of the piece ORed: negative when one was outside the alphabet
    for (qsizetype group = share * piece, end = std::min(groups, (share + 1) * piece); group < end; ++group) {
      const unsigned char* c = in + group * 4;
      const int a = sextet(c[0]), b = sextet(c[1]), d = sextet(c[2]), e = sextet(c[3]);
      seen |= a | b | d | e;
      const quint32 bits = quint32(a) << 18 | quint32(b) << 12 | quint32(d) << 6 | quint32(e);
      unsigned char* o = out + group * 3;
      o[0] = static_cast<unsigned char>(bits >> 16);
      o[1] = static_cast<unsigned char>(bits >> 8);
      o[2] = static_cast<unsigned char>(bits);
    }
    if (seen < 0) invalid = true;
  });
  if (invalid) return std::nullopt;
  if (rest) {
    quint32 bits = 0;
    for (qsizetype i = 0; i < rest; ++i) {
      const int value = sextet(in[groups * 4 + i]);
      if (value < 0) return std::nullopt;
      bits |= quint32(value) << (18 - 6 * i);
    }
    out[groups * 3] = static_cast<unsigned char>(bits >> 16);
    if (rest == 3) out[groups * 3 + 1] = static_cast<unsigned char>(bits >> 8);
  }
  return bytes;
}

// The plain bytes of an enciphered body (what follows the marker); empty when it cannot be
// deciphered.
QByteArray plainOf(QByteArrayView body, const QString& key, WorkPool* pool) {
  if (body.isEmpty()) return {};
  auto cipher = fromBase64(body, pool);
  const auto inner = cipher ? decipher(std::move(*cipher), key, pool) : std::nullopt;
  const auto plain = inner ? fromBase64(*inner, pool) : std::nullopt;
  return plain.value_or(QByteArray());
}

// The file's whole content; none when it is missing or cannot be read.
std::optional<QByteArray> contentOf(const QString& file) {
  if (file.isEmpty()) return std::nullopt;
  QFile input(file);
  if (!input.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray content = input.readAll();
  if (input.error() != QFileDevice::NoError) return std::nullopt;
  return content;
}

}  // namespace

namespace T7NPrivacy {

QString Encrypt(const QString& text, const QString& key) {
  if (key.isEmpty()) return text;
  return QString::fromLatin1(enciphered(text.toUtf8(), key).value_or(QByteArray()));
}

QString Decrypt(const QString& text, const QString& key, WorkPool* pool) {
  if (key.isEmpty() || !text.startsWith(kMarker, Qt::CaseInsensitive)) return text;
  return QString::fromUtf8(DecryptBytes(text, key, pool));
}

QString EncryptBytes(QByteArrayView bytes, const QString& key) {
  if (key.isEmpty()) return QString::fromUtf8(bytes);
  return QString::fromLatin1(enciphered(bytes, key).value_or(QByteArray()));
}

QByteArray DecryptBytes(const QString& text, const QString& key, WorkPool* pool) {
  if (key.isEmpty() || !text.startsWith(kMarker, Qt::CaseInsensitive)) return text.toUtf8();
  // Trimmed, so that a line ending an editor added to a stored file does no harm.
  return plainOf(QStringView(text).sliced(kMarker.size()).trimmed().toLatin1(), key, pool);
}

QString ReadFile(const QString& file, const QString& key, WorkPool* pool) {
  const auto content = contentOf(file);
  return content ? Decrypt(QString::fromUtf8(*content), key, pool) : QString();
}

QByteArray ReadUtf8File(const QString& file, const QString& key, WorkPool* pool) {
  const auto content = contentOf(file);
  if (!content) return {};
  // The marker in any letter case, as Decrypt accepts it.
  if (key.isEmpty() || content->left(kMarker.size()).toLower() != QByteArrayView(kMarker)) return *content;
  // Read in place: a large job's file runs to tens of megabytes, not worth a copy without its marker.
  return plainOf(QByteArrayView(*content).sliced(kMarker.size()).trimmed(), key, pool);
}

bool WriteFile(const QString& text, const QString& key, const QString& file) {
  return WriteUtf8File(text.toUtf8(), key, file);
}

bool WriteUtf8File(const QByteArray& utf8, const QString& key, const QString& file) {
  if (file.isEmpty()) return false;
  const auto content = key.isEmpty() ? utf8 : enciphered(utf8, key);
  return content && SafeFile::write(file, *content) && QFileInfo::exists(file);
}

bool WriteSettingsFile(const QByteArray& utf8, const QString& key, const QString& file) {
  if (file.isEmpty()) return false;
  const auto content = key.isEmpty() ? utf8 : enciphered(utf8, key);
  return content && PendingFiles::write(file, *content);
}

bool WriteRefetchableUtf8File(const QByteArray& utf8, const QString& key, const QString& file) {
  if (file.isEmpty()) return false;
  const auto content = key.isEmpty() ? utf8 : enciphered(utf8, key);
  return content && SafeFile::writeRefetchable(file, *content) && QFileInfo::exists(file);
}

}  // namespace T7NPrivacy
