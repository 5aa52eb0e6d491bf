#pragma once
// A length (N = 1), area (2) or volume (3) kept in the current internal units: the value
// observes the internal units and converts itself whenever they change, so it keeps
// standing for the same physical size; it also converts to and from the default units.
// Integer values are truncated toward zero and wrap to their low bits; there is no saturation.
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "base/BaseExport.h"
#include "common/MInternalUnits.h"

class HVN_BASE_API IInternalUnitsObserver : public StdBase::MInternalUnitsObserver {
public:
    IInternalUnitsObserver(const IInternalUnitsObserver& other) : StdBase::MInternalUnitsObserver(other) {}
    IInternalUnitsObserver& operator=(const IInternalUnitsObserver&) { return *this; }
    ~IInternalUnitsObserver() override;

    static double GetInternalUnits();
    static bool IsInternalUnitsChangeAllowed();
    static bool SetInternalUnits(double unitsPerMillimetre);

protected:
    IInternalUnitsObserver();
    // Refuses every change unless a derived class says otherwise.
    bool _OnInternalUnitsChange(double oldValue, double newValue, bool apply) override;

    static constexpr int32_t m_default_units = 10000;
};

template <class T, int N>
class MInternalUnitsValue : public IInternalUnitsObserver {
    static_assert(N >= 1 && N <= 3, "a length, an area or a volume");
    static_assert(std::is_floating_point_v<T> || N == 1, "integer values are lengths only");

public:
    MInternalUnitsValue() : m_value(0) {}
    // A copy is not registered and does not follow changes of the units.
    MInternalUnitsValue(const MInternalUnitsValue& other) : IInternalUnitsObserver(other), m_value(other.m_value) {}
    MInternalUnitsValue& operator=(const MInternalUnitsValue& other)
    {
        m_value = other.m_value;
        return *this;
    }
    ~MInternalUnitsValue() override = default;

    operator T() const { return m_value; }

    const T GetInDefaultInternalUnits() const
    {
        return _Scale(m_value, m_default_units / GetInternalUnits());
    }
    void SetInDefaultInternalUnits(T value) { m_value = _Scale(value, GetInternalUnits() / m_default_units); }

protected:
    bool _OnInternalUnitsChange(double oldValue, double newValue, bool apply) override
    {
        if (apply && oldValue != 0.0)
            m_value = _Scale(m_value, newValue / oldValue);
        return true;
    }

private:
    static double _In(T value)
    {
        if constexpr (std::is_floating_point_v<T>)
            return static_cast<double>(value);
        else if constexpr (std::is_signed_v<T>)
            return static_cast<double>(static_cast<int64_t>(value));
        else
            return static_cast<double>(static_cast<uint64_t>(value));
    }

    // Truncation toward zero to 64 bits first, so that numbers out of T's range wrap to
    // their low bits instead of being undefined.
    static int64_t _Truncate(double x)
    {
        if (!(std::fabs(x) < 9.2e18))
            return 0;
        return static_cast<int64_t>(x);
    }

    static T _Scale(T value, double f)
    {
        double x = _In(value);
        for (int i = 0; i < N; ++i)
            x = x * f;
        if constexpr (std::is_floating_point_v<T>)
            return static_cast<T>(x);
        else
            return static_cast<T>(static_cast<std::make_unsigned_t<T>>(static_cast<uint64_t>(_Truncate(x))));
    }

    T m_value;
};

extern template class HVN_BASE_API MInternalUnitsValue<double, 1>;
extern template class HVN_BASE_API MInternalUnitsValue<double, 2>;
extern template class HVN_BASE_API MInternalUnitsValue<double, 3>;
extern template class HVN_BASE_API MInternalUnitsValue<float, 1>;
extern template class HVN_BASE_API MInternalUnitsValue<float, 2>;
extern template class HVN_BASE_API MInternalUnitsValue<float, 3>;
// Windows' long and unsigned long are 32 bits: the same instances as int and unsigned int.
extern template class HVN_BASE_API MInternalUnitsValue<int32_t, 1>;
extern template class HVN_BASE_API MInternalUnitsValue<uint32_t, 1>;
extern template class HVN_BASE_API MInternalUnitsValue<int16_t, 1>;
extern template class HVN_BASE_API MInternalUnitsValue<uint16_t, 1>;
