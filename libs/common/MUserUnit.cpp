#include "common/MUserUnit.h"

#include <cmath>
#include <vector>

#include "common/MInternalUnits.h"
#include "common/strings/ResStringHooks.h"
#include "platform/win/Format.h"

namespace {

constexpr unsigned kIdMmAbbreviation = 672;
constexpr unsigned kIdMmName = 673;
constexpr unsigned kIdInchAbbreviation = 674;
constexpr unsigned kIdInchName = 675;

double Scale() { return StdBase::MInternalUnits::Get(); }

int32_t Truncate(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return INT32_MAX;
    if (x <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(x);
}

} // namespace

// ---- MUnit

int32_t MUnit::_Round(double x) { return Truncate(x >= 0 ? x + 0.5 : x - 0.5); }
int32_t MUnit::ConvertFromMmToStlUnits(double mm) { return _Round(Scale() * mm); }
double MUnit::ConvertFromStlUnitsToMm(int32_t s) { return s / Scale(); }
double MUnit::_ConvertMmToStlUnits(double mm) { return Scale() * mm; }
double MUnit::_ConvertStlUnitsToMm(double s) { return s / Scale(); }
double MUnit::ConvertFromStlUnitsToMmDbl(double s) { return s / Scale(); }
int32_t MUnit::GetIE() { return Truncate(Scale()); }
int32_t MUnit::GetISU() { return Truncate(StdBase::MInternalUnits::GetUserUnits()); }

// ---- MUserUnit

MUserUnit MUserUnit::mg_user_unit(MUserUnit::UNIT_MM);

MUserUnit::MUserUnit() : m_unit(UNIT_MM), m_format(L"%5.2g"), m_factor(1.0) {}

MUserUnit::MUserUnit(const MUserUnit& other) : m_unit(other.m_unit), m_format(L"%5.2g"), m_factor(1.0) {}

MUserUnit::MUserUnit(UNIT_TYPE unit) : MUserUnit() { SetUnit(unit); }

MUserUnit::~MUserUnit() = default;

MUserUnit& MUserUnit::GetInstance() { return mg_user_unit; }

void MUserUnit::SetUnit(UNIT_TYPE unit)
{
    const UNIT_TYPE previous = m_unit;
    m_unit = unit;
    if (unit == UNIT_MM) {
        HvnResLoadStringEx(m_name, kIdMmName);
        HvnResLoadStringEx(m_abbreviation, kIdMmAbbreviation);
        m_format = L"%5.2g";
        m_factor = 1.0;
    } else if (unit == UNIT_INCH) {
        HvnResLoadStringEx(m_name, kIdInchName);
        HvnResLoadStringEx(m_abbreviation, kIdInchAbbreviation);
        m_format = L"%5.3g";
        m_factor = 25.4;
    } else {
        return;
    }
    if (this == &mg_user_unit)
        StdBase::MInternalUnits::GetInstance().SetConversionFactor(m_factor);
    if (unit != previous)
        _OnUserUnitChanged();
}

void MUserUnit::AddUserUnitListener(IUserUnitDependent* listener) { m_listeners.insert(listener); }

void MUserUnit::RemoveUserUnitListener(IUserUnitDependent* listener) { m_listeners.erase(listener); }

void MUserUnit::_OnUserUnitChanged()
{
    // A listener may go or come while being told: walk a snapshot, skip the departed.
    const std::vector<IUserUnitDependent*> listeners(m_listeners.begin(), m_listeners.end());
    for (IUserUnitDependent* l : listeners)
        if (m_listeners.count(l) != 0)
            l->OnUserUnitChanged();
}

double MUserUnit::ConvertFromUIToMm(double x) const { return x * m_factor; }
double MUserUnit::ConvertFromMmToUI(double x) const { return x / m_factor; }
double MUserUnit::ConvertFromUIToMmSquare(double x) const { return x * m_factor * m_factor; }
double MUserUnit::ConvertFromMmSquareToUI(double x) const { return x / m_factor / m_factor; }
double MUserUnit::ConvertFromUIToMmCubed(double x) const { return x * m_factor * m_factor * m_factor; }
double MUserUnit::ConvertFromMmCubedToUI(double x) const { return x / m_factor / m_factor / m_factor; }

int32_t MUserUnit::ConvertFromUIToStlUnits(double x) const { return MUnit::ConvertFromMmToStlUnits(x * m_factor); }
double MUserUnit::ConvertFromStlUnitsToUI(int32_t s) const { return s / Scale() / m_factor; }
double FixedToUnitValue(const MUserUnit& unit, int32_t value) { return unit.ConvertFromStlUnitsToUI(value); }

int32_t ClampRoundToInt(double value)
{
    return std::isfinite(value) ? MUnit::_Round(value) : 0;
}

int32_t ValueToFixed(double mm)
{
    return ClampRoundToInt(Scale() * mm);
}

int32_t UnitValueToFixed(const MUserUnit& unit, double value)
{
    return ValueToFixed(unit.ConvertFromUIToMm(value));
}

double MUserUnit::_ConvertFromUIToStlUnits(double x) const { return Scale() * (m_factor * x); }
double MUserUnit::_ConvertFromStlUnitsToUI(double s) const { return s / Scale() / m_factor; }

double MUserUnit::ConvertFromUIToStlUnitsSquare(double x) const
{
    const double scale = Scale();
    return scale * (scale * (x * m_factor) * m_factor);
}

double MUserUnit::ConvertFromStlUnitsSquareToUI(double x) const
{
    const double scale = Scale();
    return ((x / scale) / m_factor) / scale / m_factor;
}

double MUserUnit::ConvertFromUIToStlUnitsCubed(double x) const
{
    return Scale() * (ConvertFromUIToStlUnitsSquare(x) * m_factor);
}

double MUserUnit::ConvertFromStlUnitsCubedToUI(double x) const
{
    return ConvertFromStlUnitsSquareToUI(x) / Scale() / m_factor;
}

void MUserUnit::Print(wchar_t* out, unsigned size, double value, bool withUnit) const
{
    if (out == nullptr || size == 0)
        return;
    std::wstring text = hvn::win::FormatW(m_format, value);
    if (withUnit) {
        text += L' ';
        text += m_abbreviation;
    }
    if (text.size() >= size) {
        out[0] = 0;
        return;
    }
    text.copy(out, text.size());
    out[text.size()] = 0;
}

void MUserUnit::PrintStlUnitsInUI(wchar_t* out, unsigned size, int32_t s, bool withUnit) const
{
    Print(out, size, s / Scale() / m_factor, withUnit);
}

void MUserUnit::PrintMmInUI(wchar_t* out, unsigned size, double mm, bool withUnit) const
{
    Print(out, size, mm / m_factor, withUnit);
}

// ---- IUserUnitDependent

IUserUnitDependent::IUserUnitDependent() { MUserUnit::mg_user_unit.AddUserUnitListener(this); }

IUserUnitDependent::~IUserUnitDependent() { MUserUnit::mg_user_unit.RemoveUserUnitListener(this); }
