/*
 * Keeps the parameter pages, the surface list and the two 2D windows in step with the support
 * being edited. The windows are reached through Instance(), which may give null, so each step
 * skips what is not there. The 2D orientation lives in a stored setting that a refresh reads
 * again, so a change has to be stored before the windows are refreshed. A listener on the current
 * document resets everything at a new project, and the two Allow functions let the volume window
 * hold back a step.
 */
#include "support/editing/edit2d/SupportEditors.h"

#include "document/CorvanDoc.h"
#include "model/scene/core/Notifications.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"
#include "support/editing/edit2d/DlgEdit2D.h"
#include "support/editing/edit2d/DlgVolumeEdit2D.h"
#include "support/editing/edit2d/Edit2DWindows.h"
#include "support/editing/pages/SupportSurfaceListPage.h"
#include "support/editing/parameters/SupportParametersManager.h"

namespace SupportGeneration {

namespace {

constexpr const wchar_t* kOrientation = L"SupportViewOrientation2D";

// The document tells of each new project; the support windows then start over.
class NewProjectListener : public MListener {
public:
    void OnNotify(INotification* notification) override
    {
        // Notifications of other types give null here and are ignored.
        auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(notification);
        if (coded && coded->GetCode() == DocCodeNewProject)
            ResetSupportEditors();
    }
};

// One object for the whole run: ListenForNewProjects recognises and removes the listener by its
// address.
NewProjectListener& Listener()
{
    static NewProjectListener listener;
    return listener;
}

} // namespace

bool SupportViewOrientation2D()
{
    // Without a stored value the view is from above.
    return Edit2DSetting(kOrientation, true);
}

void RefreshSupportEditors(bool reload, bool zoom)
{
    MSupport* support = FindEditedSupport();
    if (!support || !support->currentSurface)
        return;
    const bool fromAbove = SupportViewOrientation2D();
    if (CorvanSupportParametersManager* manager = GetSupportParametersManager()) {
        manager->SetViewFromAbove(fromAbove);
        manager->RefreshTypePage();
    }
    // The dialog object can exist without a window, so the handle is tested too.
    if (CDlgEdit2D* editor = CDlgEdit2D::Instance(); editor && editor->m_hWnd) {
        // Turned first, so that the refresh already works in the new orientation.
        editor->SetOrientation(fromAbove);
        editor->RefreshFromSupport(zoom);
    }
    if (CDlgVolumeEdit2D* volume = CDlgVolumeEdit2D::Instance(); volume && volume->m_hWnd) {
        volume->SetOrientation(fromAbove);
        volume->Refresh(reload, zoom);
    }
}

void ResetSupportEditors()
{
    if (CorvanSupportParametersManager* manager = GetSupportParametersManager()) {
        // The support is taken away before RefreshTypePage, which would otherwise fill the page
        // from the old one.
        manager->SetCurrentSupport(nullptr);
        if (CToolPageSupportSurfaceList* list = CToolPageSupportSurfaceList::Instance(); list && list->m_hWnd)
            list->ShowCurrentNumber(0);
        manager->RefreshTypePage();
    }
    // No handle test, unlike in the refresh: an editor whose window is closed must let go of its
    // old state as well.
    if (CDlgEdit2D* editor = CDlgEdit2D::Instance())
        editor->ResetEditor();
    if (CDlgVolumeEdit2D* volume = CDlgVolumeEdit2D::Instance())
        volume->ResetEditor();
}

void SetSupportViewOrientation2D(bool fromAbove)
{
    // Stored first, because RefreshSupportEditors reads the orientation back from the setting.
    SetEdit2DSetting(kOrientation, fromAbove);
    // Set directly, since RefreshSupportEditors returns early when there is no current surface and
    // would leave these at the old orientation.
    if (CorvanSupportParametersManager* manager = GetSupportParametersManager())
        manager->SetViewFromAbove(fromAbove);
    if (CDlgEdit2D* editor = CDlgEdit2D::Instance())
        editor->SetOrientation(fromAbove);
    // Outlines lie in model units: turning the view keeps unapplied ones.
    RefreshSupportEditors(false, true);
    CorvanCore::RedrawAllViews();
}

bool SupportEditorsAllowUndoStep()
{
    CDlgVolumeEdit2D* volume = CDlgVolumeEdit2D::Instance();
    return !volume || volume->AskBeforeStep();
}

bool SupportEditorsAllowSurfaceChange()
{
    CDlgVolumeEdit2D* volume = CDlgVolumeEdit2D::Instance();
    // The question is put only when the window can be seen and has something to apply; in any
    // other case the change may go ahead.
    if (!volume || !volume->m_hWnd || !volume->IsWindowVisible() || !volume->askForApply)
        return true;
    return volume->AskApply();
}

int64_t SupportEditorOfSurfaceShown()
{
    const MSupport* support = GetPartSupport(GetFirstPart());
    const MSupportSurface* surface = support ? support->currentSurface : nullptr;
    if (!surface)
        return -1;
    // A missing, closed or hidden window counts as 0; -1 is kept for surfaces that neither window
    // edits.
    const auto shown = [](const CWnd* window) { return window && window->m_hWnd && window->IsWindowVisible() ? 1 : 0; };
    switch (surface->GetTypeClass()) {
    case SUPPORT_CLASS_NONE: case SUPPORT_CLASS_PLANES: case SUPPORT_CLASS_CONES:
        return shown(CDlgEdit2D::Instance());
    case SUPPORT_CLASS_VOLUME:
        return shown(CDlgVolumeEdit2D::Instance());
    default:
        return -1;
    }
}

void ListenForNewProjects(bool listen)
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    NewProjectListener& listener = Listener();
    if (!listen) {
        if (document && document->HasListener(&listener))
            document->RemoveListener(&listener);
        return;
    }
    // The test keeps a repeated call from adding the listener twice, which would reset the windows
    // twice for each project.
    if (document && !document->HasListener(&listener)) {
        listener.SetEnabled(true);
        document->AddListener(&listener);
    }
}

} // namespace SupportGeneration
