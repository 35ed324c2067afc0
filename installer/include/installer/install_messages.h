#pragma once
// The error boxes of the installer.
#include <string_view>

void InvalidDriveMessage();
void NoSpaceMessage();
void DirectoryErrorMessage();
void CopyErrorMessage();
void FileCreateErrorMessage();
// An existing file that cannot be read; it is left as it is.
void FileReadErrorMessage(std::string_view fileName);
