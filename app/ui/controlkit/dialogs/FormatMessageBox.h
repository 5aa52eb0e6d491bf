#pragma once
// Message boxes with printf-style text. A format the formatter refuses (an unknown or
// unsafe conversion) is shown as it stands rather than driving the formatting.
#include <cstdarg>

#include "platform/win/Types.h"

int FormatMessageBoxV(UINT type, const wchar_t* format, va_list args);
int FormatMessageBox(UINT type, const wchar_t* format, ...);
// The format is the language text of the id; none gives an empty box.
int FormatMessageBoxId(UINT type, UINT formatId, ...);
