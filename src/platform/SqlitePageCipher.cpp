// SHA-1's block routines: the HMAC's keyed state is copied for each page instead of keyed anew.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "platform/SqlitePageCipher.h"

#define SQLITE_HAS_CODEC 1  // declares sqlite3_key
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sqlcipher/sqlite3.h>
#include <pthread.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

// SQLCipher 3 exports these without a public header.
extern "C" {
void* sqlcipher_get_provider(void);
int sqlcipher_register_provider(void* provider);
void* sqlcipher_malloc(sqlite3_uint64 size);
}

namespace Sqlite::PageCipher {

namespace {

// SQLCipher 3.4's table of routines, in its order.
enum Slot {
  Activate, Deactivate, ProviderName, AddRandom, Random, Hmac, Kdf, Cipher, SetCipher, GetCipher, KeySize, IvSize,
  BlockSize, HmacSize, ContextCopy, ContextCompare, ContextInit, ContextFree, FipsStatus, ProviderVersion, kSlots
};
using Routines = std::array<void*, kSlots>;

using RandomRoutine = int (*)(void*, void*, int);
using HmacRoutine = int (*)(void*, unsigned char*, int, unsigned char*, int, unsigned char*, int, unsigned char*);
using KdfRoutine = int (*)(void*, const unsigned char*, int, unsigned char*, int, int, int, unsigned char*);
using CipherRoutine = int (*)(void*, int, unsigned char*, int, unsigned char*, unsigned char*, int, unsigned char*);
using NameRoutine = const char* (*)(void*);
using SizeRoutine = int (*)(void*);
using ContextRoutine = int (*)(void**);
using SetCipherRoutine = int (*)(void*, const char*);

constexpr int kEncrypt = 1;  // the library's modes: 1 enciphers, 0 deciphers
constexpr int kDecrypt = 0;
constexpr int kAesKey = 32, kAesBlock = 16;
constexpr int kShaBlock = 64;

struct State {
  std::mutex mutex;
  bool tried = false;
  bool quick = false;
  Routines library{};  // as the library set them up
  Routines ours{};
  sqlite3* keeper = nullptr;  // open for the run (install)
};
State& state() {
  static State s;
  return s;
}

template <class Routine>
Routine libraryRoutine(Slot slot) {
  return reinterpret_cast<Routine>(state().library[slot]);
}

// One of the library's contexts with its default cipher chosen, as a connection's is, for the
// quick routines to be held against the library's.
class LibraryContext {
public:
  LibraryContext() {
    if (libraryRoutine<ContextRoutine>(ContextInit)(&mContext) != SQLITE_OK) {
      mContext = nullptr;
    } else if (libraryRoutine<SetCipherRoutine>(SetCipher)(mContext, "aes-256-cbc") != SQLITE_OK) {
      libraryRoutine<ContextRoutine>(ContextFree)(&mContext);
      mContext = nullptr;
    }
  }
  ~LibraryContext() {
    if (mContext) libraryRoutine<ContextRoutine>(ContextFree)(&mContext);
  }
  LibraryContext(const LibraryContext&) = delete;
  LibraryContext& operator=(const LibraryContext&) = delete;
  void* get() const { return mContext; }

private:
  void* mContext = nullptr;
};

// --- HMAC-SHA1 with its keyed state kept ---------------------------------------------------------

// The hash states after the inner and outer padded key, from which every HMAC under that key
// goes on.
struct HmacKey {
  std::array<unsigned char, kShaBlock> key{};
  int size = -1;
  SHA_CTX inner{}, outer{};

