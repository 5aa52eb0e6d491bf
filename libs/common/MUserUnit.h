#pragma once
// The length unit the user sees (millimetres or inches) and the conversions between it,
// millimetres and internal ("STL") units. One process-wide instance; what shows lengths
// registers as an IUserUnitDependent and is told when the unit changes.
#include <cstdint>
#include <set>
#include <string>

#include "common/CommonExport.h"

class IUserUnitDependent;

// Conversions between millimetres and internal units at the current scale.
class HVN_COMMON_API MUnit {
public:
    // Halves away from zero; results beyond the 32-bit range saturate, NaN gives 0.
    static int32_t _Round(double x);
    static int32_t ConvertFromMmToStlUnits(double mm);
    static double ConvertFromStlUnitsToMm(int32_t s);
    static double _ConvertMmToStlUnits(double mm);
    static double _ConvertStlUnitsToMm(double s);
    static double ConvertFromStlUnitsToMmDbl(double s);
    static int32_t GetIE();
    static int32_t GetISU();
};

class HVN_COMMON_API MUserUnit {
public:
    // Any other value may be stored; it changes nothing else.
    enum UNIT_TYPE : int { UNIT_MM = 0, UNIT_INCH = 1 };

    explicit MUserUnit(UNIT_TYPE unit);
    ~MUserUnit();

    static MUserUnit& GetInstance();
    static MUserUnit mg_user_unit;

    UNIT_TYPE GetUnit() const { return m_unit; }
    const wchar_t* GetName() const { return m_name.c_str(); }
    const wchar_t* GetAbbreviation() const { return m_abbreviation.c_str(); }

    void SetUnit(UNIT_TYPE unit);

    void AddUserUnitListener(IUserUnitDependent* listener);
    void RemoveUserUnitListener(IUserUnitDependent* listener);

    double ConvertFromUIToMm(double x) const;
    double ConvertFromMmToUI(double x) const;
    double ConvertFromUIToMmSquare(double x) const;
    double ConvertFromMmSquareToUI(double x) const;
    double ConvertFromUIToMmCubed(double x) const;
    double ConvertFromMmCubedToUI(double x) const;
    int32_t ConvertFromUIToStlUnits(double x) const;
    double ConvertFromStlUnitsToUI(int32_t s) const;
    double ConvertFromUIToStlUnitsSquare(double x) const;
    double ConvertFromStlUnitsSquareToUI(double x) const;
    double ConvertFromUIToStlUnitsCubed(double x) const;
    double ConvertFromStlUnitsCubedToUI(double x) const;

    // Writes the value with the unit's format (and " " and the abbreviation with withUnit)
    // into out of size characters; a text that does not fit leaves out empty.
    void PrintStlUnitsInUI(wchar_t* out, unsigned size, int32_t s, bool withUnit) const;
    void PrintMmInUI(wchar_t* out, unsigned size, double mm, bool withUnit) const;

private:
    MUserUnit();
    MUserUnit(const MUserUnit&);
    MUserUnit& operator=(const MUserUnit&) = delete;

    void _OnUserUnitChanged();
    double _ConvertFromUIToStlUnits(double x) const;
    double _ConvertFromStlUnitsToUI(double s) const;
    void Print(wchar_t* out, unsigned size, double value, bool withUnit) const;

    UNIT_TYPE m_unit;
    std::wstring m_name;
    std::wstring m_abbreviation;
    const wchar_t* m_format;
    double m_factor;
    std::set<IUserUnitDependent*> m_listeners;
};

// An internal length in the unit: divided by the internal units per millimetre and by the
// unit's millimetres per unit.
HVN_COMMON_API double FixedToUnitValue(const MUserUnit& unit, int32_t value);
// Halves away from zero, saturating at the 32-bit limits; a value that is not finite
// (infinity or NaN) gives 0, so a mistyped huge or undefined number never becomes a length.
HVN_COMMON_API int32_t ClampRoundToInt(double value);
// A length in millimetres as internal units, rounded by ClampRoundToInt.
HVN_COMMON_API int32_t ValueToFixed(double mm);
// A length in the unit as internal units: the unit's factor is applied first.
HVN_COMMON_API int32_t UnitValueToFixed(const MUserUnit& unit, double value);

// What shows lengths: registered with the process-wide unit for its lifetime (a copy is not).
class HVN_COMMON_API IUserUnitDependent {
public:
    IUserUnitDependent();
    IUserUnitDependent(const IUserUnitDependent&) {}
    IUserUnitDependent& operator=(const IUserUnitDependent&) { return *this; }
    virtual ~IUserUnitDependent();
    virtual void OnUserUnitChanged() = 0;
};
