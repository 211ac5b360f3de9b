#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Listeners that several owners register, one registration each, and that each owner takes back
// by letting its registration go: one owner's end leaves the others listening.
//
// Threads: any thread may register, take back or tell. A tell calls the listeners registered
// when it began, in the order they registered, on the telling thread and outside the lock, so a
// listener may register or take back (itself as well) while it runs. A registration let go
// while another thread tells may be called once more by that tell: what it reaches must outlive
// it, or be reached weakly.
template <class... Args>
class Listeners {
public:
  using Listener = std::function<void(Args...)>;

  // Held by the owner; letting it go (or release()) takes its listener back. Empty when made by
  // default or moved from.
  class Registration {
  public:
    Registration() = default;
    Registration(Registration&& other) noexcept
        : mListeners(std::exchange(other.mListeners, nullptr)), mId(other.mId) {}
    Registration& operator=(Registration&& other) noexcept {
      if (this != &other) {
        release();
        mListeners = std::exchange(other.mListeners, nullptr);
        mId = other.mId;
      }
      return *this;
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration() { release(); }

    void release() {
      if (Listeners* listeners = std::exchange(mListeners, nullptr)) listeners->remove(mId);
    }
    bool active() const { return mListeners != nullptr; }

  private:
    friend class Listeners;
    Registration(Listeners* listeners, std::uint64_t id) : mListeners(listeners), mId(id) {}
    Listeners* mListeners = nullptr;
    std::uint64_t mId = 0;
  };

  Listeners() = default;
  // Registrations point at their list, which therefore stays where it was made.
  Listeners(const Listeners&) = delete;
  Listeners& operator=(const Listeners&) = delete;

  // An empty listener registers nothing.
  [[nodiscard]] Registration add(Listener listener) {
    if (!listener) return {};
    std::lock_guard guard(mMutex);
    const std::uint64_t id = ++mLastId;
    mEntries.push_back({id, std::make_shared<const Listener>(std::move(listener))});
    return Registration(this, id);
  }

  void tell(Args... args) const {
    std::vector<std::shared_ptr<const Listener>> told;
    {
      std::lock_guard guard(mMutex);
      told.reserve(mEntries.size());
      for (const Entry& entry : mEntries) told.push_back(entry.listener);
    }
    for (const auto& listener : told) (*listener)(args...);
  }

  bool empty() const {
    std::lock_guard guard(mMutex);
    return mEntries.empty();
  }

private:
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<const Listener> listener;
  };

  void remove(std::uint64_t id) {
    std::lock_guard guard(mMutex);
    std::erase_if(mEntries, [id](const Entry& entry) { return entry.id == id; });
  }

  mutable std::mutex mMutex;
  std::vector<Entry> mEntries;
  std::uint64_t mLastId = 0;
};
