#pragma once

#include <exception>
#include <functional>

// The one ordered queue through which instrument libraries' threads hand work to the
// user-interface thread. post() may be called from any thread; the calls run on the
// user-interface thread once due, strictly in the order they were posted: a call is never due
// before one posted earlier, so calls due at the same time run in posting order.
//
// A call that raises an error ends there and the queue goes on; the error goes to the handler
// the application installs for errors nothing caught, or to the debug log before it has.
namespace DeferredCalls {

using ErrorHandler = std::function<void(const std::exception& error)>;
// An empty handler goes back to the debug log.
void setUnhandledErrorHandler(ErrorHandler handler);

void post(int delayMs, std::function<void()> call);

// Calls posted and not yet run.
int pending();
// Drops every call not yet run (tests).
void clear();

}  // namespace DeferredCalls
