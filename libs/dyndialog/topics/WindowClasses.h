#pragma once
// The window classes of the topic pages' own windows: registered in this library's module
// once, on first use, and removed again when the library unloads.
#include "dyndialog/DynDialogExport.h"
#include "platform/win/Types.h"

namespace MControls {

// The library's module instance.
HVN_DYNDIALOG_API HINSTANCE TopicsModule();
// Registers the class (DefWindowProc, arrow cursor, face-coloured background) unless the
// module has it; whether the module has it now.
HVN_DYNDIALOG_API bool RegisterTopicsClass(const wchar_t* name, UINT style);
// The same with the class cursor given and, unless faceBackground, no background brush.
HVN_DYNDIALOG_API bool RegisterTopicsClass(const wchar_t* name, UINT style, const wchar_t* cursor, bool faceBackground);

} // namespace MControls
