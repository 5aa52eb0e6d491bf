/*
 * Serves dialogs that host a mesh tool for marking: it sends commands to the main window, filters
 * notifications, selects one part alone and keeps a hook for leaving a simplified front end. A
 * dialog passes each notification through `ChangesPartList` before it refills its list, and checks
 * a listed part with `IsActivePart` before handing it to `SelectOnly`. Both part functions collect
 * the active data set's parts afresh, so no part pointer outlives a call. The hook is the only
 * state held between calls.
 */
#include "tools/modification/marking/MarkingHost.h"

#include <algorithm>
#include <utility>

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/ItemInterfaces.h"

namespace MarkingHostSupport {

namespace {

// Operation results that add, remove, show or select parts.
constexpr uint32_t kPartListChanges = 1u | 2u | 16u | 32u;

std::function<void()>& GuiStateReturn()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void SendToMainWindow(UINT command)
{
    // `SendMessage` returns after the command was handled, so a caller that clears the marks first
    // can then change the selection.
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        main->SendMessage(WM_COMMAND, command, 0);
}

bool ChangesPartList(INotification* notification)
{
    namespace N = CorvanCore::Notifications;
    // A finished operation is judged by its flags alone: changes of 18 share bits with the mask 51
    // and count, changes of 4 do not.
    if (auto* completed = dynamic_cast<N::OperationCompleted*>(notification))
        return (completed->GetChanges() & kPartListChanges) != 0;
    return dynamic_cast<CCorvanDoc::Notification*>(notification) ||
           dynamic_cast<N::ChangeNotificationT<CorvanCore::ISelectable>*>(notification) ||
           dynamic_cast<N::ChangeNotificationT<CorvanCore::IVisible>*>(notification) ||
           dynamic_cast<N::NewObjectNotificationT<CorvanCore::IDataItem>*>(notification) ||
           dynamic_cast<N::ObjectDeletedNotificationT<CorvanCore::IDataItem>*>(notification);
}

bool IsActivePart(const CorvanCore::Part* part)
{
    if (!part)
        return false;
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, ModificationTools::ActiveDataSet());
    // The pointer is compared, never followed, so one left over from a deleted part can be asked
    // about.
    return std::find(parts.begin(), parts.end(), part) != parts.end();
}

void SelectOnly(CorvanCore::Part* chosen)
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* db = application ? application->GetDatabase() : nullptr;
    if (!db)
        return;
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, ModificationTools::ActiveDataSet());
    MNotifier* proxy = db->GetNotificationProxy();
    auto apply = [&] {
        // A null `chosen` matches no part and so deselects them all.
        for (CorvanCore::Part* part : parts)
            part->SetSelected(part == chosen);
    };
    if (proxy) {
        ScopedNotificationSuspend muted(*proxy);
        apply();
    } else {
        apply();
    }
}

void RefreshViewOverlays()
{
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

void SetGuiStateReturn(std::function<void()> returnFromState)
{
    GuiStateReturn() = std::move(returnFromState);
}

void ReturnFromGuiState()
{
    // The hook stays stored after the call and runs again at the next hiding until it is replaced;
    // an empty one is skipped.
    if (const std::function<void()>& hook = GuiStateReturn())
        hook();
}

} // namespace MarkingHostSupport