  bool holds(const unsigned char* given, int givenSize) const {
    return size == givenSize && (givenSize == 0 || std::memcmp(key.data(), given, size_t(givenSize)) == 0);
  }
  void take(const unsigned char* given, int givenSize) {
    std::array<unsigned char, kShaBlock> innerPad{}, outerPad{};
    for (int i = 0; i < kShaBlock; ++i) {
      const unsigned char byte = i < givenSize ? given[i] : 0;
      innerPad[i] = byte ^ 0x36;
      outerPad[i] = byte ^ 0x5c;
    }
    SHA1_Init(&inner);
    SHA1_Update(&inner, innerPad.data(), kShaBlock);
    SHA1_Init(&outer);
    SHA1_Update(&outer, outerPad.data(), kShaBlock);
    if (givenSize > 0) std::memcpy(key.data(), given, size_t(givenSize));
    size = givenSize;
    OPENSSL_cleanse(innerPad.data(), innerPad.size());
    OPENSSL_cleanse(outerPad.data(), outerPad.size());
  }
  // The HMAC of what `running` (a copy of `inner`) has taken in.
  void finish(SHA_CTX& running, unsigned char* out) const {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1_Final(digest, &running);
    SHA_CTX outside = outer;
    SHA1_Update(&outside, digest, SHA_DIGEST_LENGTH);
    SHA1_Final(out, &outside);
    OPENSSL_cleanse(digest, sizeof digest);
  }
  ~HmacKey() { OPENSSL_cleanse(this, sizeof *this); }
};

// A key longer than the hash's block is hashed first; the library never gives one.
bool fitsBlock(int keySize) { return keySize >= 0 && keySize <= kShaBlock; }

int quickHmac(void* context, unsigned char* key, int keySize, unsigned char* in, int size, unsigned char* in2,
              int size2, unsigned char* out) {
  if (!fitsBlock(keySize) || size < 0 || size2 < 0)
    return libraryRoutine<HmacRoutine>(Hmac)(context, key, keySize, in, size, in2, size2, out);
  thread_local HmacKey keyed;
  if (!keyed.holds(key, keySize)) keyed.take(key, keySize);
  SHA_CTX running = keyed.inner;
  SHA1_Update(&running, in, size_t(size));
  if (in2) SHA1_Update(&running, in2, size_t(size2));
  keyed.finish(running, out);
  return SQLITE_OK;
}

// PBKDF2-HMAC-SHA1 (RFC 8018), every iteration going on from the keyed state.
int quickKdf(void* context, const unsigned char* pass, int passSize, unsigned char* salt, int saltSize,
             int iterations, int keySize, unsigned char* key) {
  if (!fitsBlock(passSize) || saltSize < 0 || iterations < 1 || keySize < 1)
    return libraryRoutine<KdfRoutine>(Kdf)(context, pass, passSize, salt, saltSize, iterations, keySize, key);
  HmacKey keyed;
  keyed.take(pass, passSize);
  unsigned char block[SHA_DIGEST_LENGTH], sum[SHA_DIGEST_LENGTH];
  for (int offset = 0, index = 1; offset < keySize; offset += SHA_DIGEST_LENGTH, ++index) {
    const unsigned char counter[4] = {static_cast<unsigned char>(index >> 24), static_cast<unsigned char>(index >> 16),
                                      static_cast<unsigned char>(index >> 8), static_cast<unsigned char>(index)};
    SHA_CTX running = keyed.inner;
    SHA1_Update(&running, salt, size_t(saltSize));
    SHA1_Update(&running, counter, sizeof counter);
    keyed.finish(running, block);
    std::memcpy(sum, block, sizeof sum);
    for (int round = 1; round < iterations; ++round) {
      running = keyed.inner;
      SHA1_Update(&running, block, sizeof block);
      keyed.finish(running, block);
      for (int i = 0; i < SHA_DIGEST_LENGTH; ++i) sum[i] ^= block[i];
    }
    std::memcpy(key + offset, sum, size_t(std::min(SHA_DIGEST_LENGTH, keySize - offset)));
  }
  OPENSSL_cleanse(block, sizeof block);
  OPENSSL_cleanse(sum, sizeof sum);
  return SQLITE_OK;
}

// --- Random bytes drawn in batches ---------------------------------------------------------------

// Every page enciphered takes a fresh IV (the whole reserve at its end) from the system's
// generator, whose set-up, locks and rekeying for each call of a few dozen bytes took an eighth of
// a large save. The bytes are drawn from the same generator a few kibibytes at a time and handed
// out once each; a child process forgets what its parent drew, so that no two IVs repeat.
std::atomic<unsigned> forkGeneration{0};

void forgetDrawnInChild() { forkGeneration.fetch_add(1, std::memory_order_relaxed); }

struct DrawnRandom {
  static constexpr int kBatch = 4096;
  std::array<unsigned char, kBatch> bytes{};
  int used = kBatch;
  unsigned generation = 0;

