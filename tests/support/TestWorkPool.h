#pragma once

#include "platform/WorkPool.h"

// The pool of the test program, made by the tests' main before the first test and let go after
// the last, as the program's application makes its own: for the tests that hand one down.
WorkPool& testWorkPool();
