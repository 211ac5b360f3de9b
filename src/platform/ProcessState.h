#pragma once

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

}  // namespace ProcessState
