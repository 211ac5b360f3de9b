#pragma once

#include "platform/WorkPool.h"

// The pool of the test program, made by the tests' main before the first test and let go after
// the last, as the program's application makes its own: for the tests and fixtures that hand one
// down, as the shell hands its own to what it makes. Nothing reaches it unless handed it.
WorkPool& testWorkPool();
