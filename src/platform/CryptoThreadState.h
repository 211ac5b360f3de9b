#pragma once

// OpenSSL keeps an error queue and random generators for each thread that used it (SQLCipher and
// the credential store use it on any thread), and frees them from the thread's exit handlers.
// Those run after QThread::wait() has returned: a program that ends right then runs OpenSSL's
// own exit cleanup first, which drops the handlers, and the thread's state is never freed. A
// thread of ours that may have used OpenSSL frees that state itself before it reports finished.
namespace CryptoThreadState {
// Frees the calling thread's OpenSSL state; OpenSSL makes it again if the thread goes on using it.
void release();
}  // namespace CryptoThreadState
