#pragma once
// What the model sees of the program's preferences: typed elements found by chapter and
// name. The preference root registers itself as the one process-wide object while it
// lives; without it readers use their own defaults.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/MMaterial.h"
#include "common/MColor.h"
#include "model/scene/core/IMouseManager.h"

namespace CorvanCore {

using PreferenceValue = std::variant<bool, int32_t, uint32_t, float, double, std::wstring, MColor, MMaterial>;

class IPreferences {
public:
    IPreferences();
    IPreferences(const IPreferences&) = delete;
    IPreferences& operator=(const IPreferences&) = delete;
    virtual ~IPreferences();

    // The latest preference root still alive (a root gives the registration back to the
    // one before it when destroyed); null when none exists.
    static IPreferences* GetInstance();

    // The value of element `name` in the chapter at `chapter` (tags joined by '/', for
    // example "CAD_Operations/Plane_Selection"); an element with a millimetre and an inch
    // value answers the one of the current length unit. Empty when there is no such element.
    virtual std::optional<PreferenceValue> FindValue(const std::wstring& chapter, const std::wstring& name) const = 0;
    // False when there is no such element or it holds another type.
    virtual bool SetValue(const std::wstring& chapter, const std::wstring& name, const PreferenceValue& value) = 0;
    // The part material the material chapter's counter stands on, without advancing it;
    // empty when the preferences keep no part materials.
    virtual std::optional<MMaterial> GetCurrentPartMaterial() const { return std::nullopt; }

    // The element's value when it holds a T, else the fallback.
    template <class T>
    T Get(const std::wstring& chapter, const std::wstring& name, T fallback) const
    {
        const std::optional<PreferenceValue> v = FindValue(chapter, name);
        if (v)
            if (const T* t = std::get_if<T>(&*v))
                return *t;
        return fallback;
    }

private:
    IPreferences* m_previous = nullptr;
};

// The registered preferences' value, the fallback without them.
template <class T>
T GetPreference(const std::wstring& chapter, const std::wstring& name, T fallback)
{
    const IPreferences* p = IPreferences::GetInstance();
    return p ? p->Get<T>(chapter, name, std::move(fallback)) : fallback;
}

} // namespace CorvanCore
