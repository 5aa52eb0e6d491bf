/*
 * Runs the print command for the active platform and decides when it is available. The dispatcher
 * holds two functors under one command id: one does the work, the other refreshes the command's
 * state. The state comes from BuildRefusal, whose empty text means the command may run and whose
 * sentence otherwise explains the greyed command. The work gathers the document's folder and
 * title, submits the platform and turns failures into CorvanException, the one type that the error
 * box wrapper catches.
 */
#include "machines/buildprep/printqueue/BuildCommand.h"

#include "document/CorvanDoc.h"
#include "document/commands/CommandReasons.h"
#include "machines/buildprep/printqueue/PrintJob.h"
#include "machines/buildprep/printqueue/PrintQueueModule.h"
#include "machines/buildprep/printqueue/QueueTexts.h"
#include "mfcext/CmdDispatch.h"
#include "model/operations/CorvanException.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/system/DebugOutput.h"

namespace printqueue {

namespace {

bool InvokeBuild(const MFCA::CmdMessageFunctor&, const MFCA::CmdMessageCall& call)
{
    RunReportingFailure(&RunBuild);
    return MFCA::CmdMessageCommandTraits::DefaultResult(call.GetMessage());
}

bool InvokeBuildUpdate(const MFCA::CmdMessageFunctor&, const MFCA::CmdMessageCall& call)
{
    MFCA::CmdMessage& message = call.GetMessage();
    CCmdUI& ui = MFCA::CmdMessageUIStatusTraits::ParamFromMessage(message, static_cast<MFCA::Param::CmdUI*>(nullptr));
    const std::wstring refusal = BuildRefusal(ActivePlatform());
    if (refusal.empty())
        ui.Enable(TRUE);
    else
        GreyCommandTelling(ui, refusal);
    return MFCA::CmdMessageUIStatusTraits::DefaultResult(message);
}

} // namespace

CorvanCore::DataSet* ActivePlatform()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

bool IsServerCancellation(HRESULT hr)
{
    return hr == HRESULT(0x80004004u) || hr == HRESULT(0x8013153Bu) || hr == HRESULT(0x80131936u);
}

// The first obstacle found gives the sentence, from the server down to the printer. A failed queue
// list is tested before an unready one; otherwise a server that cannot be reached would be
// reported as still listing.
std::wstring BuildRefusal(CorvanCore::DataSet* platform)
{
    PrintQueueModule* module = PrintQueueModule::Current();
    Communicator* communicator = module ? module->GetCommunicator() : nullptr;
    if (!communicator || communicator->QueueListState() == QueueDirectory::Failed)
        return QueueText(kTextNoServer);
    if (!communicator->IsQueueListReady())
        return QueueText(kTextListing);
    if (!platform)
        return QueueText(kTextNoPrinter);
    // Counting parts and describing the printer can throw, and this runs while the user interface
    // updates, so failures end as a debug line and a general answer. _com_error is no
    // std::exception and needs its own handler.
    try {
        if (CorvanCore::DataSet::CountParts(platform, false) == 0)
            return QueueText(kTextNoPartToSend);
        return module->GetDataSetPrinter(*platform) ? std::wstring() : QueueText(kTextNoPrinter);
    } catch (const _com_error&) {
    } catch (const std::exception&) {
    }
    ::OutputDebugStringW(L"Print queues: the platform's printer could not be described\n");
    return QueueText(kTextNoAnswer);
}

bool CanBuild(CorvanCore::DataSet* platform) { return BuildRefusal(platform).empty(); }

void RunBuild()
{
    PrintQueueModule* module = PrintQueueModule::Current();
    CorvanCore::DataSet* platform = ActivePlatform();
    if (!module || !platform)
        throw CorvanException(QueueText(kTextNoSuchQueue));
    PrintProject project;
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent()) {
        const std::wstring path = document->GetPathName().GetString();
        const size_t slash = path.find_last_of(L"\\/");
        // The folder is kept without its last separator: "C:\Parts\box.dat" gives "C:\Parts". A
        // document not saved yet has no path and so an empty folder.
        project.folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
        project.title = document->GetTitle().GetString();
    }
    try {
        SubmitPlatform(*module, *platform, project);
    } catch (const _com_error& e) {
        if (IsServerCancellation(e.Error()))
            return;
        // An error without a description of its own falls back to the system's message for its
        // code.
        throw CorvanException(e.Description().empty() ? e.ErrorMessage() : e.Description());
    } catch (const CorvanException&) {
        // Passed on unchanged; the handler for std::exception below would otherwise wrap it a
        // second time.
        throw;
    } catch (const std::exception& e) {
        throw CorvanException(e.what());
    }
}

// Other exception types pass through, so the work has to convert its failures first, as RunBuild
// does.
void RunReportingFailure(const std::function<void()>& work)
{
    try {
        work();
    } catch (const CorvanException& e) {
        AfxMessageBox(e.GetMessage().c_str(), MB_OK | MB_ICONERROR);
    }
}

void BindBuildCommand(MFCA::CmdMessageDispatcher& commands)
{
    MFCA::CmdMessageFunctor run;
    run.invoker = &InvokeBuild;
    commands.SetCommandHandlerFunctor(kBuildCommandId, 0, run);
    MFCA::CmdMessageFunctor update;
    update.invoker = &InvokeBuildUpdate;
    commands.SetUIStatusHandlerFunctor(kBuildCommandId, update);
}

} // namespace printqueue
