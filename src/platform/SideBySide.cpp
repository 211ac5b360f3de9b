#include "platform/SideBySide.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/CryptoThreadState.h"

namespace SideBySide {

qsizetype shares(qsizetype size, qsizetype smallest) {
  const qsizetype processors = std::max(1u, std::thread::hardware_concurrency());
  return std::clamp(size / std::max(smallest, qsizetype(1)), qsizetype(1), processors);
}

void run(qsizetype count, const std::function<void(qsizetype)>& share) {
  std::vector<std::thread> helpers;
  for (qsizetype i = 1; i < count; ++i) {
    try {
      helpers.emplace_back([&share, i] {
        share(i);
        CryptoThreadState::release();  // a share that deciphered leaves no OpenSSL state behind
      });
    } catch (const std::system_error&) {
      share(i);
    }
  }
  if (count > 0) share(0);
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace SideBySide
