#pragma once
// The main window: the frame that the document template makes around the view. It creates
// the process's status record when it is built and shows each text the record sends
// (WM_USER+1500) in its status line. Its own commands and private messages are not in a
// message map: it binds them by id on its dispatchers when it is constructed (the handlers
// are in handlers/, by topic). What it takes from the application shell comes through
// MainFrameHooks, what it takes from other subsystems through FrameHandling's services.
//
// Its GUI (accelerators, tool sheets, docking per mode) is the managed GUI's, built from
// the profile the application's registrars fill; the frame answers the managed GUI's hooks.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "guicontrols/buttons/CWindowsCalculator.h"
#include "mfcext/Extras.h"
#include "document/DocumentHooks.h"
#include "platform/mfc/CDocView.h"
#include "ui/view/CorvanView.h"
#include "ui/mainframe/bars/ApplicationStatusCallback.h"
#include "ui/mainframe/bars/MStatusBar.h"
#include "ui/mainframe/bars/MStatusInfo.h"
#include "ui/guiframework/FrameRelays.h"
#include "ui/guiframework/MGuiManagedWnd.h"
#include "ui/mainframe/MainFrameHooks.h"
#include "ui/mainframe/windows/DockStateRepair.h"
#include "ui/mainframe/windows/MainWindowPlacement.h"
#include "ui/mainframe/commands/MouseModeShortcutMap.h"
#include "model/scene/database/SectionData.h"

class CorvanApiProvider;
class IToolingFrame;
class MStatusBar;
class CToolSheetManager;
class CToolWindowsWait;
class CSimpleToolbar;
struct ThreeDMouseLink;
class MGuiProfile;
class MGuiRegistrar;

namespace FrameHandling {
struct Binding;
}

// The modeless tool windows the frame keeps, in the order they are destroyed with it.
enum class FrameToolWindow : int {
    Alignment,
    UserCoordinateSystem,
    PartingPlanesProjectionAngle,
    FillHoleOptions,
    VolumeRemovalWizard,
    AutomaticProjection,
    QuotationAnalysis,
    QuotationPricing,
    QuotationSnapshots,
    Cut,
    Extrude,
    Smoothing,
    TriangleReduction,
    Offset,
    LogWindow,
    SupportEdit2D,
    VolumeEdit2D,
    IgesPoints,
    PartingPlanesHorizontal,
    SlicePreview,
    BottomPlane,
    UndoList,
    RedoList,
    RenderTest,
    Translate,
    Rotate,
    WallThicknessResults,
    LabelTags,
    Mirror,
    ToolingEdit2D,
    Count
};

// A frame tool window that the document's commands open with settings.
class IToolWindowSettingsTarget {
public:
    virtual ~IToolWindowSettingsTarget() = default;
    virtual void ApplySettings(const DocumentHooks::ToolWindowSettings& settings) = 0;
};

