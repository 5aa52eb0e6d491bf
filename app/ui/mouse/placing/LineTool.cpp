/*
 * Runs what the line-picking modes have in common: a picker limited to parts and sub-parts, the
 * rules for staying on the mode stack, and the passing on of mouse input to a companion mode. The
 * constructor registers the mode as a listener and the destructor takes it off again.
 * Notifications are sorted into three hooks that the derived modes implement. For the companion,
 * PressCompanion stores the press point, MoveCompanion turns movement away from it into a drag,
 * and ReleaseCompanionDrag ends that drag, so they have to be called in this order.
 */
#include "ui/mouse/placing/LineTool.h"

#include <cstdlib>

#include "document/DocumentHooks.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSetView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "ui/mouse/ItemProviders.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"
#include "ui/mouse/handles/HandleSupport.h"
#include "ui/mouse/placing/PlacingSupport.h"
#include "ui/mouse/selection/SelectMode.h"

namespace {

using PartsAndSubParts =
    CorvanCore::QueryDepthOr<CorvanCore::IPickable, CorvanCore::QueryDepthType<CorvanCore::IPickable, CorvanCore::Part>,
                             CorvanCore::QueryDepthType<CorvanCore::IPickable, CorvanCore::SubPart>>;

constexpr int kSmallBand = 8;

} // namespace

MMouseLineTool::MMouseLineTool(CWnd* owner, int handleModeIndex)
    : MMousePick(owner, kDefaultCursor), m_handleMode(handleModeIndex)
{
    SetTrackOnlyWhileDown(false);
    m_defaultCursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kDefaultCursor));
    m_moveCursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kActiveCursor));
    if (auto* manager = MMouseManager::GetInstance())
        manager->SetModeListener(this, true);
    HandleSupport::Listen(*this);
}

MMouseLineTool::~MMouseLineTool()
{
    if (auto* manager = MMouseManager::GetInstance())
        manager->SetModeListener(this, false);
}

// Every call with a data set builds and refreshes a new provider, then hands it to the picker,
// which is kept and retargeted after its first creation. Without a view or data set the answer is
// the picker as it stands, which is null if none was made yet.
MStlPickRPWrapper* MMouseLineTool::_GetPicker()
{
    CorvanCore::DataSetView* view = GetOwnerView();
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    if (!set)
        return ExistingPicker();
    auto* provider = new ProviderByPredicate<PartsAndSubParts>(set);
    provider->Refresh();
    if (MStlPickRPWrapper* picker = ExistingPicker()) {
        picker->Retarget(set, provider);
        return picker;
    }
    AdoptPicker(std::make_unique<MStlPickRPWrapper>(set, provider));
    return ExistingPicker();
}

