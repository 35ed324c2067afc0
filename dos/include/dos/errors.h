// DOS error numbers, as the programs see every failure of the host.
#pragma once

namespace dos {

enum : int {
  deOk = 0,
  deInvalidFunction = 1,
  deFileNotFound = 2,
  dePathNotFound = 3,
  deTooManyOpenFiles = 4,
  deAccessDenied = 5,
  deInvalidHandle = 6,
  deNotEnoughMemory = 8,
  deInvalidDrive = 15,
  deNotSameDevice = 17,
  deNoMoreFiles = 18,
  deSeekError = 25,
  deDiskReadError = 100,
  deDiskWriteError = 101,
  deFileNotAssigned = 102,
  deFileNotOpen = 103,
  deFileNotOpenForInput = 104,
  deFileNotOpenForOutput = 105,
  // The run-time's own: memory has run out.
  deHeapOverflow = 203,
};

// The DOS number for a host errno value; `fault` is used for a plain I/O fault
// (deDiskReadError or deDiskWriteError, depending on the direction).
int ErrnoToDos(int err, int fault);

// A short English description ("path not found"), for run-time error reports.
const char* DosErrorText(int code);

}  // namespace dos
