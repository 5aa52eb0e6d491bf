#include "document/legacy/conversion/LegacyDocumentLoad.h"

#include "document/project/DocumentProjects.h"
#include "document/dialogs/PartSelectDialog.h"
#include "document/legacy/conversion/LegacyProjectLoad.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"

namespace Old {

bool ReadLegacyProjectIntoDocument(CCorvanDoc& document, const CString& path, int meshStorageChoice,
                                   CCorvanDoc::LoadOptions options, bool selectionDialogFlag, bool addToPlatform,
                                   bool databaseFlag)
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    if (!database)
        return false;
    LegacyLoadRequest request;
    request.path = path.GetString();
    request.meshStorageChoice = meshStorageChoice;
    request.mode = LegacyLoadMode(int32_t(options));
    request.selectionDialogFlag = selectionDialogFlag;
    request.addToPlatform = addToPlatform;
    request.databaseFlag = databaseFlag;

    LegacyLoadHost host;
    host.selectParts = [](const std::wstring& file, bool dialogFlag, PartSelection& selection) {
        CDlgPartSelect dialog(dialogFlag);
        dialog.m_path = file;
        dialog.m_selection = &selection;
        return dialog.DoModal() == IDOK;
    };
    host.clearUndoHistory = [] {
        if (OperationManager* manager = GetGlobalOperationManager())
            manager->ClearUndoHistory();
    };
    host.nameAfterProject = [&document](const std::wstring& file) { NameDocumentAfterProject(document, file); };
    return LoadLegacyProject(request, *database, document.GetPartSelection(), host) == LegacyLoadResult::Loaded;
}

} // namespace Old
