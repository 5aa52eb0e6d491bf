#pragma once
// A parameter list for the tests that deletes its parameters, with its names, texts and
// values looked up by name.
#include "automation/DynamicParameterList.h"
#include "kernel/repair/AutoTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct OwnedParameterList {
    DynamicParameterList list;
    OwnedParameterList() = default;
    OwnedParameterList(const OwnedParameterList&) = delete;
    OwnedParameterList& operator=(const OwnedParameterList&) = delete;
    ~OwnedParameterList() { ClearOwnedList(list); }

    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> names;
        for (const IDynamicParameter* p : list)
            names.push_back(p->GetName());
        return names;
    }
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const IDynamicParameter* p : list)
            texts.push_back(p->ToString());
        return texts;
    }
    const IDynamicParameter* Find(const std::wstring& name) const
    {
        for (const IDynamicParameter* p : list)
            if (p->GetName() == name)
                return p;
        return nullptr;
    }
    // The value of the parameter of that name, which must be of type T.
    template <class T>
    T Value(const std::wstring& name) const
    {
        const auto* p = dynamic_cast<const MDynamicParameter<T>*>(Find(name));
        EXPECT_NE(p, nullptr) << testing::PrintToString(name);
        return p ? p->GetValue() : T{};
    }
};