void MMouseLineTool::RefreshOverlays() const
{
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

void MMouseLineTool::OnSuspend(MMOUSE* next)
{
    MMousePick::OnSuspend(next);
    const int index = next ? next->GetModeIndex() : -1;
    m_covered = next && (IsCameraModeIndex(index) || index == MouseModeIndex::Select || index == m_handleMode);
    if (index == MouseModeIndex::Select || index == m_handleMode)
        RefreshOverlays();
}

void MMouseLineTool::OnModeChanged(MMOUSE* newTop, MMOUSE* previousTop)
{
    MMouseManagerBase* manager = GetManager();
    // With no mode on one side of the change there is no transition to judge, so nothing is
    // removed.
    if (!FollowsModeChanges() || !newTop || !previousTop || !manager)
        return;
    const int n = newTop->GetModeIndex();
    if (!IsCameraModeIndex(n) && n != MouseModeIndex::Select &&
        (previousTop == this || previousTop->GetModeIndex() == m_handleMode))
        manager->RemoveMode(this);
    // This covers the case where the selection mode lay on top and an unrelated tool now replaces
    // it: the mode goes and the pair's dialog is hidden with it. Going on to a camera, the handle
    // mode or this mode itself keeps both.
    if (previousTop->GetModeIndex() == MouseModeIndex::Select && !IsCameraModeIndex(n) && n != m_handleMode &&
        n != GetModeIndex()) {
        manager->RemoveMode(this);
        HideDialog();
    }
}

void MMouseLineTool::OnNotify(INotification* notification)
{
    namespace N = CorvanCore::Notifications;
    if (auto* done = dynamic_cast<N::OperationCompleted*>(notification)) {
        // The changes are bit flags, so one completed operation can trigger both hooks; the
        // selection hook then runs before the data set hook.
        if (done->GetChanges() & (N::SelectionChanged | N::PartRemoved))
            OnSelectionChanged();
        if (done->GetChanges() & N::ActiveDataSetChanged)
            OnDataSetChanged();
        return;
    }
    auto* coded = dynamic_cast<N::Old::Notification*>(notification);
    if (coded && coded->GetCode() == 5)
        OnDocumentReset();
}

void MMouseLineTool::OnMouseLeave()
{
    // Resetting only forgets the picks and draws nothing, so the refresh has to follow or the old
    // line would stay on screen.
    ResetPicks();
    RefreshOverlays();
}

void MMouseLineTool::UpdateCursor(UINT flags, const POINT* point)
{
    HCURSOR cursor = m_activeCursor ? m_moveCursor : m_defaultCursor;
    if (cursor)
        ::SetCursor(cursor);
    else
        MMousePick::UpdateCursor(flags, point);
}

MMOUSE* MMouseLineTool::Companion() const
{
    return Placing::SelectionPartner(*this, m_companion);
}

// The comparison is exact and against the origin: a line whose ends coincide at (1, 0, 0) does not
// count as zero.
bool MMouseLineTool::IsZeroLine(const MMLine& line)
{
    const MMPoint3d<double> zero(0, 0, 0);
    return line.A == zero && line.B == zero;
}

// Gives an edge one direction whichever end was picked first: from (5, 0, 0) to (2, 0, 0) d.x is
// -3 and the ends swap. Y decides only when d.x is exactly 0, and z only when both are; a line of
// no length stays as it is.
void MMouseLineTool::OrientPositive(MMLine& line)
{
    const MMPoint3d<double> d = line.B - line.A;
    if (d.x < 0 || (d.x == 0 && d.y < 0) || (d.x == 0 && d.y == 0 && d.z < 0))
        std::swap(line.A, line.B);
}

bool MMouseLineTool::LinesSnapping()
{
    return CorvanCore::GetPreference<bool>(L"Snapping", L"lines_immediate_snapping", true);
}

void MMouseLineTool::PressCompanion(UINT flags, POINT point)
{
    if (MMOUSE* companion = Companion())
        companion->OnLButtonDown(flags, point);
    m_companionDrag = false;
    m_companionPress = point;
}

void MMouseLineTool::MoveCompanion(UINT flags, POINT point)
{
    // Windows can send a move message although the pointer stands still, so a move at the press
    // point itself does not start a drag.
    if (!(flags & MK_LBUTTON) || (point.x == m_companionPress.x && point.y == m_companionPress.y))
        return;
    if (MMOUSE* companion = Companion())
        companion->OnMove(flags, point);
    m_companionDrag = true;
}

bool MMouseLineTool::ReleaseCompanionDrag(UINT flags, POINT point)
{
    // A press that never became a drag sends nothing here; the caller still has to deal with the
    // release.
    if (!m_companionDrag)
        return false;
    MMOUSE* companion = Companion();
    if (auto* select = dynamic_cast<MMouseSelect*>(companion)) {
        // The band can be drawn in any direction, hence the absolute values. A 7 by 7 band is
        // dropped, a 7 by 8 one is kept. The button-up below is sent in either case, so the
        // companion gets an end to its press.
        const RECT& band = select->GetBand();
        // A band this small is a slip of the hand, not a selection.
        if (std::abs(band.right - band.left) < kSmallBand && std::abs(band.bottom - band.top) < kSmallBand)
            select->DropPress();
    }
    if (companion)
        companion->OnLButtonUp(flags, point);
    m_companionDrag = false;
    return true;
}

bool MMouseLineTool::ClickThroughEmptySpace(UINT flags, POINT point)
{
    MMPoint3d<double> corners[3];
    // Uses the picker already there instead of refreshing it; while there is none, every click
    // counts as one in empty space. The corners are not used, only whether a triangle was hit.
    MStlPickRPWrapper* picker = ExistingPicker();
    if (picker && PickQueries::QueryTriangleCorners(point.x, point.y, *picker, corners))
        return false;
    if (MMOUSE* companion = Companion()) {
        companion->OnLButtonDown(flags, point);
        companion->OnLButtonUp(flags, point);
    }
    return true;
}

void MMouseLineTool::DrawCompanion(CorvanCore::IRenderingContext* context)
{
    if (m_companionDrag)
        if (MMOUSE* companion = Companion())
            companion->DrawOverlay(context);
}
