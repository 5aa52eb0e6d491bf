#pragma once
// The Win32 file time: 100-nanosecond intervals since 1601-01-01 (UTC), in two halves.
#include "platform/win/Types.h"

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
