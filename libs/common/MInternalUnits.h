#pragma once
// The process-wide internal length scale: internal units per millimetre (10000 unless
// changed), the user unit's factor, and the observers that must all consent before the
// scale changes and are told afterwards, in ascending order of their addresses.
#include <cstdint>
#include <mutex>
#include <set>

#include "common/CommonExport.h"

namespace StdBase {

class HVN_COMMON_API IInternalUnitsObserver {
public:
    // apply false: a poll with (0, 0); true allows the change. apply true: the change
    // from oldValue to newValue has happened; the result is not used.
    virtual bool _OnInternalUnitsChange(double oldValue, double newValue, bool apply);
};

class HVN_COMMON_API MInternalUnits {
public:
    static constexpr int m_value_default = 10000;

    static MInternalUnits& GetInstance();
    static double Get();
    static double GetUserUnits();

    double GetConversionFactor() const { return m_factor; }
    // No observer is asked or told.
    void SetConversionFactor(double factor);

    bool CanChange();
    // True when the value may change (also when it already is newValue).
    bool Set(double newValue);

    // Observers register for their lifetime; see MInternalUnitsObserver.
    void Register(IInternalUnitsObserver* observer);
    void Unregister(IInternalUnitsObserver* observer);

    MInternalUnits(const MInternalUnits&) = delete;
    MInternalUnits& operator=(const MInternalUnits&) = delete;

protected:
    bool _CanChange();

private:
    MInternalUnits();
    ~MInternalUnits();

    std::recursive_mutex m_lock;
    double m_value;
    double m_userUnits;
    double m_factor;
    std::set<IInternalUnitsObserver*> m_observers;
};

// Base of observers that are registered for their whole life. A copy is not registered.
class HVN_COMMON_API MInternalUnitsObserver : public IInternalUnitsObserver {
public:
    virtual ~MInternalUnitsObserver();

protected:
    MInternalUnitsObserver();
    MInternalUnitsObserver(const MInternalUnitsObserver&) = default;
    MInternalUnitsObserver& operator=(const MInternalUnitsObserver&) = default;
};

} // namespace StdBase

// Internal units per user unit to the nearest whole unit (25.4 is not exact in binary):
// 10000 for the millimetre, 254000 for the inch at the default scale; 1 when the user
// unit is not a usable length.
HVN_COMMON_API int32_t GetUserUnitLength();
