#include "common/strings/ResStringHooks.h"

#include <climits>

namespace {
IResStringWrapper* g_wrapper = nullptr;
}

void SetMResStringWrapper(IResStringWrapper* wrapper) { g_wrapper = wrapper; }

IResStringWrapper* GetMResStringWrapper() { return g_wrapper; }

bool HvnResLoadStringEx(std::wstring& out, unsigned int id)
{
    if (g_wrapper == nullptr) {
        out.clear();
        return false;
    }
    return g_wrapper->LoadStringEx(out, id);
}

bool HvnResLoadStringEx(CString& out, unsigned int id)
{
    std::wstring text;
    const bool ok = HvnResLoadStringEx(text, id);
    out = text;
    return ok;
}

int HvnResLoadCharEx(wchar_t* buffer, unsigned int bufferChars, unsigned int id)
{
    if (g_wrapper == nullptr) {
        // Nothing to write into without a buffer of at least one character.
        if (buffer != nullptr && bufferChars != 0)
            buffer[0] = 0;
        return 0;
    }
    // Sizes beyond an int are no real buffer sizes; they cannot be passed on unchanged.
    const int chars = bufferChars > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(bufferChars);
    return g_wrapper->LoadCharEx(buffer, chars, id);
}
