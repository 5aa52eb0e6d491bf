#include "shell/services/CorvanRecoveryClient.h"

#include "document/CorvanDoc.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "model/operations/undo/UndoRecoveryManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"

namespace {

CorvanCore::Database* ApplicationDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

constexpr UINT kRecoveryQuestion = 874;

} // namespace

bool CorvanRecoveryClient::SaveRecoveryFile(const std::wstring& path)
{
    CorvanCore::Database* database = ApplicationDatabase();
    if (!database)
        return false;
    ProjectFileWriteContext context(database);
    context.plainFile = true;
    context.updateIdentityCards = false;
    context.historyRecording = true;
    CorvanSAXProjectFile file;
    if (!Save(context, file, path))
        return false;
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        if (!document->IsModified())
            document->SetModifiedFlag(TRUE);
    return true;
}

bool CorvanRecoveryClient::AskToRecover()
{
    CDialog dialog(kRecoveryQuestion, nullptr);
    return dialog.DoModal() == IDOK;
}

bool CorvanRecoveryClient::RestoreRecoveryFile(const std::wstring& path)
{
    CorvanCore::Database* database = ApplicationDatabase();
    if (!database)
        return false;
    const CorvanCore::DataSetQuery<CorvanCore::Part> parts(database->GetActiveDataSet());
    if (!(parts.begin() != parts.end()))
        database->Clear();
    CorvanSAXProjectFile file;
    CorvanReadContext context(database);
    return Load(context, file, path);
}

void InstallRecoveryClient()
{
    CorvanCore::SetRecoveryClientFactory([] { return std::make_unique<CorvanRecoveryClient>(); });
}
