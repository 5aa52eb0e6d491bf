#pragma once
// Preferences a test sets element by element; any other element is absent, so readers
// take their defaults.
#include <map>
#include <utility>

#include "model/scene/core/IPreferences.h"

namespace scenetest {

class TestPreferences : public CorvanCore::IPreferences {
public:
    std::optional<CorvanCore::PreferenceValue> FindValue(const std::wstring& chapter,
                                                         const std::wstring& name) const override
    {
        const auto it = values.find({chapter, name});
        if (it == values.end())
            return std::nullopt;
        return it->second;
    }
    bool SetValue(const std::wstring& chapter, const std::wstring& name,
                  const CorvanCore::PreferenceValue& value) override
    {
        values[{chapter, name}] = value;
        return true;
    }
    std::map<std::pair<std::wstring, std::wstring>, CorvanCore::PreferenceValue> values;
};

} // namespace scenetest
