#include "machines/editions/pages/PageServices.h"

#include "document/CorvanDoc.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CWinApp.h"
#include "ui/preferences/EditionChapters.h"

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

} // namespace Corvan::Editions
