#pragma once
// The debugger output. Text goes to the sink a test or tool installs; without one it goes
// to standard error when $CORVAN_DEBUG_OUTPUT is set, else nowhere (as on Windows with
// no debugger listening). A debugger counts as attached when the process is traced.
#include <functional>
#include <string_view>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

extern "C" {
HVN_PLATFORM_API void OutputDebugStringW(LPCWSTR text);
HVN_PLATFORM_API void OutputDebugStringA(LPCSTR text);
HVN_PLATFORM_API BOOL IsDebuggerPresent();
}

namespace hvn::win {
using DebugOutputSink = std::function<void(std::wstring_view)>;
// Installs a sink (empty: back to the default) and returns the one installed before.
HVN_PLATFORM_API DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);
// Overrides the answer of IsDebuggerPresent for tests: 0 no, 1 yes, -1 ask the system.
HVN_PLATFORM_API void SetDebuggerPresentForTesting(int present);
} // namespace hvn::win
