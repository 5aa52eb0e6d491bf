/*
 * Shows printf-style messages in AfxMessageBox, with the format given directly or as a resource
 * id; both variadic forms pass their arguments to FormatMessageBoxV.
 */
#include "ui/controlkit/FormatMessageBox.h"

#include <string>

#include "common/strings/LoadResourceText.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/Format.h"

int FormatMessageBoxV(UINT type, const wchar_t* format, va_list args)
{
    std::wstring text;
    // A format that cannot be applied is shown as it stands, and a null one gives an empty
    // message.
    if (format)
        text = hvn::win::TryVFormatW(format, args).value_or(format);
    return AfxMessageBox(text.c_str(), type, 0);
}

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
