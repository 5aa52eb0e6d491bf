/*
 * Turns a format and its values into text and shows it with AfxMessageBox. Both MESSAGE_BOX forms
 * collect their values and end in MESSAGE_VBOX, while AfxMessageBoxV loads and formats its text by
 * itself.
 */
#include "guicontrols/frame/MessageBox.h"

#include <string>

#include "base/text/MLoadString.h"
#include "common/strings/MString.h"
#include "common/strings/ResStringHooks.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "platform/win/Format.h"

int MESSAGE_VBOX(UINT type, const wchar_t* format, va_list args)
{
    std::wstring text;
    // A null format leaves the text empty, and the box is still shown.
    if (format)
        text = hvn::win::TryVFormatW(format, args).value_or(format);
    return AfxMessageBox(text.c_str(), type, 0);
}

int MESSAGE_BOX(UINT type, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int answer = MESSAGE_VBOX(type, format, args);
    va_end(args);
    return answer;
}

int MESSAGE_BOX(UINT type, UINT textId, ...)
{
    std::wstring format;
    HvnResLoadStringEx(format, textId);
    va_list args;
    va_start(args, textId);
    const int answer = MESSAGE_VBOX(type, format.c_str(), args);
    va_end(args);
    return answer;
}

UINT AfxMessageBoxV(UINT type, UINT textId, ...)
{
    std::wstring format;
    MLoadString(format, textId);
    CString text;
    va_list args;
    va_start(args, textId);
    // Formatted by CString, so MESSAGE_VBOX's fallback to the bare format does not apply here.
    text.FormatV(format.c_str(), args);
    va_end(args);
    return UINT(AfxMessageBox(text.GetString(), type == 0 ? MB_ICONERROR : type, 0));
}
