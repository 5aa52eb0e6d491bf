#pragma once
// Text to and from the clipboard, opened without an owner window and closed again.
#include <string>

#include "base/BaseExport.h"
#include "platform/win/Types.h"

// Unicode text when the clipboard offers it, else ANSI text converted; nonzero when
// text was read.
HVN_BASE_API BOOL GetTextFromClipboard(std::wstring& text);
// Empties the clipboard and puts the text with its terminator in Unicode or ANSI form
// (narrow text is taken as the ANSI code page); nonzero when the system accepted it.
HVN_BASE_API BOOL CopyStringToClipboard(const wchar_t* text);
HVN_BASE_API BOOL CopyStringToClipboard(const char* text);
