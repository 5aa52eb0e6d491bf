#pragma once
// What the frame's command handlers need of the subsystems that own the work: the facts
// their update rules read, the frame-owned dialogs and windows of other subsystems, the
// operations they start, the tool-sheet and mouse managers, contract checks, message boxes
// and the job-tool bridge. The frame keeps none of that itself; each subsystem fills its
// share when it exists, and tests install a recording double. Without one the quiet
// defaults below hold: what the owners registered (RegisterFrameAction, RegisterFrameFact,
// RegisterFrameWindow, GetServiceSlots), else counts from the application's database,
// nothing visible, nothing started, message boxes through the prompter.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/Types.h"

class CWnd;
struct MCurrency;
struct MPricoraSnapshot;
class MFileTagged;
namespace CorvanCore {
class Part;
}

namespace FrameHandling {

// Values the update rules read; the answer is a count, a stage, a type, or 0/1.
enum class Fact : int {
    SelectedParts,           // parts selected in the active data set
    PartsPresent,            // parts in the active data set
    ActiveMachine,           // the active data set has a machine
    ActiveIsMainDataSet,     // no platform is active
    DocumentExists,
    ToolingProject,          // the document has a tooling project
    ToolingStage,            // 1 to 8; 0 without a project
    ToolingValid,
    ToolingSetUp,            // the project is flagged as set up
    FrameToolingState,
    ToolingPageAllows,       // the tooling tool page allows its toggle
    QuotationProject,
    QuotationChanged,
    QuotationLinked,         // the quotation is linked to a workbook
    QuotationAnalysis,
    PrintQueueModule,
    FirstPartSupportType,    // surface type of the first part's support; -1 without one
    SelectedSupportSurfaceType, // of the surface selected in the support surface list; -1 none
    SupportSelectionTool,
    ViewSupportEditing,      // the active view's support-editing state
    ViewAcceptsSupportEditing,
    SupportPageForSurfaceVisible, // the 2D window of the first part's current surface shows; -1 none fits
    LabelToolCanStart,
    TetraShellCanStart,
    ActiveHasFixtureData,
    SlicePreviewVendorMode,  // the slice preview shows its machine-vendor variant
    MenuTracking,            // a menu of the managed GUI is open
    MenuCommandUnderCursor,  // the managed GUI's command under the cursor; 0 none
    ToolingHandOver,         // the tooling information is flagged for hand-over
    FirstPartSupportSurfaces, // surface counter of the first part's support data; -1 without
    AlignmentData,           // the active view's data set holds alignment steps
    DataSetsListed,          // data sets (platforms) the database lists besides the main one
    SliceManagerHoldsSlices, // the active view's data set's slice manager holds slices
    SelectedPartDiffers,     // the first selected part's mesh differs from its file: 1, 0; -1 no part
    SelectedPartSliceData,   // the selected part's mesh holds data that slicing it would drop
    SelectedItems,           // selectable items (parts or not) selected in the active view's data set
    AlignmentState,          // the state code of that alignment (9 finished)
    CoordinateSystemAligns,  // the user-coordinate-system window is visible with its alignment flag set
    SelectedPartMeshErrors,  // the mesh errors the selected part's analysis record counts
};

// The frame-owned dialogs and windows whose classes belong to other subsystems.
enum class Window : int {
    LogWindow,
    RenderTest,
    BottomPlane,
    Cut,
    Perforator,
    TetraShell,
    ExclusiveTool3, // the two further exclusive tool dialogs
    ExclusiveTool4,
    LabelTags,
    PaintPart,
    LabelDialog,
    FoamCreator,
    TriangleAngle,
    UserCoordinateSystem,
    SlicePreview,
    VendorPreview,
    NoSupportZones,
    IgesPoint,
    ConeSupport,
    SupportRotate,
    SupportRescale,
    SupportTranslate,
    TwoDToolingEditor,
    Quotation,
    QuotationSnapshots,
    QuotationPricing,
    Alignment,
    ToolingPage,
    RefineSmooth,
    OriginalPosition,   // the document's tool windows the frame does not keep
    Structures,
    AdvancedMeshTools,  // any modeless window of the advanced mesh tools
    LabelTool,
    InteractiveTranslate,
    InteractiveRotate,
    OrientationTool,
    LabelPlanning,
    TrappedVolumes,
};

// Work of other subsystems that a handler starts; the arguments are named at each value.
enum class Action : int {
    ToggleShowAllSupports,
    RefreshSupportView,
    RefreshViews,
    Redraw,
    ActivateToolPageMouseMode,
    MouseMode,              // a: mode number
    StartLabelTool,
    SplitByColour,
    MachineConfigUpdate,    // modal
    LoadUcsFile,            // asks for the file (title 35716)
    EndAlignment,           // a: 1 apply, 0 cancel
    ShellRepair,            // kind 11 on the fix list
    SlicePreview,           // a: 0 normal, 1 vendor, 2 third variant
    ApplyFixtureData,
    VendorPreview,
    HatchProfile,
    SendSelectedParts,      // the job-tool bridge
    SendPlatform,
    ShowIgesPoint,
    ImportSupports,
    SupportDeselectAll,
    SupportSelect,
    SupportEditingToggle,
    ExportProfile,
    ImportProfile,
    OpenQuotationProject,
    ToolingProcessList,
    ToolingPageCommand,     // a: the command sent to the tooling tool page
    QuotationTechnology,
    InjectionMaterials,
    QuotationMachines,      // the machine manager on the quotation's calculation data, modal
    QuotationList,
    QuotationClearChanged,
    QuotationUnlink,        // the quotation's workbook link dropped, the quotation modified
    QuotationUpdate,
    QuotationAnalysisRefresh, // a: 1 from the document first
    QuotationAllAnalyses,
    MergeSelectedParts,     // command 32924
    VendorPreviewFinished,  // the document takes the preview's result
    VendorPreviewSettings,  // the document takes the preview's current settings
    ExportPartingPlanes,
    EndMeasurementMouseMode, // a running measurement mouse mode ends
    UnitsChanged,           // the subsystems' own windows take the new user unit
    SupportPageState,       // a: page kind; the support editor hands the page's flag on
    SupportTakeFirstPart,   // the first part's support becomes the editor's current one
    SupportClearCurrent,    // the editor's current support is cleared and the editor reset
    AfterUndoRedo,          // a: 1 redo, b: the application mode
    UndoAlignmentStep,      // the last alignment step of the active view's data set
    AdvancedTranslate,      // the advanced translate dialog, modal
    CloseToolPageEditors,   // the tool pages that edit in the view end their editing
    SaveSelectedPart,       // command 32865 on the first selected part
    StartSlicingTool,       // the slice module, and the view's slicing tool on the selected part
    MakeAlignmentWindow,    // a: 1 when the document has no quotation data; the window is made
    AlignmentWindowAlignsSystem, // the alignment window's coordinate-system flag is set
    PrepareAlignmentData,   // made when missing; fixed system from the coordinate-system window
    RemoveAlignmentData,    // the alignment data leaves the active view's data set
    RelinkQuotation,        // to no part, then to the first selected part (of all when none is)
    ResetViewInteraction,   // the active view leaves its temporary mouse modes and redraws
    RefreshViewOverlays,
    PrepareFixtureData,     // made when missing; the fixture values take the fixture preference
    RemoveAllFixtures,      // with the wait cursor, under status text 34712, and their items
    RefreshSelectedParts,   // the document refreshes its selected parts
    UpdateAllViews,
    ZoomToFit,              // the active view fits its data set
    ClearUndoWithoutRecovery, // the undo history cleared and its recovery switched off
    NewQuotation,           // a: 1 linked to the selected part (its name with ".mte" the file name)
    ShowMouldedPartWhenNoneShown, // the tooling's display flag of the moulded part, unless one is set
    RefreshSnapshotList,
    ClearDatabase,          // every part of the application's database goes
    MakeAnalysisWindow,     // a: 1 shown; made when missing
    ViewPartingLine,        // a: 1 on; the active view's parting-line flag
    RefreshAnalysisPage,    // the analysis window's current page
    RefreshPricingPage,     // the pricing window's current page
    LoadQuotationSettings,  // the settings file into the quotation data; a reading error shows its text
    SaveQuotationSettings,  // nothing when the preferences name no settings file
    ShadeAndWire,           // the shading command 32782 on the active view
    ProgressBegin,          // a: the text; the progress dialog shows
    ProgressEnd,
    SupportSelectTool,      // a: the support selection mode's tool kind in the 3D view
};

struct SnapshotEdit {
    bool accepted = false;
    int32_t pictureOption = 0;
};

// The quotation's currency list and the selected one, as the currency-rate dialog edits it.
struct CurrencyEdit {
    std::vector<MCurrency>& currencies;
    int32_t& selected;
};

// A dialog the user may cancel, and whether the work it asked for succeeded.
struct DialogRun {
    bool accepted = false;
    bool succeeded = false;
};

// The requirements a contract check sets (the no-assembly validators among them).
enum class Contract : int { NoAssembly, StandardMode };

class IFrameServices {
public:
    virtual ~IFrameServices() = default;

