/*
 * Moves the active section plane of the shown view by one step and refreshes what depends on it.
 * StepPlane does the range-checked arithmetic, while StepShownSectionPlane finds the plane and
 * updates the frame and the views.
 */
#include "ui/mainframe/commands/SectionStep.h"

#include <cstdint>

#include "document/DocumentHooks.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/SectionData.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/mainframe/commands/ViewFit.h"

namespace SectionStep {

bool StepPlane(CorvanCore::SectionParameters& plane, int direction)
{
    // In 64 bits: a position near the end of the 32-bit range plus a step would wrap.
    const int64_t moved = int64_t(plane.Position) + int64_t(direction) * plane.Step;
    // A step past either end is refused, not shortened: position 95 with step 10 and maximum 100
    // stays at 95.
    if (moved < plane.SliderMin || moved > plane.SliderMax)
        return false;
    plane.Position = int32_t(moved);
    return true;
}

void StepShownSectionPlane(CMainFrame& frame, int direction)
{
    auto* view = dynamic_cast<CorvanCore::DataSetView*>(frame.GetActiveView());
    CToolSheetManager* manager = frame.GetToolSheetManager();
    if (!view || !view->GetDataSet() || !manager)
        return;
    DocumentHooks::ScopedStatusMessage status(kStatusText);
    bool shown = false;
    for (CToolSheetManager::Kind kind : {CToolSheetManager::Section, CToolSheetManager::MultiSection})
        shown = shown || manager->IsShown(manager->GetPage(kind));
    // Section data is requested only when one of the two pages is shown, so a step without a page
    // creates none.
    CorvanCore::SectionData* sections = shown ? CorvanCore::GetOrCreateSectionData(*view->GetDataSet()) : nullptr;
    if (!sections || sections->ActiveSection < 0 || sections->ActiveSection >= CorvanCore::SectionData::COUNT)
        return;
    StepPlane(sections->sections[sections->ActiveSection], direction);
    // The result of the step is not consulted, so the update and the redraw also follow a refused
    // step.
    frame.RelaySectionUpdate();
    ViewFit::RedrawAllViews();
}

} // namespace SectionStep
