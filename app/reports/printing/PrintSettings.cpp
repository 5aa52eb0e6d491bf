/*
 * Builds one settings object on the first call and returns the same reference afterwards, so a
 * caller's changes persist.
 */
#include "reports/printing/PrintSettings.h"

MPrintInfo& ProcessPrintSettings()
{
    static MPrintInfo settings = [] {
        MPrintInfo made;
        made.SetResolution(0.25f);
        made.SetLogicalUnits(400);
        made.SetUseHalftoning(true);
        made.SetUseWhiteBackground(true);
        made.SetPaperMargins(CRect(0, 0, 0, 0));
        return made;
    }();
    return settings;
}
