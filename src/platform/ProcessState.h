#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <typeinfo>

// What the program keeps for the whole process (settings read at start, caches, the signed-in
// user, the drivers' and clients' state) belongs to many modules. Each registers, in the file
// that holds its state, how to put that state back as a fresh process has it, so that one call
// resets all of it: tests begin every case from a fresh process's state, whatever ran before them
// in the same process, and a module added later is reset without anyone having to remember it.
namespace ProcessState {

// When a reset runs: work that goes on by itself (workers, senders, drivers) is stopped first,
// so that nothing writes into state already put back.
enum class Stage { StopWork, ClearState };

// Registers `reset` for resetAll; made as a static object beside the state it resets.
class OnReset {
public:
  explicit OnReset(void (*reset)(), Stage stage = Stage::ClearState);
};

// Runs every registered reset: all StopWork ones, then all ClearState ones.
void resetAll();

// What current() does where no owner made the object: make a spare, or stop the program with a
// message naming the type. A type whose object is handed to its users chooses Refused: a use
// without an owner is a fault of the caller (a test that forgot to make one), and a spare would
// hide it behind state shared with whatever ran before.
enum class WithoutOwner { MakeSpare, Refused };

// Ends the program, naming the type reached without an owner (the mangled name is made readable).
[[noreturn]] void refuseUnowned(const char* typeName);

// Ends the program: `user`, a module that is handed an owned object at start-up (as the portal
// client is handed the portal state), was used before it was handed one or after it was taken
// back. `what` names the object and how it is handed over.
[[noreturn]] void refuseUnhanded(const char* user, const char* what);

// State that lives as long as the program (the portal's session, a registry) is an object of a
// class T deriving from Owned<T>. The shell makes it and owns it; from then until it goes (or a
// newer one is made, as a restart within a test does) it is the one in use (current()), for the
// shell's start-up and, for the types that keep a spare, for the code below it that reaches it.
// Where nobody made one (a test, a tool), current() makes a spare at its first use; the spare is
// dropped by dropSpare, which the module registers with OnReset, so each test starts from a
// fresh object. A Refused type makes no spare: its users are handed the object, and current()
// without an owner ends the program.
// The object in use is found from any thread; its owner makes it before the workers that use it
// start and keeps it until they stopped.
template <typename T, WithoutOwner Unowned = WithoutOwner::MakeSpare>
class Owned {
public:
  static T& current() {
    if (T* installed = sInstalled.load()) return *installed;
    if constexpr (Unowned == WithoutOwner::Refused) {
      refuseUnowned(typeid(T).name());
    } else {
      std::lock_guard guard(sSpareMutex);
      if (T* installed = sInstalled.load()) return *installed;
      sSpare = std::make_unique<T>();  // installs itself
      return *sSpare;
    }
  }
  // Lets go of the spare, unless an owner's object is in use meanwhile.
  static void dropSpare()
    requires(Unowned == WithoutOwner::MakeSpare)
  {
    std::lock_guard guard(sSpareMutex);
    sSpare.reset();
  }

  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

protected:
  Owned() { sInstalled.store(static_cast<T*>(this)); }
  ~Owned() {
    // An object made after this one stays in use; after the last, a spare is made at need.
    T* self = static_cast<T*>(this);
    sInstalled.compare_exchange_strong(self, nullptr);
  }

private:
  static inline std::atomic<T*> sInstalled{nullptr};
  static inline std::mutex sSpareMutex;
  static inline std::unique_ptr<T> sSpare;
};

}  // namespace ProcessState
