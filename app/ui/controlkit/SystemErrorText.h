#pragma once
// The system's text for an error code, apart from the kit's other helpers so that code
// without windows can use it.
#include "platform/mfc/CString.h"

namespace controlkit {

// The system's message for the code, or "Error code 0x" and the code in eight upper-case
// hexadecimal digits when the system has none.
CString SystemErrorText(DWORD code);

} // namespace controlkit
