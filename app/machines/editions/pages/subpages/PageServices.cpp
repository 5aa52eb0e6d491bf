/*
 * Gives the edition pages a narrow way to the running application: finding the active data set and
 * preferences, listening to the scene, sending window commands and unloading parts. The functions
 * keep nothing between calls; each looks up what it needs again. A missing link in a lookup ends
 * in null or false, which callers must test for.
 */
#include "machines/editions/pages/subpages/PageServices.h"

#include "document/CorvanDoc.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationUnloadPart.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "ui/preferences/chapters/EditionChapters.h"

namespace Corvan::Editions {

namespace {

constexpr int32_t kColoursChanged = 29;

} // namespace

CorvanCore::DataSet* PagesActiveDataSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

CPreferencesRPKyvern* KyvernPreferenceChapter()
{
    CPreferencesRPCorvanLite* lite = CurrentEditionPreferences();
    return lite ? lite->kyvern : nullptr;
}

void ListenToScene(MListener& listener, bool on)
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    // Without a database the second entry is null; the loop skips it and the document's notifier
    // is still served.
    MNotifier* const notifiers[2] = {CorvanCore::GetDocumentNotifier(), database ? database->GetNotificationProxy() : nullptr};
    for (MNotifier* notifier : notifiers)
        if (notifier) {
            if (on)
                notifier->AddListener(&listener);
            else
                notifier->RemoveListener(&listener);
        }
    // Runs even when no notifier was found. Calls are not counted here, so the caller pairs on
    // with off, as PagePartList does with m_listening.
    listener.SetEnabled(on);
}

void SendMainWindowCommand(unsigned command)
{
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->m_hWnd)
        frame->SendMessage(WM_COMMAND, WPARAM(command), 0);
}

bool PickAndPlaceIsRunning()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application && application->IsPickAndPlace();
}

void AnnounceColoursChanged()
{
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        PostDocumentNotification(kColoursChanged, document, nullptr);
    CorvanCore::RedrawAllViews();
}

bool UnloadEveryActivePart()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, PagesActiveDataSet());
    // No parts counts as success, and no step is run.
    if (parts.empty())
        return true;
    // The unload step takes the selected parts.
    for (CorvanCore::Part* part : parts)
        part->SetSelected(true);
    // The parameters are set through the concrete type first; after the move below only the
    // IOperation pointer is left.
    auto unload = std::make_unique<OperationUnloadPart>();
    unload->GetParameters().skipPartQuestions = true;
    unload->GetParameters().skipSupportQuestions = true;
    std::unique_ptr<CorvanCore::IOperation> step = std::move(unload);
    const bool done = ExecuteOperation(step);
    // Drawn again even when the step fails, because the selection has changed by then.
    CorvanCore::RedrawAllViews();
    return done;
}

} // namespace Corvan::Editions
