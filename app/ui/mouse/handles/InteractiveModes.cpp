/*
 * Ties the life of the rotation and translation handles to the mode stack. OnSuspend notes whether
 * the mode coming on top tolerates the handles, and the deactivation after it reads that note to
 * keep or stop them. OnModeChanged, heard as a listener of the manager, covers changes higher up
 * the stack and takes this mode off it. Each ending goes through Stop, which can be called
 * repeatedly.
 */
#include "ui/mouse/handles/InteractiveModes.h"

#include <vector>

#include "model/operations/parts/PartCollection.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/handles/HandleSupport.h"

namespace {

// Indexes of the partner modes: 60 goes with rotation, 61 with translation.
constexpr int kRotateAroundLine = 60;
constexpr int kTranslateAlongLine = 61;
constexpr int kHandleCursor = 1051;
constexpr int kRotateCursor = 1458;
constexpr int kTranslateCursor = 1454;

bool KeepsHandles(int index, int partner)
{
    return MMOUSE::IsCameraModeIndex(index) || index == partner || index == MouseModeIndex::Select;
}

} // namespace

MMouseHandlesMode::MMouseHandlesMode(CWnd* owner, int partnerIndex, int idleCursor)
    : MMOUSE(owner, idleCursor), m_partner(partnerIndex),
      m_handleCursor(HandleSupport::LoadCursorOr(kHandleCursor, IDC_SIZEALL)),
      m_idleCursor(HandleSupport::LoadCursorOr(idleCursor, IDC_ARROW))
{
    // Hover moves switch the cursor over the handles.
    SetTrackOnlyWhileDown(false);
    if (auto* manager = MMouseManager::GetInstance())
        manager->SetModeListener(this, true);
}

// The manager must not keep a listener that is gone.
MMouseHandlesMode::~MMouseHandlesMode()
{
    if (auto* manager = MMouseManager::GetInstance())
        manager->SetModeListener(this, false);
}

const CorvanCore::ViewPoint* MMouseHandlesMode::View() const
{
    CorvanCore::DataSetView* view = GetOwnerView();
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    return set ? &set->GetViewPoint() : nullptr;
}

void MMouseHandlesMode::UpdateCursor(UINT, const POINT*)
{
    if (HCURSOR cursor = m_overHandle ? m_handleCursor : m_idleCursor)
        ::SetCursor(cursor);
}

void MMouseHandlesMode::OnActivate(bool active)
{
    if (active) {
        // Rotation coming back from a camera mode still has its handles and only needs a redraw;
        // translation runs ShowHandles again even while they are shown.
        if (!m_shown || RestartsOnActivation()) {
            ShowHandles();
            m_shown = true;
        } else {
            HandleSupport::RefreshOverlays();
        }
        m_stopOnDeactivate = true;
        return;
    }
    if (m_stopOnDeactivate)
        Stop();
    // The note holds for one deactivation only. Without a new OnSuspend the next one stops the
    // handles.
    m_stopOnDeactivate = true;
}

void MMouseHandlesMode::Stop()
{
    // Hiding closes the dialog, which may switch modes and deactivate this one again.
    if (m_stopping || !m_shown)
        return;
    m_stopping = true;
    HideHandles();
    m_shown = false;
    m_stopping = false;
}

void MMouseHandlesMode::OnSuspend(MMOUSE* next)
{
    MMOUSE::OnSuspend(next);
    // Without a next mode the handles have nothing to stay for, so they stop.
    m_stopOnDeactivate = !next || !KeepsHandles(next->GetModeIndex(), m_partner);
    // The handles stay in view under the partner or the selection mode.
    if (next && (next->GetModeIndex() == m_partner || next->GetModeIndex() == MouseModeIndex::Select))
        HandleSupport::RefreshOverlays();
}

void MMouseHandlesMode::OnModeChanged(MMOUSE* newTop, MMOUSE* previousTop)
{
    // Only a change from one mode to another counts; the first mode on the stack or the last one
    // leaving it is ignored.
    if (!previousTop || !newTop)
        return;
    MMouseManagerBase* manager = GetManager();
    const int n = newTop->GetModeIndex();
    const bool keeps = KeepsHandles(n, m_partner);
    if (!keeps && (previousTop == this || previousTop->GetModeIndex() == m_partner)) {
        if (manager)
            manager->RemoveMode(this);
        // Off the stack it is never revealed again, so its handles end with it rather than
        // staying up under the new tool.
        Stop();
    }
    // Here the selection lay over the handles and another tool replaces it. The test against this
    // mode's own index is needed because a mode does not count as its own keeper: when the
    // selection closes and rotation (59) is revealed, keeps is false, yet the handles must stay.
    if (previousTop->GetModeIndex() == MouseModeIndex::Select && n != GetModeIndex() && !keeps) {
        if (manager)
            manager->RemoveMode(this);
        Stop();
    }
}

void MMouseHandlesMode::OnCancel()
{
    // Acts only while a mode of this index is active, so a cancel never pops some other mode lying
    // on top.
    if (MMouseManagerBase* manager = GetManager(); manager && manager->GetActiveModeIndex() == GetModeIndex())
        manager->PopMode(true);
}

// The parts are collected whenever the handles ask, so they reflect the selection and data set of
// that moment. Capturing this is sound because the mode owns the handles that hold the function.
MMouseInteractiveRotate::MMouseInteractiveRotate(CWnd* owner)
    : MMouseHandlesModeOf(owner, kRotateAroundLine, kRotateCursor, std::make_unique<ManagerInteractiveRotate>([this] {
          std::vector<CorvanCore::Part*> parts;
          CorvanCore::DataSetView* view = GetOwnerView();
          if (view && view->GetDataSet())
              CorvanCore::CollectSelectedPartsOfDataSet(parts, view->GetDataSet());
          return parts;
      }))
{
}

MMouseInteractiveTranslate::MMouseInteractiveTranslate(CWnd* owner)
    : MMouseHandlesModeOf(owner, kTranslateAlongLine, kTranslateCursor,
                          std::make_unique<ManagerInteractiveTranslate>(
                              std::make_unique<InteractiveTranslatorSelectedPartsAndSlices>(true)))
{
}

// The numbers must match the Index arguments of the two classes, since GetModeIndex reports those.
void RegisterHandleModes()
{
    RegisterMouseMode(59, [](CWnd* owner) { return std::make_unique<MMouseInteractiveRotate>(owner); });
    RegisterMouseMode(58, [](CWnd* owner) { return std::make_unique<MMouseInteractiveTranslate>(owner); });
}
