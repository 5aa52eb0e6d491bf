/*
 * Writes numbers as text for the constraint messages, checks and clamps values against a closed
 * range, and keeps the name index and groups of a parameter set. The index owns each parameter
 * while the groups hold plain pointers to it, so AddParam enters both together.
 */
#include "kernel/repair/MDynamicParams.h"

#include <charconv>
#include <cmath>

std::wstring ParamNumberText(double value)
{
    if (std::isnan(value))
        return std::signbit(value) ? L"-nan" : L"nan";
    if (std::isinf(value))
        return value < 0 ? L"-inf" : L"inf";
    // The longest result, such as "-1.7976931348623157e+308", has 24 characters, so the buffer
    // suffices and the error code is not looked at.
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return std::wstring(buffer, r.ptr);
}

std::wstring ParamNumberText(uint32_t value)
{
    return std::to_wstring(value);
}

bool MParamConstraintRange::Check(const boost::any& value) const
{
    const double v = boost::any_cast<double>(value);
    return m_lower <= v && v <= m_upper;
}

bool MParamConstraintRange::Apply(boost::any& value, bool correct) const
{
    const double v = boost::any_cast<double>(value);
    if (v < m_lower) {
        if (correct)
            value = m_lower;
        return false;
    }
    if (v > m_upper) {
        if (correct)
            value = m_upper;
        return false;
    }
    // A NaN is in no range and has no nearest bound.
    return v == v;
}

std::wstring MParamConstraintRange::GetMessage() const
{
    return L"Value should be in range [" + ParamNumberText(m_lower) + L", " + ParamNumberText(m_upper) + L"]";
}

IDynamicParams::~IDynamicParams() = default;

void IDynamicParams::Assign(const IDynamicParams& other)
{
    if (&other == this)
        return;
    // No constraint is consulted, so a value outside the target's range is stored as it is.
    for (const auto& [name, source] : other.m_byName)
        if (IParam* target = Find(name))
            target->SetValue(source->GetValue());
}

void IDynamicParams::AddGroup(std::wstring name)
{
    m_groups.push_back(MParamGroup{std::move(name), {}});
}

bool IDynamicParams::AddParam(IParam* param)
{
    // Owning the pointer first means that a refused duplicate is deleted on return.
    std::unique_ptr<IParam> owned(param);
    if (!owned || m_byName.count(owned->GetName()))
        return false;
    IParam* p = owned.get();
    m_byName.emplace(p->GetName(), std::move(owned));
    if (!m_groups.empty())
        m_groups.back().params.push_back(p);
    return true;
}

IParam* IDynamicParams::Find(const std::wstring& name) const
{
    const auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second.get();
}
