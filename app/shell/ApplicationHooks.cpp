/*
 * Connects the document, frame, view and machine code to the running application. That code calls
 * interfaces and function slots; the adapter classes and lambdas here fill them by forwarding to
 * the application object, the main window or a service. InstallApplicationHooks fills the slots at
 * start and RemoveApplicationHooks empties them at the end, with InstallFrameHooks doing the
 * frame's share in both directions. Most adapters look up the application or main window anew on
 * each call and fall back to null, 0 or doing nothing when it is not there. The adapter objects
 * are globals because the slots keep plain pointers to them.
 */
#include "shell/ApplicationHooks.h"

#include <map>
#include <vector>

#include "automation/bindings/AutoTestFactories.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/RepairServices.h"
#include "document/dialogs/WrongUnitsCheck.h"
#include "kernel/modelling/ModellingServices.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/machines/MachineSelectionDialog.h"
#include "machines/buildprep/MachineChoices.h"
#include "machines/editions/pages/platform/BottomPlaneCopies.h"
#include "machines/buildprep/connector/ConnectorExport.h"
#include "machines/buildprep/preparation/HatchProfileDialog.h"
#include "machines/buildprep/preparation/SlicePreviewDialog.h"
#include "machines/buildprep/printqueue/PrintQueueCommands.h"
#include "machines/buildprep/printqueue/PrintQueueModule.h"
#include "machines/buildprep/printqueue/ProcessorLauncher.h"
#include "ui/machines/platforms/ToolPagePartPlatform.h"
#include "kernel/reduction/ReductionServices.h"
#include "model/operations/assemblies/SceneOperations.h"
#include "model/operations/manager/ContractValidators.h"
#include "model/scene/core/Notifications.h"
#include "platform/mfc/CWinApp.h"
#include "shell/ApplicationCommands.h"
#include "shell/ApplicationUtilities.h"
#include "shell/SmallToolPages.h"
#include "shell/startup/LanguageLibrary.h"
#include "platform/win/CodePage.h"
#include "platform/win/modules/Module.h"
#include "platform/win/shell/HtmlHelp.h"
#include "platform/win/shell/WebBrowser.h"
#include "platform/win/window/Input.h"
#include "shell/CorvanApp.h"
#include "shell/external/CorvanApiProvider.h"
#include "shell/external/DevHotkeysHandler.h"
#include "shell/services/PartMemoryStates.h"
#include "shell/services/PreprocessingOperators.h"
#include "shell/services/SettingsProfileHost.h"
#include "shell/startup/MProductDefinition.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "shell/status/ElapsedTimeDialog.h"
#include "shell/status/LogOptionsDialogs.h"
#include "shell/status/MLogManagerRP.h"
#include "ui/mainframe/bars/ApplicationStatusCallback.h"
#include "ui/mainframe/bars/MStatusInfo.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/MainFrameHooks.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/mainframe/support/TechSupportRequestDialog.h"
#include "ui/guiframework/MGuiProfile.h"
#include "render/RenderFactory.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/machines/MachinePropertiesDialog.h"
#include "ui/view/CorvanView.h"
#include "ui/view/ViewPictures.h"
#include "ui/controlkit/dialogs/XMessageBox.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/construct/ConstructServices.h"
#include "ui/toolpages/annotation/AnnotationPages.h"
#include "measure/ui/EditMode.h"
#include "common/strings/LoadResourceText.h"
#include "measure/Measurements.h"
#include "ui/controlkit/dialogs/QuestionDialogs.h"
#include "model/scene/database/Database.h"
#include "ui/toolpages/partinfo/PartFixInfoPage.h"
#include "ui/toolpages/partinfo/PartInfoPage.h"
#include "ui/toolpages/partlist/PartToolSheetsHider.h"
#include "ui/toolpages/partlist/ToolPagePartList.h"
#include "ui/sliceviewer/ViewToolPage.h"
#include "ui/toolpages/assemblies/ToolPageAssemblies.h"
#include "ui/toolpages/sections/ToolPageMultiSection.h"
#include "ui/toolpages/view/ToolPageView.h"
#include "ui/toolpages/sections/ToolPageSection.h"
#include "ui/preferences/PartNamePatterns.h"
#include "platform/win/modules/Module.h"
#include "platform/win/system/Clock.h"

namespace Corvan {

namespace {

// The mode number reported while no mouse manager exists, so callers get a number in any case.
constexpr int32_t kNoMouseMode = 65;

CFrameWnd* MainFrame()
{
    // Null both when there is no main window and when the main window is not a frame.
    return dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
}

// Answers the document's questions about the application. It holds a little state of its own: the
// redraw switch, the project name, and the start-up flag and splash closer given at installation.
class Host : public DocumentHooks::IApplicationHost {
public:
    // Points to the flag of whoever installed the hooks, so a change there is seen at once. It
    // must stay valid until RemoveApplicationHooks clears it; null counts as not starting up.
    const bool* startingUp = nullptr;
    std::function<void()> destroySplash;
    std::wstring projectName;
    bool redrawEnabled = true;

