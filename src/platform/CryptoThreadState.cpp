/*
 * Releases OpenSSL's state for the calling thread, not for others.
 */
#include "platform/CryptoThreadState.h"

#include <openssl/crypto.h>

namespace CryptoThreadState {

void release() { OPENSSL_thread_stop(); }

}  // namespace CryptoThreadState
