/*
 * Raises errors as thrown codes, recording each in gLastError before the throw.
 */
#include "app/TError.h"

int32_t gLastError = 0;

void ThrowOnError (int code)
{
    if (code == 0)
        return;
    gLastError = code;
    throw static_cast<TError> (code);
}

void ThrowMemError()
{
    gLastError = kErrOutOfMemory;
    throw kErrOutOfMemory;
}
