#pragma once

#include <functional>

// The system beep, for layers without widgets. Sounding it needs the widget layer, whose
// application installs the sounder at start-up; until then a beep is silent.
namespace SystemBeep {

void sound();

// An empty sounder silences the beep again.
void setSounder(std::function<void()> sounder);

}  // namespace SystemBeep
