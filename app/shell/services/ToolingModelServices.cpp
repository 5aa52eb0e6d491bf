#include "shell/services/ToolingModelServices.h"

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/StatusMessages.h"
#include "document/project/ProjectFile.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CString.h"
#include "platform/win/Format.h"
#include "platform/win/window/Prompter.h"
#include "shell/external/MExternalCommandFile.h"
#include "shell/external/MExternalCommandsCorvan.h"
#include "tooling/model/ToolingModelHost.h"
#include "tooling/model/objects/ToolingObjects.h"
#include "ui/mainframe/commands/ViewFit.h"

namespace {

constexpr UINT kProjectNotHandedOver = 36298;

class CorvanToolingModelHost : public IToolingModelHost {
public:
    void BeginStatusMessage(uint32_t resource) override { ::BeginStatusMessage(m_status, resource); }
    void EndStatusMessage() override { ::EndStatusMessage(m_status); }
    void ShowStatusNumber(uint32_t resource, int64_t number) override
    {
        ::SetStatusMessage(resource, static_cast<int>(number));
    }
    void SetModifiedAndRefresh() override
    {
        if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
            document->SetModifiedAndRefresh();
    }
    void FitViewPointToActiveDataSet() override
    {
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
        if (CorvanCore::DataSet* set = database ? database->GetActiveDataSet() : nullptr)
            ViewFit::FitViewPointToDataSet(set, set->GetViewPoint(), 0);
    }
    void RedrawAllViews() override { DocumentHooks::GetCommandHost().RedrawAllViews(); }
    bool WriteProject(const std::wstring& path) override
    {
        CorvanSAXProjectFile file;
        return SaveProjectFile(file, path);
    }
    bool LaunchWithProjects(const std::wstring& program, const std::vector<std::wstring>& projects,
                            const std::wstring& projectClass) override
    {
        if (!IsExecutableCallerPath(program))
            return false;
        auto* load = new MExternalCommandLoadProjects;
        load->m_filenames = projects;
        load->m_projectClass = projectClass;
        MExternalCommandFile commands;
        commands.SetCaller(L"Corvan");
        commands.AddCommand(load);
        return HandOverCommandFile(program, L"-command", commands, false);
    }
    void ReportProjectNotHandedOver(const std::wstring& program, const std::wstring& project) override
    {
        CString text;
        text.LoadString(kProjectNotHandedOver);
        const std::wstring format =
            text.IsEmpty() ? std::wstring(L"The program %s could not be started to take the tooling work back. "
                                          L"The work is kept as %s.")
                           : std::wstring(text.GetString());
        const std::wstring message = hvn::win::FormatW(format.c_str(), program.c_str(), project.c_str());
        // The main window may already be gone: the hand-over runs as the document goes.
        MessageBoxW(nullptr, message.c_str(), nullptr, MB_OK | MB_ICONWARNING);
    }

private:
    StatusMessageScope m_status;
};

} // namespace

void InstallToolingModelServices()
{
    static CorvanToolingModelHost host;
    InstallToolingModelHost(&host);
    RegisterToolingClasses();
}