    bool IsStartingUp() const override { return startingUp && *startingUp; }
    void DestroySplashWindow() override
    {
        if (destroySplash)
            destroySplash();
    }
    void SetCurrentProjectName(const std::wstring& name) override { projectName = name; }
    bool HasMainFrame() const override { return MainFrame() != nullptr; }
    void CloseModelessToolWindows() override
    {
        if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            frame->CloseModelessToolWindows();
    }
    bool HasActiveView() const override
    {
        CFrameWnd* frame = MainFrame();
        return frame && frame->GetActiveView();
    }
    bool SetActiveViewRedrawEnabled(bool enabled) override
    {
        // Returns the old setting so that callers can nest. An outer off returns true and an inner
        // off returns false; putting back false draws nothing, and putting back true then redraws
        // once.
        const bool previous = redrawEnabled;
        redrawEnabled = enabled;
        CFrameWnd* frame = MainFrame();
        // Only the change from off to on invalidates the view; switching on twice costs no second
        // redraw.
        if (enabled && !previous && frame && frame->GetActiveView())
            frame->GetActiveView()->Invalidate();
        return previous;
    }
    int32_t GetActiveModuleNumber() const override
    {
        const auto* app = dynamic_cast<const CCorvanApp*>(AfxGetApp());
        // Module 0 stands in when the running application is not a CCorvanApp.
        return app ? app->GetActiveModule() : 0;
    }
    int32_t GetTopMouseMode() const override
    {
        MMouseManager* mouse = MMouseManager::GetInstance();
        return mouse ? mouse->GetActiveModeIndex() : kNoMouseMode;
    }
    void PopAllMouseModes() override
    {
        if (MMouseManager* mouse = MMouseManager::GetInstance())
            mouse->PopAllModes();
    }
    void RefreshUnitControls() override
    {
        if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            frame->OnUnitsChanged();
    }
    std::unique_ptr<StlUnitsSizeChecker> CreateUnitsChecker() override { return std::make_unique<WrongUnitsCheck>(); }
    // The returned object is the open dialog: its busy scope starts in the constructor and ends
    // when the caller lets go of the pointer.
    std::unique_ptr<DocumentHooks::IOpenDialog> OpenElapsedTimeDialog(const std::wstring& text) override
    {
        // The busy scope disables the main window for the wait and gives it back, with its
        // focus, when the dialog closes.
        struct Open final : DocumentHooks::IOpenDialog {
            explicit Open(const std::wstring& title) : busy(CString(title.c_str()))
            {
                // Once now, whatever the last pump was.
                MessagePumpRecord& pump = busy.GetPumpRecord();
                pump.app = AfxGetApp();
                // Dated one interval back, so the interval counts as over: at tick 5000 with an
                // interval of 200 the last pump is set to 4800. Without it the first pump could be
                // skipped as too early.
                pump.lastPump = GetTickCount() - pump.interval;
                PumpPendingMessages(pump);
            }
            ScopedBusyUI busy;
        };
        return std::make_unique<Open>(text);
    }
};

// Begin and set are delivered directly, the two post calls with the posted flag. All four end in
// Deliver.
class Status : public DocumentHooks::IStatusMessages {
public:
    void BeginStatusMessage(const std::wstring& text) override { Deliver(text.c_str(), false); }
    void SetStatusMessage(const std::wstring& text) override { Deliver(text.c_str(), false); }
    void PostStatusMessage(const std::wstring& text) override { Deliver(text.c_str(), true); }
    void PostIdleStatusMessage() override
    {
        CString idle;
        LoadResourceString(idle, kIdleStatusText);
        Deliver(idle, true);
    }

private:
    static void Deliver(const CString& text, bool posted)
    {
        // Without a status record the text is dropped; callers need not check for one.
        if (MStatusInfo* record = MStatusInfo::GetInstance())
            record->DeliverText(text, posted);
    }
};

class MemoryStates : public DocumentHooks::IPartMemoryStates {
public:
    bool EnsureActivePartsInMemory(bool selectedOnly, int32_t state, bool ask) override
    {
        // The namespace is spelled out on purpose: the plain name would find this member function
        // first, which would then call itself without end. The same holds for the two below.
        return Corvan::EnsureActivePartsInMemory(selectedOnly, state, ask);
    }
    bool EnsurePartsInMemory(const std::vector<CorvanCore::Part*>& parts, bool ask) override
    {
        return Corvan::EnsurePartsInMemory(parts, ask);
    }
    bool EnsurePartMemoryState(CorvanCore::Part* part, int32_t state, bool ask) override
    {
        return Corvan::EnsurePartMemoryState(part, state, ask);
    }
};

class Utilities : public DocumentHooks::IApplicationUtilities {
public:
    void UpdateUserUnitFromActiveDataSet() override { Corvan::UpdateUserUnitFromActiveDataSet(); }
    // Document resets, which pass `suppressQuestion`, empty the model themselves and add no
    // step here.
    int DeleteAllMeasurements(bool suppressQuestion) override
    {
        // Suppressing the question also skips the deletion and reports 1, the same answer as for
        // nothing to delete.
        return suppressQuestion ? 1 : DeleteMeasurementsOfActiveDataSet(Measure::kFilterAll, false);
    }
    // The named items of the active data set after the user agreed (unless asked not to
    // ask); one undo step. Nothing to delete asks nothing.
    int DeleteMeasurementsOfActiveDataSet(int32_t flags, bool silent) override
    {
        // The result tells three outcomes apart: 0 when the user declined, 1 when there was
        // nothing to delete, 2 when items were removed.
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        CorvanCore::DataSet* set = application ? application->GetDatabase()->GetActiveDataSet() : nullptr;
        // Checked before the question, so the user is not asked to confirm an empty deletion. The
        // keyboard still goes back to the view.
        if (!set || Measure::MeasurementsByFilter(flags, *set).empty()) {
            FocusActiveView();
            return 1;
        }
        CPreferencesRP* preferences = CPreferencesRP::GetInstance();
        CPreferenceChapter* chapter = preferences ? preferences->FindChapterPath(L"Module_Settings/MiniCorvan") : nullptr;
        // The switch may be absent: no preferences, no chapter, or an element of another type. The
        // question is then asked each time and its tick has nowhere to be stored.
        auto* neverAsk =
            chapter ? dynamic_cast<CPreferencesElementSimpleRP<bool>*>(chapter->FindElement(L"delete_all_measurements"))
                    : nullptr;
        if (!silent && (!neverAsk || !neverAsk->GetValue())) {
            CDlgYesNoNeverAskAgain question(LoadResourceText(57344), LoadResourceText(40868), AfxGetMainWnd());
            const INT_PTR answer = question.DoModal();
            // Stored before the answer is looked at, so the tick is kept after a refusal as well.
            if (neverAsk)
                neverAsk->SetValue(question.m_neverAskAgain);
            if (answer != IDYES && answer != IDOK)
                return 0;
        }
        // Removed first and redrawn after, so the views no longer find the deleted items.
        Measure::RemoveMeasurementsByFilter(flags, *set);
        DocumentHooks::GetCommandHost().RedrawAllViews();
        FocusActiveView();
        return 2;
    }

private:
    // The page's button took the keyboard: it goes back to the view, for the next pick.
    static void FocusActiveView()
    {
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        CView* view = frame ? frame->GetActiveView() : nullptr;
        // A view without a window cannot take the focus, so the handle is checked as well as the
        // pointer.
        if (view && view->GetSafeHwnd())
            ::SetFocus(view->GetSafeHwnd());
    }
};

// The busy scope's paced pump, when a busy scope runs.
void PumpBusyScope()
{
    // Uses the running scope's own record, so these pumps keep to the same pace as the scope's
    // others. With no scope running, nothing is pumped.
    if (ScopedBusyUI* busy = ScopedBusyUI::GetCurrent())
        PumpPendingMessages(busy->GetPumpRecord());
}

// What a fatal error must not take with it: the work as a recovery point for the next
// start, and the log.
void SaveBeforeFatalEnd(const std::wstring& text)
{
    // Each step down to the recovery manager may be null, as an error can come before the model is
    // complete. The log is still closed in that case.
    CorvanCore::Application* model = CorvanCore::Application::Instance();
    if (OperationManager* operations = model ? model->GetOperationManager() : nullptr)
        if (CorvanCore::IUndoRecoveryManager* recovery = operations->GetRecoveryManager())
            recovery->SaveRecoveryPoint();
    // Closing the session with a text belongs to MLogManagerRP; any other log manager is left as
    // it is.
    if (auto* log = dynamic_cast<MLogManagerRP*>(MLogManager::GetManager()))
        log->StopSessionAfterFatalError(text);
}

// One object for each interface, living as long as the program, since installing passes only an
// address. Clearing the slots therefore never has to delete anything.
Host g_host;
Status g_status;
MemoryStates g_memoryStates;
Utilities g_utilities;

} // namespace

namespace {

// The developer hot keys the frame holds.
class FrameHotKeys : public MainFrameHooks::IHotKeys {
public:
    // The handler is a member, so it lasts just as long as the object the frame holds and goes
    // when the frame lets go of it.
    explicit FrameHotKeys(CMainFrame* frame) : m_handler(frame) {}

private:
    DevHotkeysHandler m_handler;
};

// The frame's way to the application. It keeps no state apart from the one API provider, so the
// answers follow the application as it is at the time of the call.
class FrameHost : public MainFrameHooks::IFrameHost {
public:
    CorvanApiProvider* GetApiProvider() override
    {
        // Made on the first call and shared by all later ones; the caller gets a pointer it must
        // not delete.
        static CorvanApiProvider provider;
        return &provider;
    }
    std::unique_ptr<MainFrameHooks::IHotKeys> InstallHotKeys(CMainFrame* frame) override
    {
        return std::make_unique<FrameHotKeys>(frame);
    }
    int32_t GetModule() const override
    {
        const auto* app = dynamic_cast<const CCorvanApp*>(AfxGetApp());
        return app ? app->GetActiveModule() : 0;
    }
    void SwitchModule(int32_t previous, int32_t next) override
    {
        if (auto* app = dynamic_cast<CCorvanApp*>(AfxGetApp()))
            app->SwitchModule(previous, next);
    }
    void OpenManual() override { OpenHelpDocument(nullptr); }
    IBottomPlaneStore* GetFrontEndBottomPlaneStore() override { return Corvan::Editions::CurrentBottomPlaneCopy(); }
    HMODULE GetShortcutLibrary() const override
    {
        const auto* app = dynamic_cast<const CCorvanApp*>(AfxGetApp());
        return app ? app->GetShortcutLibrary() : nullptr;
    }
    void SetShortcutLibrary(HMODULE module) override
    {
        // The application takes over the library handle. With no application to keep it, the
        // handle is released here, so the loaded library does not stay behind; null needs no
        // release.
        if (auto* app = dynamic_cast<CCorvanApp*>(AfxGetApp()))
            app->SetShortcutLibrary(module);
        else if (module)
            FreeLibrary(module);
    }
    int32_t GetApplicationMode() const override
    {
        const auto* app = dynamic_cast<const CCorvanApp*>(AfxGetApp());
        return app ? app->GetApplicationMode() : 0;
    }
    void ReturnToApplicationMode0(int32_t code) override
    {
        if (auto* app = dynamic_cast<CCorvanApp*>(AfxGetApp()))
            app->ReturnToApplicationMode0(code);
    }
    MainFrameHooks::IModuleController* GetModuleController() override
    {
        auto* app = dynamic_cast<CCorvanApp*>(AfxGetApp());
        // Points into the application object, so it is valid only while that object lives; the
        // same goes for the vendor module below.
        return app ? &app->GetModuleController() : nullptr;
    }
    MainFrameHooks::IVendorModule* GetVendorModule() override
    {
        auto* app = dynamic_cast<CCorvanApp*>(AfxGetApp());
        return app ? &app->GetKyvernModule() : nullptr;
    }
    MainFrameHooks::ProductFacts GetProduct() const override
    {
        const MProductDefinition& definition = MProductDefinition::GetInstance();
        MainFrameHooks::ProductFacts facts;
        // The editions are matched name by name, not by number, so the two enums may be ordered
        // differently. An edition not listed counts as Main; a new one needs its own case here and
        // in the frame's enum.
        switch (definition.GetEdition()) {
        case MProductDefinition::Edition::Desktop:
            facts.edition = MainFrameHooks::Edition::Desktop;
            break;
        case MProductDefinition::Edition::Fluxmere:
            facts.edition = MainFrameHooks::Edition::Fluxmere;
            break;
        default:
            facts.edition = MainFrameHooks::Edition::Main;
            break;
        }
        facts.editionProfileName = definition.GetEditionProfileName();
        // Three numbers for the external version and four for the internal one; the loops must
        // stay within what the definition's arrays hold.
        for (int i = 0; i < 3; ++i)
            facts.externalVersion[i] = definition.GetDistributionVersion()[i];
        for (int i = 0; i < 4; ++i)
            facts.internalVersion[i] = definition.GetBuildVersion()[i];
        // One call gives both: the code is returned and the name is written into the field passed
        // in.
        facts.languageCode = definition.GetLanguageName(facts.languageName);
        facts.title = definition.GetTitle();
        switch (definition.GetFrontEnd()) {
        case MProductDefinition::FrontEnd::Light:
            facts.frontEnd = MainFrameHooks::FrontEnd::Light;
            break;
        case MProductDefinition::FrontEnd::Meridex:
            facts.frontEnd = MainFrameHooks::FrontEnd::Meridex;
            break;
        case MProductDefinition::FrontEnd::Kyvern:
            facts.frontEnd = MainFrameHooks::FrontEnd::Kyvern;
            break;
        // Nothing is set for None: the facts keep the front end they were created with.
        case MProductDefinition::FrontEnd::None:
            break;
        }
        facts.jewelleryLine = definition.IsJewelleryLine();
        return facts;
    }
    void ReleaseOwnAutomationLock() override
    {
        if (auto* app = dynamic_cast<CCorvanApp*>(AfxGetApp()))
            app->ReleaseOwnAutomationLock();
    }
    ProfileCommandHost* GetProfileCommandHost() override { return &GetSettingsProfileHost(); }
};

FrameHost g_frameHost;

// The frame makes it hidden when its window is made; none without the application's log.
std::unique_ptr<CWnd> MakeLogWindow(CMainFrame& frame)
{
    // Null for a missing application, a missing log manager and a window that cannot be created,
    // so the caller has one case to handle.
    auto* app = dynamic_cast<CCorvanApp*>(AfxGetApp());
    MLogManager* manager = app ? app->GetLogManager() : nullptr;
    if (!manager)
        return nullptr;
    auto window = std::make_unique<CLogWindow>(*manager, &frame);
    // On failure the unique pointer deletes the half-made window; only a created one is handed
    // over.
    if (!window->Create(CDlgLogging::IDD, &frame))
        return nullptr;
    // The desktop edition's users meet no debugging entries.
    window->GetView().SetOffersTestLines(MProductDefinition::GetInstance().GetEdition() !=
                                         MProductDefinition::Edition::Desktop);
    return window;
}

// What a support request takes along, from the main window as it is when the request goes.
SupportSources CurrentSupportSources()
{
    // Starts with nothing known; each block below fills in its part only when its source exists. A
    // request without a main window can still carry the preference file.
    SupportSources sources;
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (MGuiProfile* profile = frame ? frame->GetProfile() : nullptr) {
        sources.haveGuiProfile = true;
        sources.guiProfileFile = profile->m_filePath;
    }
    if (CPreferencesRP* preferences = CPreferencesRP::GetInstance()) {
        sources.preferenceSetKnown = true;
        sources.preferenceFile = preferences->GetPrimaryFile().GET();
    }
    auto* view = frame ? dynamic_cast<CCorvanView*>(frame->GetActiveView()) : nullptr;
    // Without a view window the pictures function stays empty. Otherwise it keeps the plain view
    // pointer, so it must be called while that view still exists.
    if (view && view->m_hWnd) {
        // The screen first: drawing the scene again repaints the view.
        sources.pictures = [view](const std::wstring& scene, const std::wstring& screen) {
            // The two pictures are joined with "and": if the screen cannot be written, the scene
            // is not tried and the result is false.
            return ViewPictures::WriteScreenPicture(*view, screen) && ViewPictures::WriteScenePicture(*view, scene);
        };
    }
    return sources;
}

CToolSheetManager* FrameToolSheets()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? frame->GetToolSheetManager() : nullptr;
}

// The part tool sheets' hider works on the main frame's boxes and pages, whichever exist then.
PartToolSheetsHider::ToolSheets FrameSheetsForHider()
{
    PartToolSheetsHider::ToolSheets sheets;
    // The manager is looked up inside the functions, not before them, so the hider may be set up
    // while there is no main window; it then gets an empty list or no page.
    sheets.toolBoxes = [] {
        CToolSheetManager* manager = FrameToolSheets();
        return manager ? manager->GetToolBoxes() : std::vector<CDockToolBox*>();
    };
    sheets.page = [](const std::wstring& name) -> CDockToolPage* {
        CToolSheetManager* manager = FrameToolSheets();
        return manager ? manager->CreateToolPageByName(name, false) : nullptr;
    };
    return sheets;
}

// Each section page that shows in a shown tool box takes the section point mode's point.
void SectionPagesTakePoint(float x, float y, float z)
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CToolSheetManager* sheets = frame ? frame->GetToolSheetManager() : nullptr;
    if (!sheets)
        return;
    // Two conditions: the page must exist as the right type, and it must be showing. A page
    // created but hidden keeps its section; if both pages show, both move to the point.
    if (auto* page = dynamic_cast<CToolPageSection*>(sheets->GetPage(CToolSheetManager::Section));
        page && sheets->IsShown(page))
        page->SetSectionThroughPoint(x, y, z);
    if (auto* page = dynamic_cast<CToolPageMultiSection*>(sheets->GetPage(CToolSheetManager::MultiSection));
        page && sheets->IsShown(page))
        page->SetSectionThroughPoint(x, y, z);
}

} // namespace

