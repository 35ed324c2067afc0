// What an interrupted replacement leaves behind.
//
// TFile::Replace writes a new file's content to a hidden temporary file beside it,
// named ".sorelt30-" and six letters or digits. A program that is killed (or whose
// machine stops) before it can remove that file leaves it there, up to the size of
// the file it was replacing.
#pragma once

#include <string_view>

namespace dos {

// Removes the temporary files of earlier, interrupted replacements from a directory:
// the current user's regular files named exactly by that pattern, and only those
// that no running replacement is still writing. A directory, a link (or what it
// points to) or any other entry is never touched. Returns how many were removed, or
// -1 when the directory cannot be read.
int RemoveReplacementLeftovers(std::string_view dosDirectory);

}  // namespace dos
