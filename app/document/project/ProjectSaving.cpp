/*
 * Saves the document's project under its current path or one the user picks, and writes part lists
 * as files of their own. SaveProject falls back to SaveProjectAs when there is no path to reuse,
 * and both give way to a product line's own save if one is hooked in. WriteProject does the
 * writing for both, and the document's name and modified flag change only after it has succeeded.
 */
#include "document/project/DocumentProjects.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "document/parts/CvxExport.h"
#include "document/dialogs/FileDialogs.h"
#include "document/FileNameParts.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"

using namespace CorvanCore;

namespace {

CString Text(UINT id, const wchar_t* fallback)
{
    CString text;
    if (!text.LoadString(id) || text.IsEmpty())
        text = fallback;
    return text;
}

std::wstring ProjectExtension()
{
    return Text(36780, L".corvan").GetString();
}

Database* ApplicationDatabase()
{
    Application* application = Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

std::wstring CurrentProjectPath()
{
    // Without the hook the path is empty, which makes SaveProject ask for one.
    ProjectPathHooks& hooks = GetProjectPathHooks();
    return hooks.currentProjectPath ? hooks.currentProjectPath() : std::wstring();
}

bool WriteProject(const std::wstring& path)
{
    Database* database = ApplicationDatabase();
    if (!database)
        return false;
    ProjectFileWriteContext context(database);
    context.historyRecording = HistoryManager::Instance().IsRecordingEnabled();
    CorvanSAXProjectFile file;
    return Save(context, file, path);
}

// The history of a save under a new path: one event per distinct mesh of the main data
// set and one per data set.
void RecordSavedAs(Database* database, const std::wstring& path)
{
    std::vector<Part*> parts;
    for (Part* part : DataSetQuery<Part>(database->GetMainDataSet()))
        parts.push_back(part);
    HistoryUtilities::RecordOperationEventForParts(path, parts);
    HistoryUtilities::RecordPlatformEventForDataSets(path, database->GetDataSets());
}

} // namespace

std::vector<ProjectSaveType> ProjectSaveTypes()
{
    // The order matters: SaveProjectAs takes the dialog's filter number as a position in this list
    // and falls back to the first entry, so the project has to stay first.
    std::vector<ProjectSaveType> types;
    types.push_back({Text(36781, L"Corvan projects").GetString(), ProjectExtension()});
    types.push_back({filenameparts::FilterDescription(Text(35756, L"Compressed meshes").GetString()), L".cvx"});
    return types;
}

std::wstring ResolveSavePath(const std::wstring& chosen, const std::wstring& defaultExtension,
                             const std::wstring& entryExtension)
{
    std::wstring path = chosen;
    const std::wstring dotted = defaultExtension.empty() || defaultExtension[0] == L'.' ? defaultExtension
                                                                                         : L"." + defaultExtension;
    // The length test comes first because the subtraction is unsigned: for a path shorter than the
    // extension it would wrap, and compare would throw.
    if (!dotted.empty() && (path.size() < dotted.size() || path.compare(path.size() - dotted.size(), dotted.size(), dotted) != 0))
        path += dotted;
    // Adding the default first protects dots in the name itself: "part.v2" with default "corvan"
    // and entry ".cvx" becomes "part.v2.corvan", then "part.v2.cvx".
    const std::wstring current = filenameparts::ExtensionOf(path);
    return path.substr(0, path.size() - current.size()) + entryExtension;
}

bool CCorvanDoc::SaveProject()
{
    ProjectPathHooks& hooks = GetProjectPathHooks();
    if (hooks.productLineSave)
        return hooks.productLineSave();
    const std::wstring path = CurrentProjectPath();
    if (path.empty() || (hooks.activeModule && hooks.activeModule() == 4))
        return SaveProjectAs();
    if (!WriteProject(path))
        return false;
    SetModifiedFlag(FALSE);
    return true;
}

bool CCorvanDoc::SaveProjectAs()
{
    // Repeated from SaveProject because this method can also be called directly.
    if (const auto& ownSave = GetProjectPathHooks().productLineSave)
        return ownSave();
    const std::vector<ProjectSaveType> types = ProjectSaveTypes();
    std::wstring filter;
    for (const ProjectSaveType& type : types)
        filter += type.description + L"|*" + type.extension + L"|";
    // The filter ends in a double bar, as MFC file dialogs expect.
    filter += L"|";
    const std::wstring current = CurrentProjectPath();
    const CString defaultName = Text(36837, L"Project");
    std::unique_ptr<CDlgSaveProjectBase> dialog(CreateSaveProjectDialog(
        current.empty() ? defaultName.GetString() : current.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    dialog->SetFilter(filter);
    if (dialog->DoModal() != IDOK)
        return false;
    // An entry the list does not have saves as its first type, the project.
    size_t index = dialog->m_ofn.nFilterIndex == 0 ? 0 : size_t(dialog->m_ofn.nFilterIndex - 1);
    if (index >= types.size())
        index = 0;
    // The chosen list entry decides the format, not the typed name: filter 2 is types[1], ".cvx".
    const std::wstring extension = types[index].extension;
    const std::wstring path =
        ResolveSavePath(dialog->GetPathName().GetString(), dialog->GetDefaultExtension(), extension);

    // The project extension comes from the language library, so its case is not relied on.
    if (filenameparts::EqualsNoCase(extension, ProjectExtension())) {
        Database* database = ApplicationDatabase();
        if (!database)
            return false;
        // Recorded before writing, so that a file that includes the history holds these events
        // too.
        RecordSavedAs(database, path);
        if (!WriteProject(path))
            return false;
        NameDocumentAfterProject(*this, path);
        SetModifiedFlag(FALSE);
        return true;
    }
    if (filenameparts::EqualsNoCase(extension, L".cvx")) {
        bool cancelled = false;
        // An export leaves the document's path and modified flag alone here, as the project itself
        // has not been saved.
        return SaveCvxWithDialog(cancelled, path, nullptr, dialog->GetSecondSaveOption());
    }
    // A type added to ProjectSaveTypes without a branch above ends here, with nothing written.
    return false;
}

bool WritePartListProjectFile(const std::vector<CorvanCore::Part*>& parts, const std::wstring& path)
{
    // The context gets just these parts, so no application database is needed.
    PartListWriteContext context(std::vector<IDataItem*>(parts.begin(), parts.end()));
    CorvanSAXProjectFile file;
    return Save(context, file, path);
}
