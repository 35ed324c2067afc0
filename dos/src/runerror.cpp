/*
 * Ends the program with a runtime error message on stderr and the error code as exit status, after
 * running the registered hook, if there is one.
 */
#include "dos/runerror.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dos/cp437.h"
#include "dos/errors.h"
#include "dos/system.h"

namespace dos {

namespace {
TRunErrorHook gHook = nullptr;
bool gInRunError = false;
}  // namespace

void SetRunErrorHook(TRunErrorHook hook) { gHook = hook; }

void RunError(int code, std::string_view where) { RunErrorWithDetail(code, where, {}); }

void RunErrorWithDetail(int code, std::string_view where, std::string_view detail) {
  // A failure inside the hook must not run it again.
  if (!gInRunError) {
    // Set before the call, so that a RunError from within the hook goes straight to the message
    // and the exit.
    gInRunError = true;
    if (gHook != nullptr) gHook();
  }
  // Output still buffered has to come out ahead of the message when both streams go to the same
  // place.
  std::fflush(stdout);
  // The view may refer to ProgramPath's temporary string, which lives only to the end of this
  // statement.
  const std::string place = Cp437ToUtf8(where.empty() ? std::string_view(ProgramPath()) : where);
  const std::string more = detail.empty() ? std::string() : " (" + std::string(detail) + ")";
  std::fprintf(stderr, "Runtime error %d at %s: %s%s.\n", code, place.c_str(), DosErrorText(code),
               more.c_str());
  std::fflush(stderr);
  std::exit(code);
}

}  // namespace dos
