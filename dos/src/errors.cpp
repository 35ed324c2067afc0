/*
 * Maps host errno values to DOS error codes, and DOS codes to short texts, with two switches that
 * keep no state.
 */
#include "dos/errors.h"

#include <cerrno>

namespace dos {

// The caller's fault answers for an errno not listed: EIO from a read becomes the deDiskReadError
// passed in, while EACCES gives deAccessDenied whatever was passed.
int ErrnoToDos(int err, int fault) {
  switch (err) {
    case 0: return deOk;
    case ENOENT: return deFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dePathNotFound;
    case EMFILE:
    case ENFILE: return deTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    // A name already taken, like a directory that is not empty below, is a refusal in DOS terms.
    case EEXIST:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
    case ENOTEMPTY: return deAccessDenied;
    case EBADF: return deInvalidHandle;
    case ENOMEM: return deNotEnoughMemory;
    case EXDEV: return deNotSameDevice;
    case ENODEV:
    case ENXIO: return deInvalidDrive;
    case ESPIPE: return deSeekError;
    default: return fault;
  }
}

// Returns string literals, which the caller must not free. A code without a case, deOk among them,
// gets the general text, so the result is never null.
const char* DosErrorText(int code) {
  switch (code) {
    case deInvalidFunction: return "invalid function";
    case deFileNotFound: return "file not found";
    case dePathNotFound: return "path not found";
    case deTooManyOpenFiles: return "too many open files";
    case deAccessDenied: return "access denied";
    case deInvalidHandle: return "invalid file handle";
    case deNotEnoughMemory: return "not enough memory";
    case deInvalidDrive: return "invalid drive";
    case deNotSameDevice: return "not the same device";
    case deNoMoreFiles: return "no more files";
    case deSeekError: return "seek error";
    case deDiskReadError: return "disk read error";
    case deDiskWriteError: return "disk write error";
    case deFileNotAssigned: return "file not assigned";
    case deFileNotOpen: return "file not open";
    case deFileNotOpenForInput: return "file not open for input";
    case deFileNotOpenForOutput: return "file not open for output";
    case deHeapOverflow: return "heap overflow";
    default: return "I/O error";
  }
}

}  // namespace dos
