#pragma once

#include <cstddef>

// The routines SQLCipher enciphers and authenticates each page with, and derives a key with.
//
// The library's own routines set up OpenSSL afresh for every page: a cipher context made, keyed
// and freed, an HMAC context made, keyed and freed. A page is a kibibyte, so a job of a few
// megabytes costs thousands of those set-ups, which took longer than the enciphering itself.
// These routines keep the keyed contexts per thread and key, the key derivation keeps the
// HMAC's keyed state over its iterations, and a page's random IV comes from a batch drawn at
// once. The algorithms are the library's (AES-256-CBC, HMAC-SHA1, PBKDF2-HMAC-SHA1): the bytes
// on disk are those the library's routines write, and files stay readable both ways.
namespace Sqlite::PageCipher {

// Puts the quick routines in place for every keyed connection opened from now on, once a run.
// Where the library is not the one they are made for (its routines are checked first), its own
// routines stay. Answers whether the quick routines are in use.
bool install();

// The library's routines and the quick ones side by side, for the tests that hold them to the
// same bytes. Each answers whether it succeeded; `quick` chooses the routine.
bool encipher(bool quick, bool encrypt, const unsigned char* key, int keySize, const unsigned char* iv,
              const unsigned char* in, int size, unsigned char* out);
bool authenticate(bool quick, const unsigned char* key, int keySize, const unsigned char* in, int size,
                  const unsigned char* in2, int size2, unsigned char* out);
// Random bytes as a page's IV takes them, the quick routine's drawn in batches.
bool randomBytes(bool quick, unsigned char* out, int size);
bool deriveKey(bool quick, const unsigned char* pass, int passSize, const unsigned char* salt, int saltSize,
               int iterations, int keySize, unsigned char* key);

// Makes keyed connections opened from now on use the library's own routines again (true) or the
// quick ones (false), so that a test can write a file one way and read it the other.
void useLibraryRoutines(bool library);

}  // namespace Sqlite::PageCipher
