/*
 * Keeps one exchangeable implementation per interface and hands out either the installed object or
 * a built-in default, so callers get a usable reference without testing for null. Nearly all
 * defaults do nothing and answer "no", "none" or "cancelled"; the one for memory states really
 * switches parts through the model. Commands and queries that are single functions live in static
 * slots returned by reference, so the same getter serves the layer that fills a slot and the code
 * that reads it. The state is shared by the whole process and accessed without locking. The status
 * scope at the end forwards to the status message functions, with its own member carrying the
 * state between begin and end.
 */
#include "document/DocumentHooks.h"

#include <map>

#include "common/strings/LoadResourceText.h"

#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/MemoryStates.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

namespace DocumentHooks {

void ICommandHost::EnableFrameInput(bool) {}

// Null stands for "no dialog": a caller may hold the result for the length of its wait, and
// destroying an empty pointer does nothing.
std::unique_ptr<IOpenDialog> IApplicationHost::OpenElapsedTimeDialog(const std::wstring&)
{
    return nullptr;
}

namespace {

class DefaultStatus : public IStatusMessages {
public:
    void BeginStatusMessage(const std::wstring&) override {}
    void SetStatusMessage(const std::wstring&) override {}
    void PostIdleStatusMessage() override {}
};

// Without the application's questions: the model's switch, asking nothing.
// Without the application's questions: the model's switch, asking nothing; parts already
// in the state are never switched (no empty undo step).
class DefaultMemoryStates : public IPartMemoryStates {
public:
    // Without an application or an active data set the list stays empty, and Switch answers true
    // for an empty list, so the caller goes on as if all were in place.
    bool EnsureActivePartsInMemory(bool selectedOnly, int32_t state, bool) override
    {
        std::vector<CorvanCore::Part*> parts;
        if (auto* app = CorvanCore::Application::Instance())
            if (auto* set = app->GetDatabase()->GetActiveDataSet())
                for (CorvanCore::Part* p : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
                    if (!selectedOnly || p->IsSelected())
                        parts.push_back(p);
        return Switch(parts, state);
    }
    bool EnsurePartsInMemory(const std::vector<CorvanCore::Part*>& parts, bool) override
    {
        // State 0 is standard storage, the only one this request can ask for.
        return Switch(parts, 0);
    }
    bool EnsurePartMemoryState(CorvanCore::Part* part, int32_t state, bool) override
    {
        return Switch({part}, state);
    }

private:
    // All or nothing: with state 0 and parts stored as 0 and 1, the second clears the flag and the
    // complete list goes to the model's switch. With 0 and 0 the model is not called at all.
    static bool Switch(const std::vector<CorvanCore::Part*>& parts, int32_t state)
    {
        bool all = true;
        // A null part, or one without a mesh, has nothing to switch and counts as being in the
        // state. The order of the tests keeps the storage state from being read through a null
        // pointer.
        for (CorvanCore::Part* p : parts)
            all = all && (!p || !p->GetStl() || int32_t(p->GetStl()->GetStorageState()) == state);
        return all || CorvanCore::SwitchPartsMemoryState(parts, state);
    }
};

class DefaultUtilities : public IApplicationUtilities {
public:
    void UpdateUserUnitFromActiveDataSet() override {}
    // 1 means there was nothing to delete; 0 would tell the caller that the user declined.
    int DeleteAllMeasurements(bool) override { return 1; }
};

class DefaultCommandHost : public ICommandHost {
public:
    int32_t GetApplicationMode() const override { return 0; }
    HWND__* GetToolSheetWindow() const override { return nullptr; }
    bool IsToolWindowVisible(ToolWindow) const override { return false; }
    void ShowToolWindow(ToolWindow, const ToolWindowSettings&) override {}
    bool UndoAlignmentStep() override { return false; }
    void AfterUndoRedo(bool, int32_t) override {}
    void RunAdvancedTranslate() override {}
    void RedrawAllViews() override {}
    void RefreshAllViewOverlays() override {}
};

// Cancelling leaves the values passed by reference as the caller set them.
class DefaultToolDialogs : public IToolDialogs {
public:
    bool RunHollowDialog(HollowValues&) override { return false; }
    bool RunHollow(const std::vector<CorvanCore::Part*>&, const HollowValues&, int32_t) override { return false; }
    bool RunZCompensationDialog(ZCompensation::ZCompensationParameters&) override { return false; }
    bool RunZCompensation(const std::vector<CorvanCore::Part*>&, const ZCompensation::ZCompensationParameters&) override
    {
        return false;
    }
    bool RunMarkedTrianglesStitcher(double&, double&) override { return false; }
    bool RunPartFilterDialog(PartFilterValues&) override { return false; }
};

// The direct commands not overridden here keep the interface's own answers: false for those that
// change parts, but true for ValidateParts, so parts are not refused when no fix subsystem is
// installed.
class DefaultFixUtilities : public IFixUtilities {
public:
    bool IsFixWizardRunning() const override { return false; }
    CorvanCore::Part* GetFixWizardPart() const override { return nullptr; }
    MStlBaseOperatorFixerProfile* GetCurrentFixProfile() override { return nullptr; }
    int FixParts(const MStlBaseOperatorFixerProfile&, const std::vector<CorvanCore::Part*>&, int32_t) override
    {
        return 0;
    }
    int UnifyShells(const std::vector<CorvanCore::Part*>&, int32_t) override { return 0; }
    bool DeleteMarkedTriangles(const std::vector<CorvanCore::Part*>&) override { return false; }
    bool SeparateMarkedTriangles(const std::vector<CorvanCore::Part*>&, bool) override { return false; }
    bool MergeParts(const std::vector<CorvanCore::Part*>&) override { return false; }
    bool DivideInShells(const std::vector<CorvanCore::Part*>&) override { return false; }
};

// One installed implementation per interface, with the quiet default behind it.
template <class Interface, class Default>
struct Hook {
    // Not owned and never deleted here: the installer must keep the object alive until it installs
    // another one or null.
    Interface* installed = nullptr;
    Default fallback;
    // Chosen anew at each call, so a reference kept across an install still points to the earlier
    // object.
    Interface& Get() { return installed ? *installed : fallback; }
};

Hook<IApplicationHost, DefaultApplicationHost> g_host;
Hook<IStatusMessages, DefaultStatus> g_status;
Hook<IPartMemoryStates, DefaultMemoryStates> g_memoryStates;
Hook<IApplicationUtilities, DefaultUtilities> g_utilities;
Hook<ICommandHost, DefaultCommandHost> g_commandHost;
Hook<IToolDialogs, DefaultToolDialogs> g_toolDialogs;
Hook<IFixUtilities, DefaultFixUtilities> g_fixUtilities;

} // namespace

// clang-format off
void InstallApplicationHost(IApplicationHost* host) { g_host.installed = host; }
IApplicationHost& GetApplicationHost() { return g_host.Get(); }
void InstallStatusMessages(IStatusMessages* status) { g_status.installed = status; }
IStatusMessages& GetStatusMessages() { return g_status.Get(); }
void InstallPartMemoryStates(IPartMemoryStates* states) { g_memoryStates.installed = states; }
IPartMemoryStates& GetPartMemoryStates() { return g_memoryStates.Get(); }
void InstallApplicationUtilities(IApplicationUtilities* utilities) { g_utilities.installed = utilities; }
IApplicationUtilities& GetApplicationUtilities() { return g_utilities.Get(); }
void InstallCommandHost(ICommandHost* host) { g_commandHost.installed = host; }
ICommandHost& GetCommandHost() { return g_commandHost.Get(); }
void InstallToolDialogs(IToolDialogs* dialogs) { g_toolDialogs.installed = dialogs; }
IToolDialogs& GetToolDialogs() { return g_toolDialogs.Get(); }
void InstallFixUtilities(IFixUtilities* utilities) { g_fixUtilities.installed = utilities; }
IFixUtilities& GetFixUtilities() { return g_fixUtilities.Get(); }
// clang-format on

ToolPageCommand& GetToolPageCommand(uint32_t id)
{
    static std::map<uint32_t, ToolPageCommand> commands;
    // Indexing adds an empty command for an id not seen before, so a lookup cannot fail. Map
    // entries do not move when others are added, so a returned reference stays valid.
    return commands[id];
}

PartListRowsQuery& GetPartListSelectedRows()
{
    // Created on the first call, which lets it be filled at any point of start-up. A reader must
    // test the slot first, since calling an empty std::function throws.
    static PartListRowsQuery query;
    return query;
}

SelectedMeasurementsDeleter& GetSelectedMeasurementsDeleter()
{
    static SelectedMeasurementsDeleter deleter;
    return deleter;
}

UndoStepGuard& GetUndoStepGuard()
{
    // Empty until filled; the reader has to take that as permission for the step.
    static UndoStepGuard guard;
    return guard;
}

DragInProgressQuery& GetDragInProgress()
{
    static DragInProgressQuery query;
    return query;
}

bool IsDragInProgress()
{
    const DragInProgressQuery& query = GetDragInProgress();
    // The slot is tested before the call, so an empty one answers false.
    return query && query();
}

namespace {
// Private to this source, unlike the slots above: it is reached only through the install and get
// functions below.
std::function<ProductNames()>& ProductNamesSource()
{
    static std::function<ProductNames()> source;
    return source;
}
} // namespace

void InstallProductNames(std::function<ProductNames()> source)
{
    ProductNamesSource() = std::move(source);
}

ProductNames GetProductNames()
{
    // The source is asked on every call and nothing is cached, so a changed answer shows at the
    // next request.
    return ProductNamesSource() ? ProductNamesSource()() : ProductNames{};
}

void ScopedStatusMessage::Begin(const std::wstring& text)
{
    // A command's work begins: what an earlier one had to tell has been seen.
    ClearStandingStatusNote();
    // The text goes in as an argument, not as the format, so a percent sign in it, as in "50%
    // done", is not read as a placeholder.
    BeginStatusText(m_scope, L"%s", text.c_str());
    m_scope.postIdleAtEnd = true;
}

void ScopedStatusMessage::Begin(uint32_t textId)
{
    // Goes through the text overload, so the standing note is cleared here as well.
    Begin(LoadResourceText(textId));
}

void ScopedStatusMessage::End()
{
    // The destructor calls this too, so after an explicit End it runs a second time on the same
    // scope, and it also runs for a scope that never began; the scope's state tells these cases
    // apart.
    EndStatusMessage(m_scope);
}

} // namespace DocumentHooks
