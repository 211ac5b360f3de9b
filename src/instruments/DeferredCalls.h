#pragma once

#include <functional>

// The one ordered queue through which instrument libraries' threads hand work to the
// user-interface thread. post() may be called from any thread; the calls run on the
// user-interface thread once due, strictly in the order they were posted: a call is never due
// before one posted earlier, so calls due at the same time run in posting order.
//
// A call that raises an error ends there; the error is written to the debug log and the
// queue goes on, as the application's handler of uncaught errors would.
namespace DeferredCalls {

void post(int delayMs, std::function<void()> call);

// Calls posted and not yet run.
int pending();
// Drops every call not yet run (tests).
void clear();

}  // namespace DeferredCalls