    virtual int64_t GetFact(Fact fact) const;
    // The vendor name of the active data set's machine; empty without one.
    virtual std::wstring GetActiveMachineVendor() const;

    // By default these reach the window its module registered (RegisterFrameWindow; the
    // frame registers the no-support zones dialog itself); without one nothing is visible
    // or made.
    virtual bool IsWindowVisible(Window window) const;
    virtual bool WindowExists(Window window) const;
    // Creates the window on first use; false hides it.
    virtual void ShowWindow(Window window, bool show);
    virtual void DestroyWindow(Window window);
    // Closes it as its own Close would (it may stay made, hidden).
    virtual void CloseWindow(Window window);
    // A command sent to the window, as its buttons send them.
    virtual void SendWindowCommand(Window window, UINT command);

    // Without a subsystem behind it nothing runs, except the part's save, which is the
    // document's command.
    virtual void Run(Action action, int64_t a = 0, int64_t b = 0, int64_t c = 0);
    // The contract check on the selected parts; true when the operation may go on.
    virtual bool CheckContract(Contract contract);
    // A message box of the language library's text; the prompter's answer.
    virtual int MessageBox(UINT textId, UINT type);
    // A message box of the language library's text with the value put in (a double).
    virtual int MessageBoxWithValue(UINT textId, double value, UINT type);
    // The mesh errors the part's analysis record counts.
    virtual int64_t GetMeshErrors(const CorvanCore::Part& part) const;
    // The same with the caption of a resource text.
    virtual int CaptionedMessageBox(UINT textId, UINT captionId, UINT type);
    // The first selected part's file state (Fact::SelectedPartDiffers).
    virtual void SetSelectedPartDiffers(bool /*differs*/);
    // The file the first selected part was last saved to or read from; empty without one.
    virtual std::wstring GetSelectedPartFile() const;
    // The transformation of the active data set's first user coordinate system, row-major;
    // false when its manager holds none.
    virtual bool GetFirstCoordinateSystem(double (&transform)[16]) const;
    // The online repair service's address (a setting).
    virtual std::wstring GetRepairServiceAddress() const;
    // The title of the analysis window's current page; empty without the window.
    virtual std::wstring GetAnalysisPageTitle() const;
    // The snapshot dialog on the record (name, group, description, picture file, temporary);
    // whether it was accepted and the picture option chosen.
    virtual SnapshotEdit EditSnapshot(MPricoraSnapshot& snapshot);
    // A picture of the active view into the file, on white; false when none was written.
    virtual bool SaveViewPicture(const std::wstring& path, int32_t option);
    // The currency-rate dialog on a copy; true on OK.
    virtual bool EditCurrencies(CurrencyEdit edit);
    // The quotation's spreadsheet template step; true when it reports success.
    virtual bool RunExcelTemplate();
    // The snapshots window's label.
    virtual void SetSnapshotsLabel(const std::wstring& label);
    // The fixture module's files: its data read from an open tagged file; each finished
    // fixture as an STL file into the folder (false when one was not written, after 563
    // for a full disk); the fixtures in the compressed mesh format through its dialog.
    virtual bool ReadFixtureFile(MFileTagged& file);
    virtual bool ExportFixtureStls(const std::wstring& folder);
    virtual DialogRun ExportFixturesCompressed();
    // The program's working folder.
    virtual std::wstring GetWorkingFolder() const;
    // The name of the part the alignment moves; empty when it names none.
    virtual std::wstring GetAlignedPartName() const;
    // The message to the window, when it is made.
    virtual void SendWindowMessage(Window window, UINT message, WPARAM wParam);
    // Opens an address in the default browser; false when it cannot.
    virtual bool OpenAddress(const std::wstring& address);
};

// How the module that owns a window reaches it: the window as it is (null when not made),
// made and shown when `show` is set; its own rules may refuse (null). An empty function
// unregisters.
using FrameWindowAccess = std::function<CWnd*(bool show)>;
void RegisterFrameWindow(Window window, FrameWindowAccess access);
// How the owner hides a window that lives inside another (a docked page leaves its tool
// box through the tool-sheet manager, which then knows it is gone); without one the window
// itself is hidden. An empty function unregisters.
using FrameWindowHide = std::function<void()>;
void RegisterFrameWindowHide(Window window, FrameWindowHide hide);

// The frame's menu loop as its messages tell it: whether a menu of the frame is open, and
// the command under the cursor in it (0 on a pop-up's item, a separator or none).
struct FrameMenuLoop {
    bool tracking = false;
    UINT commandUnderCursor = 0;
};
const FrameMenuLoop& GetFrameMenuLoop();

// The names of the values, as the log and the reasons of greyed commands give them.
const wchar_t* NameOf(Fact fact);
const wchar_t* NameOf(Window window);
const wchar_t* NameOf(Action action);

// What the owners of the work register at start-up, for the defaults to answer with. An
// empty function unregisters; registering again replaces the first (and says so in the log).
// Main thread only.
using FrameActionRun = std::function<void(int64_t a, int64_t b, int64_t c)>;
void RegisterFrameAction(Action action, FrameActionRun run);
using FrameFactAnswer = std::function<int64_t()>;
void RegisterFrameFact(Fact fact, FrameFactAnswer answer);
// Whether the defaults have an owner for the action or the window (a test's double answers
// every one itself).
bool IsFrameServicesDoubleInstalled();
bool IsFrameActionFilled(Action action);
bool IsFrameWindowFilled(Window window);

// One of the other calls, filled by its owner; assigning an empty function unregisters.
template <class Signature>
class ServiceSlot {
public:
    explicit ServiceSlot(const wchar_t* name) : m_name(name) {}
    ServiceSlot(const ServiceSlot&) = delete;
    ServiceSlot& operator=(std::function<Signature> call)
    {
        if (m_call && call)
            NoteSlotReplaced(m_name);
        m_call = std::move(call);
        return *this;
    }
    explicit operator bool() const { return bool(m_call); }
    template <class... Args>
    decltype(auto) operator()(Args&&... args) const
    {
        return m_call(std::forward<Args>(args)...);
    }
    const wchar_t* Name() const { return m_name; }

private:
    static void NoteSlotReplaced(const wchar_t* name);
    const wchar_t* m_name;
    std::function<Signature> m_call;
};

// The other calls of IFrameServices, each named after the call it answers.
struct ServiceSlots {
    ServiceSlot<std::wstring()> activeMachineVendor{L"activeMachineVendor"};
    ServiceSlot<bool(Contract)> checkContract{L"checkContract"};
    ServiceSlot<int64_t(const CorvanCore::Part&)> meshErrors{L"meshErrors"};
    ServiceSlot<std::wstring()> repairServiceAddress{L"repairServiceAddress"};
    ServiceSlot<SnapshotEdit(MPricoraSnapshot& snapshot)> editSnapshot{L"editSnapshot"};
    ServiceSlot<bool(const std::wstring& path, int32_t option)> saveViewPicture{L"saveViewPicture"};
    ServiceSlot<bool(CurrencyEdit)> editCurrencies{L"editCurrencies"};
    ServiceSlot<bool()> runExcelTemplate{L"runExcelTemplate"};
    ServiceSlot<void(const std::wstring& label)> setSnapshotsLabel{L"setSnapshotsLabel"};
    ServiceSlot<std::wstring()> analysisPageTitle{L"analysisPageTitle"};
    // The analysis window's settings and results into the quotation before it is written.
    ServiceSlot<void()> storeAnalyses{L"storeAnalyses"};
    ServiceSlot<bool(MFileTagged&)> readFixtureFile{L"readFixtureFile"};
    ServiceSlot<bool(const std::wstring& folder)> exportFixtureStls{L"exportFixtureStls"};
    ServiceSlot<DialogRun()> exportFixturesCompressed{L"exportFixturesCompressed"};
    ServiceSlot<std::wstring()> workingFolder{L"workingFolder"};
    ServiceSlot<std::wstring()> alignedPartName{L"alignedPartName"};
    ServiceSlot<bool(double (&transform)[16])> firstCoordinateSystem{L"firstCoordinateSystem"};
};
ServiceSlots& GetServiceSlots();

// Not owned; null restores the defaults. Getting never answers null.
void InstallFrameServices(IFrameServices* services);
IFrameServices& Services();

// Whether the slice preview must stay closed because the slice manager holds slices; then
// the user has been told why. The frame's commands and the preview's own opening both ask.
bool RefuseSlicePreviewOverSlices();

} // namespace FrameHandling
