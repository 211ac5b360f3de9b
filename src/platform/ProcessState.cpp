#include "platform/ProcessState.h"

#include <vector>

namespace ProcessState {
namespace {

struct Registered {
  void (*reset)();
  Stage stage;
};

// Filled while the program's static objects are made, so it must exist before the first of them.
std::vector<Registered>& registry() {
  static std::vector<Registered> resets;
  return resets;
}

}  // namespace

OnReset::OnReset(void (*reset)(), Stage stage) { registry().push_back({reset, stage}); }

void resetAll() {
  for (const Stage stage : {Stage::StopWork, Stage::ClearState})
    for (const Registered& registered : registry())
      if (registered.stage == stage) registered.reset();
}

}  // namespace ProcessState