// One list serves both directions: true fills each slot, false clears the same one. A hook added
// here is thus removed too, as long as its line handles both values.
void InstallFrameHooks(bool install)
{
    // The current services are copied, one field is changed and the whole is set again, so fields
    // that others have set stay as they are.
    ConstructServices::Services construct = ConstructServices::GetServices();
    construct.sectionPagesPoint = install ? SectionPagesTakePoint : nullptr;
    ConstructServices::SetServices(construct);
    PartToolSheetsHider::SetToolSheets(install ? FrameSheetsForHider() : PartToolSheetsHider::ToolSheets{});
    MainFrameHooks::InstallFrameHost(install ? &g_frameHost : nullptr);
    // The explicit function type gives both sides of the choice one type, which a bare function
    // name and nullptr would not make here. The page factories below are wrapped for the same
    // reason.
    TechSupportRequest::SetSourcesProvider(install ? std::function<SupportSources()>(CurrentSupportSources) : nullptr);
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::LogWindow,
                                          install ? CMainFrame::ToolWindowFactory(MakeLogWindow) : nullptr);
    // A factory runs when its page is wanted, not now. It makes the page with new and returns a
    // plain pointer, so the page passes to the manager that asked for it.
    CToolSheetManager::RegisterPageFactory(
        CToolSheetManager::PartList,
        install ? CToolSheetManager::PageFactory([]() -> CDockToolPage* { return new CToolPagePartList(); }) : nullptr);
    CToolSheetManager::RegisterPageFactory(
        CToolSheetManager::Slices, install ? CToolSheetManager::PageFactory([]() -> CDockToolPage* {
            // This page needs the data set view that is active when the page is made. With no
            // frame, or a view of another kind, it is built with null.
            auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
            return new SliceViewer::ViewToolPage(
                frame ? dynamic_cast<CorvanCore::DataSetView*>(frame->GetActiveView()) : nullptr);
        })
                                           : nullptr);
    CToolSheetManager::RegisterPageFactory(
        CToolSheetManager::PartInfo,
        install ? CToolSheetManager::PageFactory([]() -> CDockToolPage* { return new CToolPagePartInfo(); }) : nullptr);
    CToolSheetManager::RegisterPageFactory(
        CToolSheetManager::PartFixInfo,
        install ? CToolSheetManager::PageFactory([]() -> CDockToolPage* { return new CToolPagePartFixInfo(); })
                : nullptr);
    CToolSheetManager::RegisterPageFactory(
        CToolSheetManager::Section,
        install ? CToolSheetManager::PageFactory([]() -> CDockToolPage* { return new CToolPageSection(); }) : nullptr);
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::MultiSection,
                                           install ? CToolSheetManager::PageFactory([]() -> CDockToolPage* {
                                               return new CToolPageMultiSection();
                                           })
                                                   : nullptr);
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::Assemblies,
                                           install ? CToolSheetManager::PageFactory([]() -> CDockToolPage* {
                                               return new CToolPageAssemblies();
                                           })
                                                   : nullptr);
    CToolSheetManager::RegisterPageFactory(
        CToolSheetManager::View,
        install ? CToolSheetManager::PageFactory([]() -> CDockToolPage* { return new CToolPageView(); }) : nullptr);
    CToolSheetManager::RegisterPageFactory(CToolSheetManager::Attachments,
                                           install ? CToolSheetManager::PageFactory([]() -> CDockToolPage* {
                                               return new CToolPageAttachments();
                                           })
                                                   : nullptr);
    CToolSheetManager::RegisterPageFactory(
        CToolSheetManager::Drawing,
        install ? CToolSheetManager::PageFactory([]() -> CDockToolPage* { return new CToolPageDrawing(); }) : nullptr);
    CToolSheetManager::RegisterPageFactory(
        CToolSheetManager::MultiPlatform,
        install ? CToolSheetManager::PageFactory([]() -> CDockToolPage* { return new CToolPagePartPlatform(); })
                : nullptr);
    // The multi-platform page stands back while the shelling dialog is open.
    CToolPagePartPlatform::SetShellingDialogQuery(
        install ? std::function<bool()>([] {
            // Asked anew on every query, so opening or closing the shelling dialog takes effect
            // without telling the page.
            return FrameHandling::Services().IsWindowVisible(FrameHandling::Window::TetraShell);
        })
                : nullptr);
    InstallSmallToolPageFactories(install);
    // The selection mode picks and edits measurements and annotations; the drawing page shows
    // the picked brush.
    Measure::RegisterMeasurementSelection(install, [] {
        // Runs on each selection, so it checks every step: without a frame, a manager or a drawing
        // page already there, the picked brush is simply not shown.
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        CToolSheetManager* sheets = frame ? frame->GetToolSheetManager() : nullptr;
        if (auto* page = sheets ? dynamic_cast<CToolPageDrawing*>(sheets->GetPage(CToolSheetManager::Drawing)) : nullptr)
            page->ShowSelectedDrawing();
    });
    // The view's tag switches make and remove the document's name tags.
    Corvan::SetPartTagRebuild(install ? +[](bool show) {
        // The plus sign before the lambda makes it a plain function pointer, which is what the
        // slot takes. Clearing the slot also greys the tag switches, as UpdateTagToggle tests the
        // same pointer.
        if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
            document->GetMeasurementsManager().RebuildTagNames(show);
    }
                                      : nullptr);
}

