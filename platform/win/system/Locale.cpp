#include "platform/win/system/Locale.h"

#include <map>
#include <mutex>

#include "platform/win/Errors.h"

namespace {

const std::map<LCTYPE, std::wstring>& Defaults()
{
    static const std::map<LCTYPE, std::wstring> defaults = {
        {LOCALE_SLIST, L","},
        {LOCALE_SDECIMAL, L"."},
        {LOCALE_STHOUSAND, L","},
        {LOCALE_SNEGATIVESIGN, L"-"},
    };
    return defaults;
}

std::mutex g_lock;
std::map<LCTYPE, std::wstring> g_overrides;

} // namespace

extern "C" {

LCID GetUserDefaultLCID()
{
    return 0x0409;
}

LCID GetSystemDefaultLCID()
{
    return 0x0409;
}

int GetLocaleInfoW(LCID, LCTYPE type, LPWSTR buffer, int size)
{
    std::wstring text;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto set = g_overrides.find(type);
        if (set != g_overrides.end()) {
            text = set->second;
        } else {
            auto known = Defaults().find(type);
            if (known == Defaults().end()) {
                SetLastError(ERROR_INVALID_FLAGS);
                return 0;
            }
            text = known->second;
        }
    }
    const int needed = int(text.size()) + 1;
    if (size == 0)
        return needed;
    if (!buffer || size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return needed;
}

} // extern "C"

namespace hvn::win {

void SetLocaleInfoForTesting(LCTYPE type, const std::wstring& text)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (text.empty())
        g_overrides.erase(type);
    else
        g_overrides[type] = text;
}

void ResetLocaleInfo()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_overrides.clear();
}

} // namespace hvn::win
