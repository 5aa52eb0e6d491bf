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
    double inchThreshold = 100.0;      // inches: a larger part is questioned
};

class WrongUnitsCheck : public StlUnitsSizeChecker {
public:
    explicit WrongUnitsCheck(const WrongUnitsSettings& settings = WrongUnitsSettings()) : m_settings(settings) {}
    // 0 keep the part as read, 1 convert it, 2 end the load.
    int Check(CorvanCore::Part* part) override;

private:
    WrongUnitsSettings m_settings;
    CDlgWrongUnits m_dialog;
};
