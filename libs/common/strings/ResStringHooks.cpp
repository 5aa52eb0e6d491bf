#include "common/strings/ResStringHooks.h"

#include <algorithm>
#include <climits>

namespace {
IResStringWrapper* g_wrapper = nullptr;
}

void SetMResStringWrapper(IResStringWrapper* wrapper) { g_wrapper = wrapper; }

IResStringWrapper* GetMResStringWrapper() { return g_wrapper; }

namespace {

// Without the program's wrapper (test programs, tools, before start-up) the texts come from
// the module's own string tables, as CString::LoadString finds them, so both agree.
bool LoadModuleText(std::wstring& out, unsigned int id)
{
    CString text;
    if (!text.LoadString(id) || text.IsEmpty()) {
        out.clear();
        return false;
    }
    out = text.str();
    return true;
}

} // namespace

bool HvnResLoadStringEx(std::wstring& out, unsigned int id)
{
    if (g_wrapper == nullptr)
        return LoadModuleText(out, id);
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
        if (buffer == nullptr || bufferChars == 0)
            return 0;
        std::wstring text;
        LoadModuleText(text, id);
        const size_t n = std::min(text.size(), size_t(bufferChars) - 1);
        text.copy(buffer, n);
        buffer[n] = 0;
        return int(n);
    }
    // Sizes beyond an int are no real buffer sizes; they cannot be passed on unchanged.
    const int chars = bufferChars > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(bufferChars);
    return g_wrapper->LoadCharEx(buffer, chars, id);
}