class CMainFrame : public MFCA::CmdTargetAdapter<MFCA::WndAdapter<CFrameWnd>>, public MGuiManagedWnd,
                   public IBottomPlaneSettingsHost {
    DECLARE_DYNCREATE(CMainFrame)
public:
    // Identifiers of the frame's bars.
    static constexpr UINT kStatusBarId = 59393;
    static constexpr UINT kRightDockBarId = 59421;
    // The tabbed toolbar's container as the profiles' docking layouts name it.
    static constexpr UINT kTabbedToolbarContainerId = 5000;
    // String resources: the status panes' tooltips.
    static constexpr UINT kFirstPaneTip = 35444;
    static constexpr UINT kProgressPaneTip = 35445;
    // Questions asked at closing.
    static constexpr UINT kSaveQuotationQuestion = 129;
    static constexpr UINT kHandOverQuestion = 36766;
    static constexpr UINT kLeaveToolingQuestion = 3349;

    CMainFrame();
    ~CMainFrame() override;

    // The window of the slot (the frame owns it), null when none is made.
    // A tooling file (".mtl") read into the document's tooling work, which then stands at
    // the file's step; false when the file does not open (nothing changes then).
    bool LoadToolingFile(const std::wstring& path);
    // The tooling quotation begins on the one selected part, or on none in an empty data
    // set; nothing changes while the selection does not fit or the part waits for repair.
    void EnterQuotationMode();
    // The tooling quotation ends: asked to save when changed (Cancel or a failed save keep
    // it), its tooling, windows and data dropped, undo back to the preferences. Quitting
    // posts the quit message instead of returning to module 0.
    void LeaveQuotationMode(bool quit);
    // The quotation's analysis window, made when missing (shown or hidden as asked).
    void CreateAnalysisWindow(bool show);
    // What the quotation's pages call: an analysis page of the kind (6 the parting-line
    // analysis, 0 the others) is entered or left, the quotation was read again, the pricing
    // page refreshes, the quotation settings are read or written.
    void OnAnalysisPageEnter(int32_t kind);
    void OnAnalysisPageLeave(int32_t kind);
    void OnQuotationReloaded();
    // The tool-sheet state saved for the analysis pages goes, as when the quotation ends.
    void ForgetQuotationToolSheets();
    void RefreshPricingPage();
    void LoadQuotationSettingsAndRefresh();
    void SaveQuotationSettings();
    CWnd* GetToolWindow(FrameToolWindow slot) const;
    // Puts a window in the slot; one already there is destroyed first.
    void SetToolWindow(FrameToolWindow slot, std::unique_ptr<CWnd> window);
    // How the module of a tool window makes it (its window too), for the frame to make it on
    // first use; null: none. The module registers it at start-up.
    using ToolWindowFactory = std::function<std::unique_ptr<CWnd>(CMainFrame& frame)>;
    static void RegisterToolWindowFactory(FrameToolWindow slot, ToolWindowFactory factory);
    static bool HasToolWindowFactory(FrameToolWindow slot);
    // A module's share of the main window (the print-queue module's menu and commands): made
    // through the factory once the window's bars and menu bar exist, and destroyed with the
    // window, before anything else of it goes. The module registers it at start-up.
    struct FrameModulePart {
        virtual ~FrameModulePart() = default;
    };
    using FrameModuleFactory = std::function<std::unique_ptr<FrameModulePart>(CMainFrame& frame)>;
    static void RegisterFrameModuleFactory(FrameModuleFactory factory);
    // How the tool pages' module makes the top bar, which the frame creates and docks along
    // its top edge above the flow toolbar; null: no top bar.
    using TopBarFactory = std::function<std::unique_ptr<CSimpleToolbar>()>;
    static void RegisterTopBarFactory(TopBarFactory factory);
    // The slot's window, made through its factory when missing; null without either.
    CWnd* EnsureToolWindow(FrameToolWindow slot);
    // From the frame's creation to its destruction.
    CToolSheetManager* GetToolSheetManager() const { return m_toolSheets.get(); }
    MMouseModeShortcutMap& GetMouseModeShortcuts() { return m_mouseModeShortcuts; }
    // The registrars the frame made, in creation order.
    const std::vector<MGuiRegistrar*>& GetFrameRegistrars() const { return m_registrars; }

    // The windows whose settings the preferences dialog is about to read again go: the
    // frame's own are deleted, the process-wide ones (refine-and-smooth, label tool, paint
    // part, tetrahedral shell, part history) lose only their windows.
    void DestroyToolWindows();
    // Every shown tool window of the frame is hidden (a new document starts).
    void CloseModelessToolWindows();
    // The tool windows that must not outlive the current tool are hidden, closed or
    // destroyed, each only when it exists, in a fixed order.
    void CloseToolWindows();
    // The coordinate system shown in the user-coordinate-system window takes origin a and
    // the axes along b - a and (b - a) x (c - a), after the data set's first coordinate
    // system when it has one; one undo step, then every view redraws.
    void AlignToThreePoints(CWnd* coordinateSystemWindow, const double a[3], const double b[3], const double c[3]);
    // The hidden tool dialogs other tools drive: made on first use (through their module's
    // factory) and left hidden; null without a factory.
    CWnd* GetExtrudeDialog() { return GetHiddenToolDialog(FrameToolWindow::Extrude); }
    CWnd* GetSmoothDialog() { return GetHiddenToolDialog(FrameToolWindow::Smoothing); }
    CWnd* GetOffsetDialog() { return GetHiddenToolDialog(FrameToolWindow::Offset); }
    // The extrude dialog takes the direction, or its default one when the user has not
    // chosen one of its own, and shows it.
    void SetExtrudeDirection(float x, float y, float z);
    // The slice preview's horizontal plane and display as the active view sees them: shown
    // while the preview window is visible, on while it hides the front. The views' drawing
    // reads it through the model's slot, which the frame fills while its window exists.
    CorvanCore::SlicePreviewPlane GetSlicePreviewPlane() const;
    // The parts' lowest and highest point the view found, handed to the preview window.
    void TakeSlicePreviewSpan(bool any, int32_t lowest, int32_t highest);
    // The tooling steps' windows: kind 0 opens the two 2D editors, kinds 1 and 5 the three
    // parting-plane dialogs (each set once), kind 4 the volume removal wizard. Closing:
    // kind 1 the editors and their tooling window, kind 2 the parting-plane dialogs, kind 5
    // the wizard. Other kinds do nothing.
    void OpenToolingDialogs(int32_t kind);
    void CloseToolingDialogs(int32_t kind);
    // Every tool box the current mode's profile lists is hidden when no tab is left in it.
    void HideEmptyToolBoxes();
    // The view's slicing tool on the one selected part, in the slice module; 35469 without
    // exactly one, and nothing when the user keeps data the tool would drop (35592).
    void StartSlicePreviewTool();
    // The user unit changed: every window and tool page that shows lengths takes it, then
    // the active view has the focus again.
    void OnUnitsChanged();
    // The fix wizard's window is gone: the view's fix tool is reset and the view has the
    // focus, the fix tool pages take back their controls and show them, then the fix pages
    // refresh.
    void OnFixWizardClosed();
    // After the hole tools and the wizard's close: the fill-hole options window reads its
    // settings again, the hole tool page and the open wizard's Holes page refresh.
    void RefreshFixPages();
    // Whether the fix-wizard command may run: parts are selected.
    static bool CanRunFixWizard();
    // The marking modes' way to the open wizard's Holes page, which they activate.
    void ActivateFixWizardHolesPage();
    // Passed to the section page and the multi-section page, each only when it is the shown
    // page of a visible box.
    void RelaySectionPlane(double a, double b, double c);
    void RelaySectionUpdate();
    // The bottom-plane tool's settings go to the running edition front end's own copy; false
    // when none keeps one, and the tool uses its preference chapters.
    bool ReadBottomPlane(BottomPlaneParameters& parameters) const override;
    bool StoreBottomPlane(const BottomPlaneParameters& parameters) override;
    // The support-surface list and the support editor follow the first part of the active
    // data set.
    void RefreshSupportSurfaceList();
    // While a dialog picks parts in the view (disable true): the frame stays enabled, its
    // bars, the view's window and the menu bar's items do not.
    void EnableFrameInput(bool disable);

    // The stored version text is 17.5 ("NewCorvanInstalled" of the current user).
    virtual bool IsNewCorvanInstalled();
    // The profile (null: the current one) was made for this product and language.
    virtual bool ProfileMatchesProgram(const MGuiProfile* profile = nullptr);

    // A command target that sees every command before the GUI does while it is set (the
    // elapsed-time dialog of long operations sets it for its scope); null: none.
    static CCmdTarget* GetTemporaryCommandTarget();
    static void SetTemporaryCommandTarget(CCmdTarget* target);
    class TemporaryCommandTarget {
    public:
        explicit TemporaryCommandTarget(CCmdTarget* target) : m_previous(GetTemporaryCommandTarget())
        {
            SetTemporaryCommandTarget(target);
        }
        ~TemporaryCommandTarget() { SetTemporaryCommandTarget(m_previous); }
        TemporaryCommandTarget(const TemporaryCommandTarget&) = delete;
        TemporaryCommandTarget& operator=(const TemporaryCommandTarget&) = delete;

    private:
        CCmdTarget* m_previous;
    };

    // CFrameWnd
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // The 3D mouse's motion events move the active view's camera; every message then takes
    // the usual way.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A greyed command's reason sentence, else the GUI's status prompt of the command, else
    // its string up to the line feed.
    void GetMessageString(UINT id, CString& text) const override;
    // The command's tooltip: the GUI's text with its first key in brackets, else the part
    // of its string after the line feed (the whole string without one); a greyed command's
    // reason sentence after it.
    std::wstring GetTooltipText(UINT id) const;
    // The context a help request (869) opens: a given one as it is; without one, the local
    // id of the command under an open menu + 0x10000 (its module's help file becoming the
    // application's), else the last prompt + 0x20000; 0 for nothing.
    DWORD_PTR CommandHelpContext(DWORD_PTR context, bool menuTracked, UINT trackedCommand);

    // Managed GUI hooks.
    MGuiProfile* CreateProfile() override;
    MenuTextOptions GetMenuTextOptions() const override;
    void BeginToolboxes() override;
    void ApplyToolbox(MGuiProfileToolbox* toolbox) override;
    void CollectToolboxes(std::vector<std::unique_ptr<MGuiProfileToolbox>>& toolboxes) override;
    void GetCustomizeOptions(CustomizeOptions& options) override;
    bool ApplyDockState(MGuiProfileDockState* state) override;
    std::wstring GetProfileFolder() const override;
    std::wstring GetProfileFileName() const override;
    void Rebuild() override;
    void OnProfileImported() override;
    void LoadProfile() override;
    bool AllowsTearOff() const override { return false; }
    CFrameWnd* GetFrame() const override;
    bool ControlBarExists(uint32_t id) const override;
    // Stores the record and hands back the one it replaces.
    CustomizeOptions SwapCustomisationRecord(const CustomizeOptions& options);

    // The texts shown, oldest first (headless runs and tests read them).
    const std::vector<CString>& GetStatusHistory() const { return m_history; }

    // The process's one automation service (the shell's, through the frame's hooks).
    virtual CorvanApiProvider* GetApiProvider();
    // A command that a blocker of the active view blocks is disabled and not executed.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Binds every command, update-UI and window-message handler of the frame, each id once.
    static void RegisterCommandHandlers(MFCA::CmdMessageDispatcher& commands, MFCA::WndMessageDispatcher& messages);
    // The same, listing each binding in order when `bound` is given.
    static void DescribeCommandHandlers(MFCA::CmdMessageDispatcher& commands, MFCA::WndMessageDispatcher& messages,
                                        std::vector<FrameHandling::Binding>* bound);

    // The status bar among the frame's control bars; null without one.
    MStatusBar* GetStatusBar() const;
    CWindowsCalculator& GetCalculator() { return m_calculator; }
    // The command whose help a help request without context asks for (0: none).
    UINT GetTrackedCommand() const { return m_trackedCommand; }
    void SetTrackedCommand(UINT id) { m_trackedCommand = id; }
    // The status texts' memory (WM_USER+1500).
    void RememberStatusText(const CString& text);

    // The edition's registrar, routing to the target.
    static std::unique_ptr<MGuiRegistrar> CreateEditionRegistrar(MainFrameHooks::Edition edition, CCmdTarget* target);

protected:
    // The fixed toolbars (the flow toolbar, then the view toolbar at the side) are made,
    // filled and docked here, as bars of the toolbar id; false when one cannot be made. They
    // delete themselves when their windows go.
    virtual bool CreateFixedToolbars();
    // The application's registrars for the frame, in creation order; the last is the
    // edition's. The frame owns them.
    virtual std::vector<std::unique_ptr<MGuiRegistrar>> CreateRegistrars();
    // The status bar window with its three panes and the progress control in the third;
    // false when the window or its panes cannot be made.
    virtual bool CreateStatusBar();
    // The stored placement is applied at the first show of the process; after this call at
    // the next show again.
    static void ForgetFirstShow();
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnClose();
    void OnShowWindow(BOOL show, UINT status);
    void PostNcDestroy() override;
    BOOL OnToolTipText(UINT id, NMHDR* notification, LRESULT* result);
    // A toolbar's drop-down goes to the registrar of its button with the button's screen
    // rectangle; every notification then takes the ordinary way.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT OnHelpMessage(WPARAM wParam, LPARAM lParam);
    void OnSysColorChange();
    void OnInitMenuPopup(CMenu* menu, UINT index, BOOL systemMenu);
    LRESULT OnMenuCharMessage(WPARAM wParam, LPARAM lParam);
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT draw);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnToolSheetCommand(UINT id);
    void OnUpdateToolSheetCommand(CCmdUI* ui);
    void OnSupportSheetCommand(UINT id);
    void OnPartListCommand(UINT id);
    // The developer hot keys (registered while the frame lives).
    DECLARE_MESSAGE_MAP()