  bool take(unsigned char* out, int size) {
    const unsigned now = forkGeneration.load(std::memory_order_relaxed);
    if (generation != now) {
      discard();
      generation = now;
    }
    if (size > kBatch / 4) return RAND_bytes(out, size) == 1;
    if (kBatch - used < size) {
      if (RAND_bytes(bytes.data(), kBatch) != 1) {
        discard();
        return false;
      }
      used = 0;
    }
    std::memcpy(out, bytes.data() + used, size_t(size));
    OPENSSL_cleanse(bytes.data() + used, size_t(size));
    used += size;
    return true;
  }
  void discard() {
    OPENSSL_cleanse(bytes.data(), bytes.size());
    used = kBatch;
  }
  ~DrawnRandom() { discard(); }
};

int quickRandom(void* context, void* buffer, int size) {
  if (size < 0 || !buffer) return libraryRoutine<RandomRoutine>(Random)(context, buffer, size);
  thread_local DrawnRandom drawn;
  return drawn.take(static_cast<unsigned char*>(buffer), size) ? SQLITE_OK : SQLITE_ERROR;
}

// --- AES-256-CBC with its keyed context kept -----------------------------------------------------

const EVP_CIPHER* aes256Cbc() {
  static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
  return cipher;
}

// A cipher context keyed for one direction, set up once per key. Setting a page's IV through
// the library's initialisation looks its parameters up by name each time, which cost a tenth of
// a large save's enciphering; instead the context runs on in CBC from the page before, and the
// first block is corrected for the chaining block it carries: enciphering takes P0 ^ IV ^ chain
// in, so that the cipher sees P0 ^ IV as with a fresh IV; deciphering gives D(C0) ^ chain out,
// which ^ chain ^ IV makes D(C0) ^ IV. The bytes are those of a context set up afresh for each page.
struct KeyedCipher {
  EVP_CIPHER_CTX* context = nullptr;
  std::array<unsigned char, kAesKey> key{};
  std::array<unsigned char, kAesBlock> chain{};  // the previous ciphertext block the context holds
  bool keyed = false;

  bool setUp(int mode, const unsigned char* given) {
    if (!context && !(context = EVP_CIPHER_CTX_new())) return false;
    if (keyed && std::memcmp(key.data(), given, key.size()) == 0) return true;
    keyed = false;
    chain.fill(0);
    if (!EVP_CipherInit_ex2(context, aes256Cbc(), given, chain.data(), mode, nullptr)) return false;
    EVP_CIPHER_CTX_set_padding(context, 0);
    std::memcpy(key.data(), given, key.size());
    keyed = true;
    return true;
  }

