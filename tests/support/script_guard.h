#pragma once
// Holds every test on the windowing library to the scripts it writes on the memory
// terminal. Linked into each such test binary, it watches every memory terminal made,
// however it reaches an application, and fails the running test when one
//   - is made while no screen test fixture (TScreenTest, support/app_fixture.h) is
//     active: a script there would have no fixture to answer to;
//   - goes with script steps not taken: the program stopped taking input early, so
//     the checks scripted after that point never ran;
//   - is still there at the end of the test with steps not taken.
#include "tv/memory_terminal.h"

namespace script_guard {

// The screen test fixture marks its life with these, so that the terminals made
// meanwhile count as its own.
void EnterFixture();
void LeaveFixture();

// Fails the running test for every terminal made in it that is still there with script
// steps not taken; the guard calls it at the end of every test, and a test may call
// it earlier.
void ExpectScriptsUsed();

}  // namespace script_guard
