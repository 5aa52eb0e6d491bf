/*
 * Runs printf-style message boxes through one function: the variadic forms open a va_list, hand it
 * to FormatMessageBoxV, which passes it on to MESSAGE_VBOX, and close the list before returning
 * the box's result.
 */
#include "ui/controlkit/dialogs/FormatMessageBox.h"

#include <string>

#include "common/strings/LoadResourceText.h"
#include "guicontrols/frame/MessageBox.h"

int FormatMessageBoxV(UINT type, const wchar_t* format, va_list args) { return MESSAGE_VBOX(type, format, args); }

int FormatMessageBox(UINT type, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = FormatMessageBoxV(type, format, args);
    va_end(args);
    return result;
}

int FormatMessageBoxId(UINT type, UINT formatId, ...)
{
    const std::wstring format = LoadResourceText(formatId);
    va_list args;
    va_start(args, formatId);
    const int result = FormatMessageBoxV(type, format.c_str(), args);
    va_end(args);
    return result;
}
