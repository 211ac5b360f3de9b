#pragma once

#include "platform/WorkPool.h"

// The pool of the test program, made by the tests' main before the first test and let go after
// the last, as the program's application makes its own: for the tests and fixtures that hand one
// down, as the shell hands its own to what it makes. Nothing reaches it unless handed it.
WorkPool& testWorkPool();

// Makes `pool` the one testWorkPool answers (nullptr takes it back): the tests' main hands its
// own, and so does a program with a main of its own that drives the tests' fixtures.
void setTestWorkPool(WorkPool* pool);