namespace {

// The no-assembly validators ask with the program's box, convert through the operation
// manager and redraw the views.
void InstallAssemblyConversion(bool install)
{
    // A reference to the shared services, so setting the three fields takes effect at once and
    // leaves any other field alone.
    CorvanCore::ContractValidatorServices& services = CorvanCore::GetContractValidatorServices();
    services.confirmAssemblyConversion = install ? AskAssemblyConversion : nullptr;
    services.convertAssemblyPartsToRegular = install ? Operations::ConvertAssemblyPartsToRegular : nullptr;
    services.refreshViews = install ? CorvanCore::RedrawAllViews : nullptr;
}

} // namespace

// The message a help request shows when neither its page nor the manual is there.
constexpr UINT kNoHelpText = 1459;

namespace {

// The guide's section for each dialog family whose Help button asks for its dialog's help
// context (the dialog's id above the dialogs' base).
std::map<DWORD, std::wstring> GuidePlaces()
{
    // Added to each dialog id below to form its help context: dialog 966 becomes 131072 + 966 =
    // 132038.
    constexpr DWORD kDialogs = 0x20000;
    const struct {
        const wchar_t* anchor;
        std::vector<DWORD> dialogs;
    } families[] = {
        {L"dialog-fix-wizard", {966, 1397, 4947, 4948, 4949, 4950, 4951, 4967, 4968, 4969, 4971, 4972}},
        {L"dialog-customize", {2002, 2010, 2012, 2017, 2020, 2023}},
        {L"dialog-refine", {1368, 1374}},
        {L"dialog-build-preparation", {668, 721}},
        {L"dialog-export", {1376}},
        {L"dialog-slice-viewer", {5588}},
        {L"dialog-quotation", {43250}},
    };
    std::map<DWORD, std::wstring> places;
    for (const auto& family : families)
        for (const DWORD dialog : family.dialogs)
            places[kDialogs + dialog] = family.anchor;
    // These two constants are already full help contexts, so the base is not added again.
    places[CDlgPreferencesRP::kHelpContext] = L"dialog-preferences";
    places[machines_ui::CDlgMachineProperties::kHelpContext] = L"dialog-machine";
    return places;
}

} // namespace

