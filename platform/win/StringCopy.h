#pragma once
// lstrcpyn: a copy cut to the buffer's size, always terminated (size counts the null).
#include "platform/win/Export.h"
#include "platform/win/Types.h"

HVN_PLATFORM_API wchar_t* lstrcpynW(wchar_t* target, const wchar_t* source, int size);
HVN_PLATFORM_API char* lstrcpynA(char* target, const char* source, int size);
