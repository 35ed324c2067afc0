#pragma once
// The install procedure's parts: the target directory, the file copies, and the
// boxes shown while no event loop runs.
#include <cstdint>
#include <string_view>

#include "installer/install_dialog.h"

// Bytes a drive must have free before anything is written.
constexpr std::int32_t RequiredFreeSpace = 95000;
// How long the completion box stays up.
constexpr unsigned CompletionWaitMs = 5500;

// Creates the levels of `directory` (separated by "\" or "/") below the root of
// `drive` that do not exist yet. 0, or the DOS error of the first level that could
// not be made: an empty level, a level that is a file, or a failed creation.
int MakePath(char drive, std::string_view directory);

// True when the record's directory exists on its drive afterwards (an entry of that
// name counts, even a file). A directory holding a blank is refused, as the start
// line that passes it could never run, and so are wildcards and empty levels.
bool EnsureDirectory(const TInstallData& data);

// Copies source to dest in 2048-byte blocks. Dest gets the content only when the
// copy is complete; false when a file cannot be opened or created, when both name
// the same file, or when the disk took fewer bytes than were read. A disk fault in
// the middle ends the program with its run-time error.
bool CopyFile(std::string_view source, std::string_view dest);

// The wait behind the completion box; tests replace it so that they need not sleep.
// nullptr puts the real wait back.
using TInstallWait = void (*)(unsigned milliseconds);
void SetInstallWait(TInstallWait wait);