// Called once at start. The flag is kept by address and the splash closer is moved in, so the flag
// has to outlive the hooks; RemoveApplicationHooks lets go of both.
void InstallApplicationHooks(const bool* startingUp, std::function<void()> destroySplash)
{
    InstallFrameHooks(true);
    // The host is filled before it is installed, so the first call through the interface already
    // finds the flag and the closer.
    g_host.startingUp = startingUp;
    g_host.destroySplash = std::move(destroySplash);
    DocumentHooks::InstallApplicationHost(&g_host);
    DocumentHooks::InstallStatusMessages(&g_status);
    DocumentHooks::InstallPartMemoryStates(&g_memoryStates);
    DocumentHooks::InstallApplicationUtilities(&g_utilities);
    // The busy pump and the fatal-error save travel together; removal puts empty ones in their
    // place.
    ApplicationStatusCallback::SetServices({PumpBusyScope, SaveBeforeFatalEnd});
    InstallMemoryStateQuestion();
    DocumentRepair::InstallMarkedTrianglesFixer(true);
    RegisterModellingServices(true);
    RegisterReductionServices(true);
    RegisterAutoTestFactories(true);
    DocumentRepair::InstallHoleFilling(true);
    DocumentRepair::InstallPartOffset(true);
    DocumentRepair::InstallPartExtrusion(true);
    DocumentRepair::InstallSelfClearance(true);
    partnames::InstallPartRenaming(true);
    InstallAssemblyConversion(true);
    // Textures and labels of assembly components become geometry when they are sliced.
    InstallPreprocessingOperators(true);
    machines_ui::InstallMachineDialogs(true);
    // The dialogs' list of machines: the files and the no-machine entry, with or without
    // print queues.
    buildprep::InstallMachineChoices(true);
    Talbrook::InstallConnectorExport(true);
    // The print-queue client, whose printers the machine dialogs list beside the files; its
    // processors get and give back projects as the automation interface saves and loads them.
    printqueue::ProjectFilesSlot().save = [](CorvanCore::DataSet* set, const std::wstring& path, int level) {
        CorvanApiProvider().SaveProject(set, path, level);
    };
    printqueue::ProjectFilesSlot().load = [](CorvanCore::DataSet*, const std::wstring& path, int) {
        // Only the path is used on loading: the data set and the level the slot passes are
        // ignored, and the provider gets null for both of its other arguments.
        CorvanApiProvider().LoadProject(nullptr, path, nullptr);
    };
    // The module goes in before the commands that work on it; removal runs the other way round,
    // commands first.
    printqueue::InstallPrintQueueModule(true);
    // Its menu, commands and tool window come with the main window.
    printqueue::InstallPrintQueueCommands(true);
    buildprep::InstallPreparationActions(true);
    buildprep::InstallSlicePreview(true);
    // The renderer page greys what this machine cannot run; the apply step asks what runs.
    PreferencesHooks().rendererUsable = [](int32_t id) { return CanRunRenderBackEnd(id); };
    // Reports the back end running now, which can differ from the type stored in the preferences
    // when that one cannot run.
    PreferencesHooks().rendererInUse = [] { return int32_t(GetRenderBackEndType()); };
    // The top bar's and the view's Help reach the manual through the view; a help button
    // whose own page is missing opens the manual too.
    CCorvanView::Hooks().openManual = [] { OpenHelpDocument(nullptr); };
    // The view's rules by mode (support generation, tooling) follow the program's own mode.
    CCorvanView::Hooks().applicationMode = [] {
        // Asked at each use rather than stored, so a change of mode needs no message to the view;
        // mode 0 is the answer without an application.
        const auto* app = dynamic_cast<const CCorvanApp*>(AfxGetApp());
        return app ? int(app->GetApplicationMode()) : 0;
    };
    CCorvanView::Hooks().switchModule = [](int module) {
        // The view names only the module it wants; the one being left is taken from the
        // application here.
        if (auto* app = dynamic_cast<CCorvanApp*>(AfxGetApp()))
            app->SwitchModule(app->GetActiveModule(), module);
    };
    CCorvanView::Hooks().refreshSupportSurfaceList = [] {
        if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            frame->RefreshSupportSurfaceList();
    };
    // Holds the loaded message while the fallback call further down reads its characters, so it
    // has to live until then.
    CString noHelp;
    // The table is passed once at start; a new dialog with a Help button needs an entry in
    // GuidePlaces to get a place of its own.
    hvn::win::HelpViewer::Instance().SetContextAnchors(GuidePlaces());
    // A web address of the guide goes to the browser, else its message gives the address.
    hvn::win::SetOutsideLinkOpener([](const std::wstring& address) { OpenWebPage(address.c_str()); });
    // The manual lies in the help folder beside the program. The folder name is UTF-8 and is
    // widened before the rest is joined on.
    hvn::win::HelpViewer::Instance().SetFallbackPage(hvn::win::Utf8ToWide(hvn::win::ProgramFolder()) +
                                                         L"/help/Manual.html",
                                                     LoadResourceString(noHelp, kNoHelpText).GetString());
    // A function rather than fixed names: product and language are read from the definition
    // whenever somebody asks.
    DocumentHooks::InstallProductNames([] {
        const MProductDefinition& definition = MProductDefinition::GetInstance();
        DocumentHooks::ProductNames names;
        names.product = definition.GetProductName();
        definition.GetLanguageName(names.language);
        return names;
    });
}