  bool run(int mode, const unsigned char* given, const unsigned char* iv, const unsigned char* in, int size,
           unsigned char* out) {
    if (!setUp(mode, given)) return false;
    if (size == 0) return true;
    // A failure leaves the chaining block unknown: the context is set up afresh next time.
    keyed = false;
    int written = 0;
    std::array<unsigned char, kAesBlock> first{}, last{};
    if (mode == kEncrypt) {
      for (int i = 0; i < kAesBlock; ++i) first[i] = in[i] ^ iv[i] ^ chain[i];
      if (!EVP_CipherUpdate(context, out, &written, first.data(), kAesBlock) || written != kAesBlock) return false;
      if (size > kAesBlock &&
          (!EVP_CipherUpdate(context, out + kAesBlock, &written, in + kAesBlock, size - kAesBlock) ||
           written != size - kAesBlock))
        return false;
      std::memcpy(chain.data(), out + size - kAesBlock, kAesBlock);
    } else {
      // Taken before deciphering: the page may be deciphered where it lies.
      std::memcpy(last.data(), in + size - kAesBlock, kAesBlock);
      for (int i = 0; i < kAesBlock; ++i) first[i] = iv[i] ^ chain[i];
      if (!EVP_CipherUpdate(context, out, &written, in, size) || written != size) return false;
      for (int i = 0; i < kAesBlock; ++i) out[i] ^= first[i];
      chain = last;
    }
    OPENSSL_cleanse(first.data(), first.size());
    keyed = true;
    return true;
  }
  ~KeyedCipher() {
    if (context) EVP_CIPHER_CTX_free(context);
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(chain.data(), chain.size());
  }
};

bool isAes256Cbc(void* context) {
  const char* name = context ? libraryRoutine<NameRoutine>(GetCipher)(context) : nullptr;
  return name && strcasecmp(name, "aes-256-cbc") == 0;
}

int quickCipher(void* context, int mode, unsigned char* key, int keySize, unsigned char* iv, unsigned char* in,
                int size, unsigned char* out) {
  if ((mode != kEncrypt && mode != kDecrypt) || keySize != kAesKey || size < 0 || size % kAesBlock != 0 ||
      !aes256Cbc() || !isAes256Cbc(context))
    return libraryRoutine<CipherRoutine>(Cipher)(context, mode, key, keySize, iv, in, size, out);
  thread_local KeyedCipher ciphers[2];
  return ciphers[mode].run(mode, key, iv, in, size, out) ? SQLITE_OK : SQLITE_ERROR;
}

// The library's routine or the quick one, given one of the library's contexts.
bool encipherWith(bool quick, bool encrypt, const unsigned char* key, int keySize, const unsigned char* iv,
              const unsigned char* in, int size, unsigned char* out) {
  const LibraryContext context;
  if (!context.get()) return false;
  const auto routine = quick ? &quickCipher : libraryRoutine<CipherRoutine>(Cipher);
  // The library's routines take their inputs without const; none writes to them.
  std::array<unsigned char, kAesBlock> ivCopy{};
  std::memcpy(ivCopy.data(), iv, ivCopy.size());
  return routine(context.get(), encrypt ? kEncrypt : kDecrypt, const_cast<unsigned char*>(key), keySize,
                 ivCopy.data(), const_cast<unsigned char*>(in), size, out) == SQLITE_OK;
}

bool authenticateWith(bool quick, const unsigned char* key, int keySize, const unsigned char* in, int size,
                  const unsigned char* in2, int size2, unsigned char* out) {
  const LibraryContext context;
  if (!context.get()) return false;
  const auto routine = quick ? &quickHmac : libraryRoutine<HmacRoutine>(Hmac);
  return routine(context.get(), const_cast<unsigned char*>(key), keySize, const_cast<unsigned char*>(in), size,
                 const_cast<unsigned char*>(in2), size2, out) == SQLITE_OK;
}

bool deriveKeyWith(bool quick, const unsigned char* pass, int passSize, const unsigned char* salt, int saltSize,
               int iterations, int keySize, unsigned char* key) {
  const LibraryContext context;
  if (!context.get()) return false;
  const auto routine = quick ? &quickKdf : libraryRoutine<KdfRoutine>(Kdf);
  return routine(context.get(), pass, passSize, const_cast<unsigned char*>(salt), saltSize, iterations, keySize,
                 key) == SQLITE_OK;
}

// --- Putting them in place ------------------------------------------------------------------------

// Whether the library's table is the one the quick routines are made for: its size, its names
// and sizes, and the same bytes from both for a page, an HMAC and a derived key.
bool madeForThisLibrary(void* table) {
  if (sqlite3_msize(table) != sizeof(Routines)) return false;
  const char* name = libraryRoutine<NameRoutine>(ProviderName)(nullptr);
  if (!name || std::strcmp(name, "openssl") != 0) return false;
  const LibraryContext context;
  if (!context.get() || !isAes256Cbc(context.get())) return false;
  if (libraryRoutine<SizeRoutine>(KeySize)(context.get()) != kAesKey ||
      libraryRoutine<SizeRoutine>(IvSize)(context.get()) != kAesBlock ||
      libraryRoutine<SizeRoutine>(BlockSize)(context.get()) != kAesBlock ||
      libraryRoutine<SizeRoutine>(HmacSize)(context.get()) != SHA_DIGEST_LENGTH)
    return false;

  std::array<unsigned char, 64> page{}, key{}, iv{};
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<unsigned char>(i * 7 + 1);
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(i * 13 + 5);
  for (size_t i = 0; i < iv.size(); ++i) iv[i] = static_cast<unsigned char>(i * 3 + 9);
  for (const bool encrypt : {true, false}) {
    std::array<unsigned char, 64> theirs{}, mine{};
    if (!encipherWith(false, encrypt, key.data(), kAesKey, iv.data(), page.data(), int(page.size()), theirs.data()) ||
        !encipherWith(true, encrypt, key.data(), kAesKey, iv.data(), page.data(), int(page.size()), mine.data()) ||
        theirs != mine)
      return false;
  }
  std::array<unsigned char, SHA_DIGEST_LENGTH> theirs{}, mine{};
  if (!authenticateWith(false, key.data(), kAesKey, page.data(), 48, iv.data(), 4, theirs.data()) ||
      !authenticateWith(true, key.data(), kAesKey, page.data(), 48, iv.data(), 4, mine.data()) || theirs != mine)
    return false;
  std::array<unsigned char, kAesKey> derivedTheirs{}, derivedMine{};
  return deriveKeyWith(false, key.data(), 7, iv.data(), 16, 3, kAesKey, derivedTheirs.data()) &&
         deriveKeyWith(true, key.data(), 7, iv.data(), 16, 3, kAesKey, derivedMine.data()) && derivedTheirs == derivedMine;
}

// Hands the library a table of its own (it frees the one it held when given another).
bool registerTable(const Routines& routines) {
  void* table = sqlcipher_malloc(sizeof(Routines));
  if (!table) return false;
  std::memcpy(table, routines.data(), sizeof(Routines));
  return sqlcipher_register_provider(table) == SQLITE_OK;
}

}  // namespace

bool install() {
  State& s = state();
  const std::lock_guard guard(s.mutex);
  if (s.tried) return s.quick;
  s.tried = true;
  // The library sets its table up with the first keyed connection and frees it when the last one
  // closes, setting it up again afresh with the next: a keyed connection kept open for the run
  // keeps the table given here in place.
  if (sqlite3_open_v2(":memory:", &s.keeper, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK ||
      sqlite3_key(s.keeper, "keeper", 6) != SQLITE_OK) {
    sqlite3_close_v2(s.keeper);
    s.keeper = nullptr;
    return false;
  }
  void* table = sqlcipher_get_provider();
  if (!table) return false;
  std::memcpy(s.library.data(), table, sizeof(Routines));
  if (!madeForThisLibrary(table)) return false;
  s.ours = s.library;
  s.ours[Hmac] = reinterpret_cast<void*>(&quickHmac);
  s.ours[Kdf] = reinterpret_cast<void*>(&quickKdf);
  s.ours[Cipher] = reinterpret_cast<void*>(&quickCipher);
  s.ours[Random] = reinterpret_cast<void*>(&quickRandom);
  pthread_atfork(nullptr, nullptr, &forgetDrawnInChild);
  s.quick = registerTable(s.ours);
  return s.quick;
}

void useLibraryRoutines(bool library) {
  if (!install()) return;
  State& s = state();
  const std::lock_guard guard(s.mutex);
  registerTable(library ? s.library : s.ours);
}

bool encipher(bool quick, bool encrypt, const unsigned char* key, int keySize, const unsigned char* iv,
              const unsigned char* in, int size, unsigned char* out) {
  return install() && encipherWith(quick, encrypt, key, keySize, iv, in, size, out);
}

bool authenticate(bool quick, const unsigned char* key, int keySize, const unsigned char* in, int size,
                  const unsigned char* in2, int size2, unsigned char* out) {
  return install() && authenticateWith(quick, key, keySize, in, size, in2, size2, out);
}

bool randomBytes(bool quick, unsigned char* out, int size) {
  if (!install()) return false;
  const LibraryContext context;
  if (!context.get()) return false;
  const auto routine = quick ? &quickRandom : libraryRoutine<RandomRoutine>(Random);
  return routine(context.get(), out, size) == SQLITE_OK;
}

bool deriveKey(bool quick, const unsigned char* pass, int passSize, const unsigned char* salt, int saltSize,
               int iterations, int keySize, unsigned char* key) {
  return install() && deriveKeyWith(quick, pass, passSize, salt, saltSize, iterations, keySize, key);
}

}  // namespace Sqlite::PageCipher
