// Run-time errors: the end of a program on an I/O failure it does not foresee.
#pragma once

#include <string_view>

namespace dos {

using TRunErrorHook = void (*)();

// The windowing library's terminal back end registers the function that gives the
// screen back while it holds the terminal, so that the report lands on a normal
// terminal. nullptr removes it.
void SetRunErrorHook(TRunErrorHook hook);

// Gives the screen back, prints "Runtime error N at WHERE: DESCRIPTION." on stderr
// and ends the program with exit code N. WHERE is `where` when given (the file or
// directory concerned), otherwise the program's own path.
[[noreturn]] void RunError(int code, std::string_view where = {});

// The same with `detail` after the description, in parentheses: "Runtime error 8 at
// WHERE: not enough memory (DETAIL)."; for what the number alone cannot tell, such as
// which limit ran out.
[[noreturn]] void RunErrorWithDetail(int code, std::string_view where, std::string_view detail);

}  // namespace dos
