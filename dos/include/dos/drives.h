// The drive table and the current drive.
//
// Drive letters map to host folders. The table is the platform's own setting, read
// once from SORELT_DRIVES ("C=/path;D=/other", letters in either case, absolute
// paths) or, when that is not set or empty, from the file
// $XDG_CONFIG_HOME/sorelt30/drives (or ~/.config/sorelt30/drives): the same
// entries, one a line, surrounding blanks ignored, blank lines and lines starting
// with '#' skipped. Without entries drive C is a folder of its own,
// $XDG_DATA_HOME/sorelt30/drive_c (or ~/.local/share/sorelt30/drive_c), created
// when first used. Drive Z is the host's root unless the table names Z, so every
// host directory has a drive. A letter not in the table is a drive that does not
// exist. A bad entry is reported once on stderr, naming the variable or the file
// and line, and skipped; a file too long to be a table is reported and ignored
// whole. Warnings show outside text as dos::PrintableText does. Every root is kept
// as the host spells its current directory (links, ".", ".." and doubled or trailing
// slashes resolved; levels not made yet follow by name), whichever rule named it.
//
// At start the current drive is the one whose root holds the host's current
// directory (the longest match), and its current directory is the rest of that
// path; every other drive starts at its root. A level whose host name DOS cannot
// spell is kept by its host name. When no drive holds the host's current
// directory, or the host cannot tell its path, drive C (or the first drive) is
// current and its current directory is the host's own, spelled "C:\?". The host
// process's own current directory is never changed: every DOS path is resolved
// here.
#pragma once

#include <string>

namespace dos {

// Forget the table, the current drive and the current directories; the next use
// reads SORELT_DRIVES and the host's current directory again. For tests.
void ResetDrives();

// Reads and checks the table now. A program that takes the screen over calls it
// first: the table's warnings are then kept, and written on stderr when the
// program ends, after the screen has been given back, where the user can read them.
void LoadDriveTable();

// Reads and checks the table now, and from then on tells none of its warnings: for a
// program that must print nothing of its own. The programs it starts read the table
// again and tell them.
void LoadDriveTableQuietly();

// 'A'..'Z'.
char GetCurDrive();

// Makes the drive current; false (nothing changes) when it does not exist.
// The letter may be in either case.
bool SetCurDrive(char letter);

bool DriveExists(char letter);

// Whether the drive exists and its folder is there. Unlike every other use of the
// default drive C, this asks without making its folder, so a home that never had
// a drive gets none.
bool DriveFolderPresent(char letter);

// The host folder of a drive, canonical, without a trailing slash except for "/";
// empty when the drive does not exist.
std::string DriveRoot(char letter);

}  // namespace dos