private:
    // The wide tip last handed out: a reason sentence does not fit the request's own buffer.
    std::wstring m_tipText;
    // The 3D mouse's link for this window (when a driver runs) and the measurement pages'
    // projections kept across the views' 2D mode.
    void StartLinks();
    void StopLinks();
    // While an operation's step runs and this window is disabled under its progress window
    // or a question, the tool boxes and tool windows grey; its end gives them back.
    void OnStepRunning(bool running);
    void GreyToolWindowsForStep();
    void CreateUndoRedoLists();
    // The module's questions at closing; false when closing stops.
    bool AskModuleBeforeClosing();
    void DestroyFrameToolWindows();
    void ReleaseRegistrars();

    std::unique_ptr<MStatusInfo> m_statusInfo;
    std::unique_ptr<CToolSheetManager> m_toolSheets;
    MStatusBar m_statusBar;
    std::vector<MGuiRegistrar*> m_registrars;
    std::unique_ptr<CWnd> m_toolWindows[int(FrameToolWindow::Count)];
    std::unique_ptr<FrameModulePart> m_modulePart;
    CustomizeOptions m_customisation;
    // The process's status callback, made right after the record.
    std::unique_ptr<ApplicationStatusCallback> m_statusCallback;
    std::unique_ptr<MainFrameHooks::IHotKeys> m_hotkeys;
    // The document's side of the frame, installed while the window exists.
    std::unique_ptr<DocumentHooks::ICommandHost> m_commandHost;
    // The mould-tooling steps the document's tooling-file reader restores a step through.
    std::unique_ptr<IToolingFrame> m_toolingSteps;
    std::vector<CString> m_history;
    CWindowsCalculator m_calculator;
    // The mouse modes' keyboard shortcuts, read from the preferences when the frame is made.
    MMouseModeShortcutMap m_mouseModeShortcuts;
    UINT m_trackedCommand = 0;
    ThreeDMouseLink* m_threeDMouse = nullptr;
    std::unique_ptr<CToolWindowsWait> m_toolWindowsWait;
    bool m_editorsOpen = false;
    bool m_partingDialogsOpen = false;
    // What the volume removal wizard hid while it is open.
    bool m_wizardHidCoordinateSystem = false;
    bool m_wizardHidFillHoleOptions = false;
    void OpenVolumeRemovalWizard();
    void CloseVolumeRemovalWizard();
    CWnd* GetHiddenToolDialog(FrameToolWindow slot);
};

