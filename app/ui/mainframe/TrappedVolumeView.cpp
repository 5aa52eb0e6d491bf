/*
 * Reads and sets part transparency on the active view and zooms that view onto given items. The
 * view is looked up anew for the transparency calls, so no view pointer is kept between them;
 * without a main frame or a fitting active view the setters do nothing and the query answers
 * false.
 */
#include "ui/mainframe/TrappedVolumeView.h"

#include "kernel/geometry/transforms/MMTransform.h"
#include "model/scene/items/ItemInterfaces.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/ViewFit.h"
#include "ui/view/CorvanView.h"

namespace TrappedVolumeView {

namespace {

CCorvanView* ActiveCorvanView()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? dynamic_cast<CCorvanView*>(frame->GetActiveView()) : nullptr;
}

} // namespace

bool IsPartTransparencyOn()
{
    CCorvanView* view = ActiveCorvanView();
    return view && view->IsTransparent();
}

void SetPartTransparency(bool on)
{
    if (CCorvanView* view = ActiveCorvanView())
        view->SetTransparencyMode(on);
}

void SetPartTransparencyLevel(float level, bool skip)
{
    if (skip)
        return;
    if (CCorvanView* view = ActiveCorvanView())
        view->SetTransparency(level);
}

void RestorePartTransparency(bool on, bool skip)
{
    // Asking first leaves a view that already matches untouched, which spares the work on the
    // materials and the redraw.
    if (!skip && on != IsPartTransparencyOn())
        SetPartTransparency(on);
}

void ZoomToItems(const std::vector<CorvanCore::IDataItem*>& items)
{
    CorvanCore::IntegerBox united;
    const MMTransformMatrix identity;
    // Null entries and items without a bounding box are passed over, as dynamic_cast gives null
    // for both.
    for (CorvanCore::IDataItem* item : items)
        if (auto* boxed = dynamic_cast<CorvanCore::IBoundingBox*>(item)) {
            CorvanCore::IntegerBox box;
            boxed->GetBoundingBox(box, false, identity);
            ViewFit::Unite(united, box);
        }
    if (united.IsNonEmpty())
        ViewFit::ZoomActiveViewToBox(united);
}

} // namespace TrappedVolumeView
