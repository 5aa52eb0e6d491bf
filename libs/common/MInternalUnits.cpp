#include "common/MInternalUnits.h"

#include <cmath>
#include <vector>

namespace StdBase {

bool IInternalUnitsObserver::_OnInternalUnitsChange(double, double, bool) { return false; }

MInternalUnits::MInternalUnits()
    : m_value(m_value_default), m_userUnits(m_value_default), m_factor(1.0)
{
}

MInternalUnits::~MInternalUnits() = default;

MInternalUnits& MInternalUnits::GetInstance()
{
    static MInternalUnits instance;
    return instance;
}

double MInternalUnits::Get() { return GetInstance().m_value; }

double MInternalUnits::GetUserUnits() { return GetInstance().m_userUnits; }

void MInternalUnits::SetConversionFactor(double factor)
{
    m_factor = factor;
    m_userUnits = factor * m_value;
}

bool MInternalUnits::CanChange()
{
    std::lock_guard lock(m_lock);
    return _CanChange();
}

bool MInternalUnits::_CanChange()
{
    // Observers may register or leave from inside their callback: walk a snapshot and
    // skip those that have gone meanwhile.
    const std::vector<IInternalUnitsObserver*> observers(m_observers.begin(), m_observers.end());
    for (IInternalUnitsObserver* o : observers)
        if (m_observers.count(o) != 0 && !o->_OnInternalUnitsChange(0.0, 0.0, false))
            return false;
    return true;
}

bool MInternalUnits::Set(double newValue)
{
    std::lock_guard lock(m_lock);
    if (!_CanChange())
        return false;
    if (newValue == m_value)
        return true;
    const double oldValue = m_value;
    m_value = newValue;
    const std::vector<IInternalUnitsObserver*> observers(m_observers.begin(), m_observers.end());
    for (IInternalUnitsObserver* o : observers)
        if (m_observers.count(o) != 0)
            o->_OnInternalUnitsChange(oldValue, newValue, true);
    m_userUnits = m_factor * m_value;
    return true;
}

void MInternalUnits::Register(IInternalUnitsObserver* observer)
{
    std::lock_guard lock(m_lock);
    m_observers.insert(observer);
}

void MInternalUnits::Unregister(IInternalUnitsObserver* observer)
{
    std::lock_guard lock(m_lock);
    m_observers.erase(observer);
}

MInternalUnitsObserver::MInternalUnitsObserver() { MInternalUnits::GetInstance().Register(this); }

MInternalUnitsObserver::~MInternalUnitsObserver() { MInternalUnits::GetInstance().Unregister(this); }

} // namespace StdBase

int32_t GetUserUnitLength()
{
    const double u = std::floor(StdBase::MInternalUnits::GetUserUnits() + 0.5);
    return u >= 1 && u < 2147483648.0 ? int32_t(u) : 1;
}
