#include "platform/ProcessState.h"

#include <QtGlobal>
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

void refuseUnhanded(const char* user, const char* what) {
  qFatal("%s was used without being handed %s: the shell hands it over at start; a test or tool that uses it "
         "hands over the one it owns.",
         user, what);
}

}  // namespace ProcessState
