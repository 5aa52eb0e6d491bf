/*
 * Links the active measurement page to the mouse manager's modes. The page's kind, and for
 * distance pages its first value, selects a mode index; starting and ending then act on the
 * manager's active mode. No mode is remembered here, so the manager remains the one source of what
 * is running.
 */
#include "ui/mainframe/windows/MeasurementModes.h"

#include "ui/mouse/MouseManager.h"

namespace ToolPages {

namespace {

constexpr int kAngleMode = 31, kAnnotationMode = 32, kDistanceMode = 33, kInformationMode = 34, kRadiusMode = 35,
              kSpecialDistanceMode = 36;
constexpr int kSpecialDistanceValue = 64;

IMeasurePage* ActivePage()
{
    const ToolPageAccess& access = GetToolPageAccess();
    // The accessor itself may be unset, which counts as having no page.
    return access.activeMeasurePage ? access.activeMeasurePage() : nullptr;
}

} // namespace

bool IsMeasurementMode(int index)
{
    // This range test depends on the six mode indices staying consecutive.
    return index >= kAngleMode && index <= kSpecialDistanceMode;
}

int MeasurementModeOfPage(const IMeasurePage& page)
{
    switch (page.GetKind()) {
    case IMeasurePage::Kind::AllInOne:
    case IMeasurePage::Kind::Distance:
        // Both kinds share this test: a first value of 64 gives mode 36, any other gives 33.
        return page.GetValue(0) == kSpecialDistanceValue ? kSpecialDistanceMode : kDistanceMode;
    case IMeasurePage::Kind::Angle:
        return kAngleMode;
    case IMeasurePage::Kind::Radius:
        return kRadiusMode;
    case IMeasurePage::Kind::Information:
        return kInformationMode;
    case IMeasurePage::Kind::Annotation:
        return kAnnotationMode;
    }
    return 0;
}

void EndMeasurementMode()
{
    MMouseManager* manager = MMouseManager::GetInstance();
    // Checking the active mode first keeps an unrelated mouse mode from being popped.
    if (!manager || !IsMeasurementMode(manager->GetActiveModeIndex()))
        return;
    manager->PopMode(true);
}

void StartMeasurementMode()
{
    MMouseManager* manager = MMouseManager::GetInstance();
    if (!manager)
        return;
    // Starting works as a toggle: with mode 33 active, a call ends it and starts nothing, even if
    // the page now asks for mode 31.
    if (IsMeasurementMode(manager->GetActiveModeIndex())) {
        EndMeasurementMode();
        return;
    }
    IMeasurePage* page = ActivePage();
    const int mode = page ? MeasurementModeOfPage(*page) : 0;
    if (mode == 0) {
        manager->PopAllModes();
        return;
    }
    if (mode == kAnnotationMode)
        manager->ResetModes();
    manager->ActivateMode(mode);
}

void ApplyMeasurementPageSettings()
{
    // The measurement modes take their settings through their own interface, which their
    // tools define; the page's mode is looked up so that a missing one changes nothing.
    MMouseManager* manager = MMouseManager::GetInstance();
    IMeasurePage* page = ActivePage();
    if (!manager || !page)
        return;
    if (MMOUSE* mode = manager->FindMode(MeasurementModeOfPage(*page)))
        (void)mode;
}

void RefreshMeasurementPage()
{
    static bool refreshing = false;
    // A call that arrives while the state is being saved or restored returns at once, so the
    // refresh cannot recurse.
    if (refreshing)
        return;
    refreshing = true;
    MeasurePageState state;
    SaveMeasurePageState(state);
    RestoreMeasurePageState(state);
    EndMeasurementMode();
    refreshing = false;
}

} // namespace ToolPages
