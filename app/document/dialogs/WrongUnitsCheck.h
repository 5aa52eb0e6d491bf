#pragma once
// Whether a newly read part looks drawn in the other length unit: much smaller than a
// millimetre part would be (drawn in inches), or much larger than an inch part would be
// (drawn in millimetres). One check lives for one load, so that an answer given "for all
// further parts" holds for the rest of it.
#include "document/DocumentHooks.h"
#include "document/dialogs/SmallDialogs.h"

struct WrongUnitsSettings {
    bool checkMillimetres = true;
    double millimetreThreshold = 10.0; // mm: a smaller part is questioned
    bool checkInches = true;
    double inchThreshold = 40.0;       // inches: a larger part is questioned

    // The user's settings of "Import/Auto_Unit_Conversion"; these defaults where an
    // element is missing.
    static WrongUnitsSettings FromPreferences();
};

class WrongUnitsCheck : public StlUnitsSizeChecker {
public:
    // The settings are read when the check is made, once per load.
    WrongUnitsCheck() : m_settings(WrongUnitsSettings::FromPreferences()) {}
    explicit WrongUnitsCheck(const WrongUnitsSettings& settings) : m_settings(settings) {}
    // 0 keep the part as read, 1 convert it, 2 end the load.
    int Check(CorvanCore::Part* part) override;

private:
    WrongUnitsSettings m_settings;
    CDlgWrongUnits m_dialog;
};
