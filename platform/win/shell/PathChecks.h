#pragma once
// The shell's light path questions (Shlwapi): whether a path names something, and whether
// it names a folder. Both accept "\" and "/"; links are followed.
#include "platform/win/Export.h"
#include "platform/win/Types.h"

HVN_PLATFORM_API BOOL PathFileExistsW(const wchar_t* path);
HVN_PLATFORM_API BOOL PathIsDirectoryW(const wchar_t* path);
