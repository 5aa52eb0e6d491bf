#pragma once
// Message boxes by text identifier or format text: the text is formatted printf-style
// (the Windows wide rules) with the values that follow and shown with the framework's
// message box, whose answer is returned. The help context handed on is always 0. A format
// the formatter refuses (an unknown or unsafe conversion) is shown as it stands.
#include <cstdarg>

#include "guicontrols/GuiControlsExport.h"
#include "platform/win/Types.h"

// The text comes from the resource-string provider; an identifier without a text shows an
// empty box and still returns the button chosen.
HVN_GUI_API int MESSAGE_BOX(UINT type, UINT textId, ...);
HVN_GUI_API int MESSAGE_BOX(UINT type, const wchar_t* format, ...);
HVN_GUI_API int MESSAGE_VBOX(UINT type, const wchar_t* format, va_list args);
// The text comes from the application's resource module (a missing one reads as the
// module's diagnostic text); type 0 becomes an error box with OK.
HVN_GUI_API UINT AfxMessageBoxV(UINT type, UINT textId, ...);
