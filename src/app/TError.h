#pragma once
#include <cstdint>

// The error exception: thrown by value, its value is the error code. Caught at the open,
// import and save boundary and turned into a message there.
enum TError : int32_t
{
    kErrNone = 0,
    kErrCancelled = 1,
    kErrOutOfMemory = 2,
    kErrUnknownFileType = 3,
    kErrNewerVersion = 5,
    kErrNotFound = 8,
    kErrCorrupted = 10,
    kErrSaveFailed = 11, // a document could not be written; the previous file is kept
    kErrTooLarge = 12    // a document larger than a score can be (its text or its tree past the readers' bounds)
};

extern int32_t gLastError; // code of the last error raised through ThrowOnError / ThrowMemError

// Stores a non-zero code in gLastError and throws it as a TError; 0 does nothing.
void ThrowOnError (int code);
// Same with code 2 (out of memory), always.
[[noreturn]] void ThrowMemError();
