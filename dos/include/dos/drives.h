// The drive table and the current drive.
//
// Drive letters map to host folders. The table is the platform's own setting, read
// once from SORELT_DRIVES ("C=/path;D=/other", letters in either case, absolute
// paths). Without that variable drive C is a folder of its own,
// $XDG_DATA_HOME/sorelt30/drive_c (or ~/.local/share/sorelt30/drive_c), created
// when first used. Drive Z is the host's root unless the table names Z, so every
// host directory has a drive. A letter not in the table is a drive that does not
// exist. A bad entry is reported once on stderr and skipped.
//
// At start the current drive is the one whose root holds the host's current
// directory (the longest match), and its current directory is the rest of that
// path; every other drive starts at its root. The host process's own current
// directory is never changed: every DOS path is resolved here.
#pragma once

#include <string>

namespace dos {

// Forget the table, the current drive and the current directories; the next use
// reads SORELT_DRIVES and the host's current directory again. For tests.
void ResetDrives();

// 'A'..'Z'.
char GetCurDrive();

// Makes the drive current; false (nothing changes) when it does not exist.
// The letter may be in either case.
bool SetCurDrive(char letter);

bool DriveExists(char letter);

// The host folder of a drive, without a trailing slash except for "/";
// empty when the drive does not exist.
std::string DriveRoot(char letter);

}  // namespace dos
