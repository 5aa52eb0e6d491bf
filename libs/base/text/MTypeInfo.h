#pragma once
// A comparable, copyable handle on a run-time type.
#include <typeinfo>

#include "base/BaseExport.h"

class HVN_BASE_API MTypeInfo {
public:
    MTypeInfo(const std::type_info& info) : m_info(&info) {}
    MTypeInfo(const MTypeInfo&) = default;
    MTypeInfo& operator=(const MTypeInfo&) = default;

    bool operator==(const MTypeInfo& other) const
    {
        if (!m_info || !other.m_info)
            return m_info == other.m_info;
        return *m_info == *other.m_info;
    }
    bool operator!=(const MTypeInfo& other) const { return !(*this == other); }
    // The types' collation order; a null handle before any other.
    bool operator<(const MTypeInfo& other) const
    {
        if (!m_info || !other.m_info)
            return !m_info && other.m_info;
        return m_info->before(*other.m_info);
    }
    const std::type_info* Get() const { return m_info; }

private:
    MTypeInfo() : m_info(nullptr) {}
    const std::type_info* m_info;
};
