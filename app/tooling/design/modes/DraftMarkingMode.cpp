/*
 * Turns a click on one of the two cavity parts into draft marks, and puts the tooling design's
 * mouse modes into the mode factory or takes them out. The draft is looked up from the current
 * document on each event and never kept, so a change of document needs no notice here. Without a
 * draft the mode shows its default cursor, offers no parts and ignores clicks.
 */
#include "tooling/design/modes/DraftMarkingMode.h"

#include <memory>

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "tooling/design/editor2d/EditorModes.h"
#include "tooling/design/modes/AutoProjectionMode.h"
#include "tooling/design/modes/PartingLineMode.h"
#include "tooling/design/modes/PlanePickModes.h"
#include "tooling/design/modes/ToolingAngleMode.h"
#include "tooling/model/draft/ToolingDraft.h"
#include "ui/mouse/MouseModeFactory.h"

namespace {
// The document's notification that a part's marks changed.
constexpr int32_t kMarkingChanged = 20;
} // namespace

MMouseMarkDraft::MMouseMarkDraft(CWnd* owner) : MMouseMarkBase(owner, kDefaultCursor)
{
    // Draft types count from 1 and the array from 0: type 3 uses m_cursors[2], resource 230. A
    // cursor that fails to load stays null, and UpdateCursor then falls back to the base class.
    for (int i = 0; i < 4; ++i)
        m_cursors[i] = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kTypeCursors[i]));
}

MToolingDraft* MMouseMarkDraft::Draft()
{
    // Null without a document as well as without a draft, so callers need only the one test.
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    return document ? document->GetToolingDraft() : nullptr;
}

void MMouseMarkDraft::UpdateCursor(UINT flags, const POINT* point)
{
    MToolingDraft* draft = Draft();
    const int type = draft ? draft->draftType : 0;
    if (point && type >= 1 && type <= 4 && m_cursors[type - 1])
        ::SetCursor(m_cursors[type - 1]);
    else
        MMouseMarkBase::UpdateCursor(flags, point);
}

void MMouseMarkDraft::OnActivate(bool active)
{
    MMouseMarkBase::OnActivate(active);
    // Only the end of the mode is told from here. The message is posted, so the owner handles it
    // after this call has returned.
    if (!active)
        if (CWnd* owner = GetOwner(); owner && owner->m_hWnd)
            owner->PostMessage(kDraftTypeMessage, 0, 0);
}

bool MMouseMarkDraft::IsPartMarkable(CorvanCore::Part* part)
{
    MToolingDraft* draft = Draft();
    // The test for a null part matters: a cavity that is not there would otherwise compare equal
    // to it.
    return draft && part && (part == draft->LowerCavity() || part == draft->UpperCavity());
}

int MMouseMarkDraft::CollectMarkableParts(std::vector<CorvanCore::Part*>& parts)
{
    MToolingDraft* draft = Draft();
    // The list may come in with entries. Only the parts added here are counted: three entries
    // before and an upper cavity alone give 1.
    const size_t before = parts.size();
    if (draft)
        for (CorvanCore::Part* part : {draft->UpperCavity(), draft->LowerCavity()})
            if (part)
                parts.push_back(part);
    return int(parts.size() - before);
}

void MMouseMarkDraft::OnLButtonUp(UINT, POINT point)
{
    MToolingDraft* draft = Draft();
    std::vector<CorvanCore::Part*> parts;
    MSPicker* picker = draft ? PickerForClick(parts) : nullptr;
    if (!picker)
        return;
    CorvanCore::Part* part = nullptr;
    MStlTriangle* triangle = PickMarkableTriangle(*picker, *this, part, point, false);
    if (!triangle || !part)
        return;
    draft->MarkFromTriangle(part, triangle);
    // The marks are set first, so the listeners, the redraw and the count in the status bar work
    // from the new state.
    PostDocumentNotification(kMarkingChanged, CCorvanDoc::GetCurrent(), part);
    DocumentHooks::GetCommandHost().RedrawAllViews();
    draft->ReportMarkedCount();
}

namespace {
template <class Mode>
void Register(bool install)
{
    // Mode makers hold no state, so registering twice gives the same maker; an empty one takes the
    // mode out.
    if (install)
        RegisterMouseMode(Mode::kModeIndex,
                          [](CWnd* owner) -> std::unique_ptr<MMOUSE> { return std::make_unique<Mode>(owner); });
    else
        RegisterMouseMode(Mode::kModeIndex, {});
}
} // namespace

void RegisterToolingDesignModes(bool install)
{
    // One list serves both directions, so a mode added here is also taken out again.
    Register<MMouseMarkDraft>(install);
    Register<ToolingDesign::MMouseSelectPartingPlane>(install);
    Register<ToolingDesign::MMouseSelectPoint>(install);
    Register<ToolingDesign::MMouseToolingAngle>(install);
    Register<ToolingDesign::MMouseTooling3D>(install);
    Register<ToolingDesign::MMousePartingPlaneAutoProjection>(install);
    Register<ToolingEditor2D::MMouse2DPlacing>(install);
    Register<ToolingEditor2D::MMouse2DPolyline>(install);
    Register<ToolingEditor2D::MMouse2DSelectHole>(install);
}