// Clears the slots that point to objects or code of this application, so that calls coming late in
// the shutdown find nothing to run. A hook added to the installation above needs its counterpart
// here.
void RemoveApplicationHooks()
{
    // The same function that installed the frame's hooks takes them out again, so its list need
    // not be repeated here.
    InstallFrameHooks(false);
    DocumentHooks::InstallApplicationHost(nullptr);
    DocumentHooks::InstallStatusMessages(nullptr);
    DocumentHooks::InstallPartMemoryStates(nullptr);
    DocumentHooks::InstallApplicationUtilities(nullptr);
    DocumentHooks::InstallProductNames(nullptr);
    // An empty pair: neither the pump nor the fatal-error save can be called through it any more.
    ApplicationStatusCallback::SetServices({});
    DocumentRepair::InstallMarkedTrianglesFixer(false);
    DocumentRepair::InstallHoleFilling(false);
    DocumentRepair::InstallPartOffset(false);
    DocumentRepair::InstallPartExtrusion(false);
    DocumentRepair::InstallSelfClearance(false);
    partnames::InstallPartRenaming(false);
    InstallAssemblyConversion(false);
    InstallPreprocessingOperators(false);
    machines_ui::InstallMachineDialogs(false);
    buildprep::InstallPreparationActions(false);
    buildprep::InstallSlicePreview(false);
    // Commands before module, then the project file functions, then the machine list, the reverse
    // of how they were put in.
    printqueue::InstallPrintQueueCommands(false);
    printqueue::InstallPrintQueueModule(false);
    // Assigning an empty value clears save and load in one step.
    printqueue::ProjectFilesSlot() = {};
    buildprep::InstallMachineChoices(false);
    Talbrook::InstallConnectorExport(false);
    PreferencesHooks().rendererUsable = nullptr;
    PreferencesHooks().rendererInUse = nullptr;
    CCorvanView::Hooks().openManual = nullptr;
    CCorvanView::Hooks().applicationMode = nullptr;
    CCorvanView::Hooks().switchModule = nullptr;
    CCorvanView::Hooks().refreshSupportSurfaceList = nullptr;
    // Empty path and message take away the manual as the page of last resort.
    hvn::win::HelpViewer::Instance().SetFallbackPage({}, {});
    RegisterModellingServices(false);
    RegisterReductionServices(false);
    RegisterAutoTestFactories(false);
    // The host object itself lives on, so the borrowed pointer and the closer, with whatever it
    // captured, are dropped by hand. The project name is kept.
    g_host.startingUp = nullptr;
    g_host.destroySplash = nullptr;
}

const std::wstring& GetCurrentProjectName()
{
    // A reference to the host's own text, which changes with the next SetCurrentProjectName; a
    // caller that wants to keep the name copies it. Empty until a name is first set.
    return g_host.projectName;
}

} // namespace Corvan
