/*
 * Turns a press on a part into a 3D position and hands it to the receiver the sub-mode selects.
 * OnLButtonDown does both the pick and the dispatch, and drag moves run through it too, so a
 * receiver hears every step that hits something. Release and cancel each concern a single
 * sub-mode. The services are optional functions, tested before each call.
 */
#include "ui/mouse/construct/SectionPointMode.h"

#include "document/DocumentHooks.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/items/SubPart.h"
#include "model/scene/parts/Part.h"
#include "ui/mouse/ItemProviders.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/construct/ConstructServices.h"

namespace {

constexpr int kCursor = 191;

using PartsAndSubParts =
    CorvanCore::QueryDepthOr<CorvanCore::IPickable, CorvanCore::QueryDepthType<CorvanCore::IPickable, CorvanCore::Part>,
                             CorvanCore::QueryDepthType<CorvanCore::IPickable, CorvanCore::SubPart>>;

} // namespace

MMouseMarkSection::MMouseMarkSection(CWnd* owner) : MMOUSE(owner, kCursor) {}

void MMouseMarkSection::OnLButtonDown(UINT, POINT point)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    if (!set)
        return;
    MSPicker picker(set, new ProviderByPredicate<PartsAndSubParts>(set));
    picker.acceptSurfaces = true;
    MMPoint3d<double> picked;
    // A miss leaves the receiver with the last position it was given; nothing is reset.
    if (!PickQueries::QueryPoint(point.x, point.y, picker, picked))
        return;
    const ConstructServices::Services& services = ConstructServices::GetServices();
    // The cast drops the fraction toward zero: 12.9 gives 12 and -12.9 gives -12. The section
    // pages get the unrounded position instead.
    const int32_t z = int32_t(picked.z);
    switch (GetSubMode()) {
    case SectionPointSubMode::SectionPages:
        if (services.sectionPagesPoint)
            services.sectionPagesPoint(float(picked.x), float(picked.y), float(picked.z));
        DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
        break;
    case SectionPointSubMode::HeightPage: {
        // The record is read first and written back whole, so that only its height changes and the
        // other fields keep what the page holds.
        ConstructServices::HeightRecord record;
        if (services.readHeightPage)
            services.readHeightPage(record);
        record.height = z;
        CorvanCore::RedrawAllViews();
        if (services.writeHeightPage)
            services.writeHeightPage(record);
        break;
    }
    case SectionPointSubMode::ToolingHeight:
        if (services.toolingSectionHeight)
            services.toolingSectionHeight(z);
        DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
        break;
    case SectionPointSubMode::Callback:
        if (m_callback)
            m_callback->OnHeight(z);
        break;
    default:
        break;
    }
}

void MMouseMarkSection::OnLButtonUp(UINT, POINT)
{
    if (GetSubMode() == SectionPointSubMode::ToolingHeight)
        if (const auto& ended = ConstructServices::GetServices().toolingIndicationEnded)
            ended();
}

void MMouseMarkSection::OnCancel()
{
    if (GetSubMode() != SectionPointSubMode::Callback)
        return;
    // Dropped before the modes are popped, so that no member is touched after PopAllModes.
    m_callback = nullptr;
    if (MMouseManagerBase* manager = GetManager())
        manager->PopAllModes();
}
