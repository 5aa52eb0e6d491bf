#include "shell/external/CorvanApiProvider.h"

#include <map>
#include <vector>

#include "document/DocumentHooks.h"
#include "model/operations/CorvanException.h"
#include "model/operations/DisplayNames.h"
#include "model/projectmodel/database/AMDatabase.h"
#include "model/projectmodel/database/AMProjectFile.h"
#include "model/projectmodel/ExternalProperties.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "ui/mainframe/MainFrame.h"
#include "model/operations/commands/ProjectModelBridge.h"
#include "slicing/layers/PositionMatrixProperty.h"

namespace {

const wchar_t kPosition[] = L"PartPosition";
const wchar_t kSelected[] = L"Selected";
const wchar_t kName[] = L"PartName";

CCorvanView* ActiveView()
{
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    return frame ? dynamic_cast<CCorvanView*>(frame->GetActiveView()) : nullptr;
}

CorvanCore::Database& SceneDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    if (!application || !application->GetDatabase())
        ThrowCorvanException(L"No scene is open.");
    return *application->GetDatabase();
}

std::vector<CorvanCore::Part*> PartsOf(const CorvanCore::DataSet& set)
{
    std::vector<CorvanCore::Part*> parts;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(&set))
        parts.push_back(part);
    return parts;
}

PersistentProperties* StateOf(const CorvanCore::Part& part)
{
    return part.GetObject() ? part.GetObject()->GetProperties() : nullptr;
}

std::wstring LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text.GetString();
}

void RedrawAllViews()
{
    if (CCorvanView* view = ActiveView())
        view->Invalidate(FALSE);
}

// Removes the temporary properties and restores the idle status text on every way out.
class SaveScope {
public:
    SaveScope(CorvanCore::DataSet& set, const std::wstring& path) : m_set(set)
    {
        if (CWinApp* app = AfxGetApp())
            app->BeginWaitCursor();
        DocumentHooks::GetStatusMessages().BeginStatusMessage(hvn::win::FormatW(LoadText(34830).c_str(), path.c_str()));
        StorePartStateProperties(set);
    }
    ~SaveScope()
    {
        RemovePartStateProperties(m_set);
        DocumentHooks::GetStatusMessages().PostIdleStatusMessage();
        if (CWinApp* app = AfxGetApp())
            app->EndWaitCursor();
    }
    SaveScope(const SaveScope&) = delete;
    SaveScope& operator=(const SaveScope&) = delete;

private:
    CorvanCore::DataSet& m_set;
};

} // namespace

ScopedUIBlocker::ScopedUIBlocker() : m_inner(std::make_unique<CommandBlocker>())
{
    if (CCorvanView* view = ActiveView())
        view->AddCommandBlocker(m_inner.get());
}

ScopedUIBlocker::~ScopedUIBlocker()
{
    if (CCorvanView* view = ActiveView())
        view->RemoveCommandBlocker(m_inner.get());
}

void StorePartStateProperties(CorvanCore::DataSet& set)
{
    for (CorvanCore::Part* part : PartsOf(set))
        if (PersistentProperties* state = StateOf(*part)) {
            state->SetTransform(kPosition, part->GetTransformation());
            state->SetBool(kSelected, part->IsSelected());
            state->SetString(kName, part->GetName());
        }
}

void RemovePartStateProperties(CorvanCore::DataSet& set)
{
    for (CorvanCore::Part* part : PartsOf(set))
        if (PersistentProperties* state = StateOf(*part)) {
            state->Remove(kSelected);
            state->Remove(kPosition);
            state->Remove(kName);
        }
}

void ApplyPartStateProperties(CorvanCore::DataSet& set)
{
    for (CorvanCore::Part* part : PartsOf(set)) {
        PersistentProperties* state = StateOf(*part);
        if (!state)
            continue;
        if (dynamic_cast<const PersistentProperty<MMTransformMatrix>*>(state->Find(kPosition))) {
            static_cast<CorvanCore::ITransformable*>(part)->SetTransform(
                state->GetTyped<MMTransformMatrix>(kPosition, part->GetTransformation()));
            state->Remove(kPosition);
        }
        if (dynamic_cast<const PersistentProperty<bool>*>(state->Find(kSelected))) {
            part->SetSelected(state->GetTyped<bool>(kSelected, part->IsSelected()));
            state->Remove(kSelected);
        }
    }
}

bool SaveDataSetAsAMProject(CorvanCore::DataSet& set, const std::wstring& path, bool plain)
{
    SaveScope scope(set, path);
    HvnAM::Database project;
    ProjectModelBridge bridge(project, SceneDatabase());
    // The given data set, not whichever one happens to be active.
    bridge.ExportDataSet(set);
    // The database holds the one data set: all of it goes, its slice sets with it.
    HvnAM::ProjectFileWriter writer;
    writer.Source = &project;
    writer.Settings.PlainXml = plain;
    writer.Settings.MeshOption = plain;
    return writer.Write(path);
}

std::wstring CorvanApiProvider::GetDataSetName(const CorvanCore::DataSet* set)
{
    return CorvanCore::GetDataSetDisplayName(set);
}

bool CorvanApiProvider::SaveProject(CorvanCore::DataSet* set, const std::wstring& path, int32_t level)
{
    bool plain = false;
    switch (level) {
    case 1:
    case 3:
    case 5:
        plain = false;
        break;
    case 2:
    case 4:
        plain = true;
        break;
    default:
        ThrowCorvanException(L"Invalid export level.");
    }
    if (!set || !SaveDataSetAsAMProject(*set, path, plain))
        ThrowCorvanException(hvn::win::FormatW(L"Failed to save project to \"%s\".", path.c_str()));
    return true;
}

void CorvanApiProvider::LoadProject(void*, const std::wstring& path, void*)
{
    HvnAM::Database project;
    std::wstring error;
    if (!HvnAM::ReadProjectFile(path, project, error))
        ThrowCorvanException(hvn::win::FormatW(L"Failed to load project from \"%s\": %s", path.c_str(), error.c_str()));
    ProjectModelBridge bridge(project, SceneDatabase());
    bridge.Import(path, false, true, true);
    RedrawAllViews();
}

void CorvanApiProvider::ApplyExternalProperties(CorvanCore::DataSet* set, const std::wstring& path)
{
    if (!set)
        return;
    HvnAM::Database project;
    ProjectModelBridge bridge(project, SceneDatabase());
    bridge.ExportDataSet(*set);
    RegisterPositionMatrixProperty();
    HvnAM::RegisterExternalPropertyCreators();
    HvnAM::ExternalPropertiesDatabase external;
    if (!external.ReadFile(path))
        ThrowCorvanException(hvn::win::FormatW(L"Failed to read properties from \"%s\".", path.c_str()));
    external.ApplyAll();
    ApplyPartStateProperties(*set);
    RedrawAllViews();
}

void CorvanApiProvider::CreateUIBlocker(std::unique_ptr<ICommandBlocker>& blocker)
{
    blocker = std::make_unique<ScopedUIBlocker>();
}
