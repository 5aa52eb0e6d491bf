#include "base/MInternalUnitsValue.h"

IInternalUnitsObserver::IInternalUnitsObserver() = default;
IInternalUnitsObserver::~IInternalUnitsObserver() = default;

bool IInternalUnitsObserver::_OnInternalUnitsChange(double, double, bool)
{
    return false;
}

double IInternalUnitsObserver::GetInternalUnits()
{
    return StdBase::MInternalUnits::Get();
}

bool IInternalUnitsObserver::IsInternalUnitsChangeAllowed()
{
    return StdBase::MInternalUnits::GetInstance().CanChange();
}

bool IInternalUnitsObserver::SetInternalUnits(double unitsPerMillimetre)
{
    return StdBase::MInternalUnits::GetInstance().Set(unitsPerMillimetre);
}

template class MInternalUnitsValue<double, 1>;
template class MInternalUnitsValue<double, 2>;
template class MInternalUnitsValue<double, 3>;
template class MInternalUnitsValue<float, 1>;
template class MInternalUnitsValue<float, 2>;
template class MInternalUnitsValue<float, 3>;
template class MInternalUnitsValue<int32_t, 1>;
template class MInternalUnitsValue<uint32_t, 1>;
template class MInternalUnitsValue<int16_t, 1>;
template class MInternalUnitsValue<uint16_t, 1>;
