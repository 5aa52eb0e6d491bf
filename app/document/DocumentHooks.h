#pragma once
// What the document needs of the layers above it (the application, its frame, views and
// mouse manager, the status bar, the memory-state questions and the unit utilities). The
// document never includes their headers: the application installs an implementation of
// each interface here at start-up and removes it (null) before it goes. Without one, the
// document gets the quiet defaults named with each operation.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/StatusMessages.h"
#include "model/operations/parts/OperationRescale.h"
#include "model/operations/undo/PluginUndoProviders.h"

namespace CorvanCore {
class DataSet;
class Part;
}
struct HWND__;
class MStlBaseOperatorFixerProfile;

// The question whether a newly read part is in the wrong unit: 0 keep it, 1 convert it to
// the current unit, 2 remove it.
class StlUnitsSizeChecker {
public:
    virtual ~StlUnitsSizeChecker() = default;
    virtual int Check(CorvanCore::Part* part) = 0;
};

namespace DocumentHooks {

// The application around the document: its start-up state, frame, active view and mouse
// manager.
// A dialog that stays open while the object lives.
class IOpenDialog {
public:
    virtual ~IOpenDialog() = default;
};

class IApplicationHost {
public:
    virtual ~IApplicationHost() = default;

    // True while the application is still starting up (default false).
    virtual bool IsStartingUp() const = 0;
    // Destroys the start-up splash window when it still exists (default: nothing).
    virtual void DestroySplashWindow() = 0;
    // The application's current project name; the document clears it for a new project.
    virtual void SetCurrentProjectName(const std::wstring& name) = 0;
    // True when a main frame exists (default false).
    virtual bool HasMainFrame() const = 0;
    // Closes the frame's modeless tool windows (default: nothing).
    virtual void CloseModelessToolWindows() = 0;
    // True when a 3D view is active (default false).
    virtual bool HasActiveView() const = 0;
    // Sets the active view's redraw-enabled state and answers the previous one; a view
    // that is enabled again redraws at once when a redraw was asked for meanwhile
    // (default: no view; answers true).
    virtual bool SetActiveViewRedrawEnabled(bool enabled) = 0;
    // The number of the mouse mode on top of the mouse manager's stack, 65 when the stack
    // is empty (default 65).
    virtual int32_t GetTopMouseMode() const = 0;
    // Pops every mode off the mouse manager's stack and shows the arrow cursor.
    virtual void PopAllMouseModes() = 0;
    // Lets the main frame refresh its unit-dependent controls after a unit change.
    virtual void RefreshUnitControls() = 0;
    // The interactive wrong-unit question of an opened part file (default: none, the part
    // is kept as read).
    virtual std::unique_ptr<StlUnitsSizeChecker> CreateUnitsChecker() = 0;
    // Opens the elapsed-time dialog with the text while the main thread waits for an outside
    // program; it closes, and the main window comes back, when the answer is destroyed
    // (default: none, the wait goes on without a dialog).
    virtual std::unique_ptr<IOpenDialog> OpenElapsedTimeDialog(const std::wstring& text);
    // The application's active module (1 slice preview, 3 alignment, ...; default 0).
    virtual int32_t GetActiveModuleNumber() const { return 0; }
    // The kind of the application's current interaction controller; -1 while there is
    // none (the default).
    virtual int32_t GetInteractionControllerKind() const { return -1; }
};

// The application host without an application: every answer is the default named above.
class DefaultApplicationHost : public IApplicationHost {
public:
    bool IsStartingUp() const override { return false; }
    void DestroySplashWindow() override {}
    void SetCurrentProjectName(const std::wstring&) override {}
    bool HasMainFrame() const override { return false; }
    void CloseModelessToolWindows() override {}
    bool HasActiveView() const override { return false; }
    bool SetActiveViewRedrawEnabled(bool) override { return true; }
    int32_t GetTopMouseMode() const override { return 65; }
    void PopAllMouseModes() override {}
    void RefreshUnitControls() override {}
    std::unique_ptr<StlUnitsSizeChecker> CreateUnitsChecker() override { return nullptr; }
};

// The status bar text of long document actions.
class IStatusMessages {
public:
    virtual ~IStatusMessages() = default;
    // Shows the text for the duration of an action.
    virtual void BeginStatusMessage(const std::wstring& text) = 0;
    // Replaces the shown text.
    virtual void SetStatusMessage(const std::wstring& text) = 0;
    // Restores the idle text (resource 57345).
    virtual void PostIdleStatusMessage() = 0;
    // Shows the text once the message loop next runs: after the idle text the ending
    // command sends, so that what a command has to tell stays in the status bar.
    virtual void PostStatusMessage(const std::wstring& text) { SetStatusMessage(text); }
};

// Making sure the parts a command works on have their meshes in the storage state it needs
// (0 standard, 1 compact, 2 on disk), asking first when the user wants to be asked. Each
// answers true when the parts are (now) in the state, false when the user declined or the
// switch failed. Default: the model's switch without a question.
class IPartMemoryStates {
public:
    virtual ~IPartMemoryStates() = default;
    virtual bool EnsureActivePartsInMemory(bool selectedOnly, int32_t state, bool ask) = 0;
    virtual bool EnsurePartsInMemory(const std::vector<CorvanCore::Part*>& parts, bool ask) = 0;
    virtual bool EnsurePartMemoryState(CorvanCore::Part* part, int32_t state, bool ask) = 0;
};

// The application's small utilities the document calls.
class IApplicationUtilities {
public:
    virtual ~IApplicationUtilities() = default;
    // Makes the user unit follow the active data set (its machine's unit when the unit is
    // linked to the machine, else the unit preference) (default: nothing).
    virtual void UpdateUserUnitFromActiveDataSet() = 0;
    // Deletes the measurements of the active data set: 1 none existed, 0 the user declined,
    // 2 deleted (default 1).
    virtual int DeleteAllMeasurements(bool suppressQuestion) = 0;
    // Deletes the active data set's measurement items that the filter names (bits as the
    // measurements' removal by filter takes them), asking first unless `silent`: 1 none of
    // them existed, 0 the user declined, 2 deleted (default 1).
    virtual int DeleteMeasurementsOfActiveDataSet(int32_t, bool) { return 1; }
};

// The frame's side of the document's own commands: the application mode they consult, the
// tool windows and dialogs they open and the views they refresh. Default: no mode, no tool
// sheet, nothing visible, no window opens.
enum class ToolWindow : int32_t {
    Mirror,
    Offset,
    Smoothing,
    TriangleReduction,
    OriginalPosition,
    Structures, // the structures window
    TetraShell, // the tetrahedral-shell dialog
    AdvancedMeshTools, // any modeless window of the advanced mesh tools
};

// What a tool window is shown with; each window reads only its own fields.
struct ToolWindowSettings {
    double reductionTolerance = 0.0; // in the current unit
    double reductionAngle = 0.0;
    bool offsetMarkedTriangles = false;
    bool mirrorOptionLocked = false; // cleared and locked (quotation mode)
};

class ICommandHost {
public:
    virtual ~ICommandHost() = default;
    // 0 none, 1 support editing, 2 tooling, 3 alignment (default 0).
    virtual int32_t GetApplicationMode() const = 0;
    // The tool-sheet manager's window (default null).
    virtual HWND__* GetToolSheetWindow() const = 0;
    virtual bool IsToolWindowVisible(ToolWindow window) const = 0;
    // Whether ShowToolWindow can show the window: false while nothing in the program makes
    // it (default true).
    virtual bool CanShowToolWindow(ToolWindow /*window*/) const { return true; }
    // Creates the frame's modeless window on first use and shows it with the settings.
    virtual void ShowToolWindow(ToolWindow window, const ToolWindowSettings& settings) = 0;
    // Undoes the last alignment step of the active view's data set; false when it has no
    // alignment data (default false).
    virtual bool UndoAlignmentStep() = 0;
    // Refreshes the mode's pages after an undo or redo (support state and pages, the
    // tooling page's controls) (default: nothing).
    virtual void AfterUndoRedo(bool redo, int32_t mode) = 0;
    // Shows the advanced translate dialog modally (default: nothing).
    virtual void RunAdvancedTranslate() = 0;
    virtual void RedrawAllViews() = 0;
    virtual void RefreshAllViewOverlays() = 0;
    // The active view back to the standard view (unless it shows 2D) and fitted to its data
    // set, as after a new part (default: nothing).
    virtual void ResetAndFitActiveView() {}
    // Greys the frame's control bars, the view's child window and the menu bar (false) or
    // gives them back (true), while a dialog lets the user pick parts in the view
    // (default: nothing).
    virtual void EnableFrameInput(bool enable);
    // The selection's context menu at the window's client point, its commands going to the
    // main window (default: nothing).
    virtual void ShowSelectionContextMenu(HWND__* /*window*/, int32_t /*x*/, int32_t /*y*/) {}
    // The view's own menu at the view window's client point (default: nothing).
    virtual void ShowViewContextMenu(HWND__* /*window*/, int32_t /*x*/, int32_t /*y*/) {}
};

// The modal dialogs of the document's tool commands and the tool operations behind them,
// which the tool subsystems supply. Each dialog answers false for Cancel. Default: every
// dialog is cancelled, no tool operation runs.
struct PartFilterValues {
    bool allParts = false;
    int32_t criterion = 0; // 0 surface area, 1 volume, 2 triangle count
    double areaLimit = 0.0; // user unit squared
    double volumeLimit = 0.0; // user unit cubed
    int32_t triangleLimit = 0;
    std::wstring logText;
};
// The hollow dialog's values; lengths in the current unit.
struct HollowValues {
    double wallThickness = 0.0;
    double detailSize = 0.0;
    int32_t direction = 0; // 0 the first choice, 1 the second
    bool reduceCore = false;
    double tolerance = 0.0;
    double angle = 0.0; // degrees
    int32_t iterations = 1;
    bool keepCoreOnly = false;
    int32_t algorithm = 1;
    bool smoothCore = false;
    double smoothing = 0.5; // 0..1
    std::wstring logText;
};
class IToolDialogs {
public:
    virtual ~IToolDialogs() = default;
    virtual bool RunHollowDialog(HollowValues& values) = 0;
    // The hollowing of the parts with the wall in internal units, one undoable operation.
    virtual bool RunHollow(const std::vector<CorvanCore::Part*>& parts, const HollowValues& values,
                           int32_t wallThickness) = 0;
    virtual bool RunZCompensationDialog(ZCompensation::ZCompensationParameters& values) = 0;
    // The Z compensation itself on the parts, as one undoable operation; its result.
    virtual bool RunZCompensation(const std::vector<CorvanCore::Part*>& parts,
                                  const ZCompensation::ZCompensationParameters& values) = 0;
    // Length in the current unit and angle in degrees, shown with the given values.
    virtual bool RunMarkedTrianglesStitcher(double& maxEdgeLength, double& angle) = 0;
    virtual bool RunPartFilterDialog(PartFilterValues& values) = 0;
    // The choices for triangles repeated with the same and with the opposite orientation, in
    // the dialog's order; false on Cancel.
    virtual bool RunRemoveIdenticalTrianglesDialog(int32_t& /*same*/, int32_t& /*opposite*/) { return false; }
    // The rescale dialog over the parts; on OK its block for the rescale operation.
    virtual bool RunRescaleDialog(const std::vector<CorvanCore::Part*>& /*parts*/,
                                  OperationRescaleParameters& /*values*/)
    {
        return false;
    }
    // The create-part dialog, which runs the create step itself; true when it did.
    virtual bool RunCreatePartDialog() { return false; }
};

// The repair utilities of the fix subsystem and its state: the running fix wizard and the
// application's current fix profile. Default: no wizard, no current profile, every
// utility changes nothing (results 0 and false).
class IFixUtilities {
public:
    virtual ~IFixUtilities() = default;
    virtual bool IsFixWizardRunning() const = 0;
    // The one part the running wizard works on; null when it works on none.
    virtual CorvanCore::Part* GetFixWizardPart() const = 0;
    virtual MStlBaseOperatorFixerProfile* GetCurrentFixProfile() = 0;
    // The profile's repair of the parts, logged under the kind; 2 when meshes changed.
    virtual int FixParts(const MStlBaseOperatorFixerProfile& profile, const std::vector<CorvanCore::Part*>& parts,
                         int32_t logKind) = 0;
    virtual int UnifyShells(const std::vector<CorvanCore::Part*>& parts, int32_t logKind) = 0;
    // True when the parts changed.
    virtual bool DeleteMarkedTriangles(const std::vector<CorvanCore::Part*>& parts) = 0;
    virtual bool SeparateMarkedTriangles(const std::vector<CorvanCore::Part*>& parts, bool copy) = 0;
    virtual bool MergeParts(const std::vector<CorvanCore::Part*>& parts) = 0;
    virtual bool DivideInShells(const std::vector<CorvanCore::Part*>& parts) = 0;
    // The direct commands of the fix subsystem; true when they ran (default: none runs).
    virtual bool InvertNormals(const std::vector<CorvanCore::Part*>&) { return false; }
    virtual bool InvertMarkedTriangles(const std::vector<CorvanCore::Part*>&) { return false; }
    virtual bool UnmarkParts(const std::vector<CorvanCore::Part*>&) { return false; }
    virtual bool DeleteShells(CorvanCore::Part*, const std::vector<uint32_t>&) { return false; }
    virtual bool MarkIntersectingTriangles(CorvanCore::Part*) { return false; }
    // Checks the parts against the repair contract (false when refused).
    virtual bool ValidateParts(const std::vector<CorvanCore::Part*>&) { return true; }
};

// Installing: the previous one is replaced; null restores the default. Getting never
// answers null.
void InstallApplicationHost(IApplicationHost* host);
IApplicationHost& GetApplicationHost();
void InstallStatusMessages(IStatusMessages* status);
IStatusMessages& GetStatusMessages();
void InstallPartMemoryStates(IPartMemoryStates* states);
IPartMemoryStates& GetPartMemoryStates();
void InstallApplicationUtilities(IApplicationUtilities* utilities);
IApplicationUtilities& GetApplicationUtilities();
void InstallCommandHost(ICommandHost* host);
ICommandHost& GetCommandHost();
void InstallToolDialogs(IToolDialogs* dialogs);
IToolDialogs& GetToolDialogs();
void InstallFixUtilities(IFixUtilities* utilities);
IFixUtilities& GetFixUtilities();

// Document commands whose work lies in the tool pages: the pages fill each slot at start-up
// with the handler and the enable rule. Without both the command stays disabled.
struct ToolPageCommand {
    std::function<void()> run;
    std::function<bool()> enabled;
    // A switch's check mark; unset for commands that show none.
    std::function<bool()> checked;
};
// The slot of a command id; the same slot for every call.
ToolPageCommand& GetToolPageCommand(uint32_t id);

// The parts of the rows selected in the part list page, in row order. False (and nothing
// appended) while that page is not made, or its tool box or the page itself is not shown.
// The page fills the slot when it is made and empties it when it goes.
using PartListRowsQuery = std::function<bool(std::vector<CorvanCore::Part*>& parts)>;
PartListRowsQuery& GetPartListSelectedRows();

// Deletes the selected measurements of a data set after asking (part name tags stay); true
// when they went. The measurement windows fill it at start-up; empty, nothing is deleted.
using SelectedMeasurementsDeleter = std::function<bool(CorvanCore::DataSet& set)>;
SelectedMeasurementsDeleter& GetSelectedMeasurementsDeleter();

// Asked before an undo (false) or a redo (true) runs in the modules that refresh their
// windows after one (AfterUndoRedo): false holds the step back (a window's unapplied edits
// were kept or applied). Empty: every step runs. The support windows fill it at start-up.
using UndoStepGuard = std::function<bool(bool redo)>;
UndoStepGuard& GetUndoStepGuard();

// True while a mouse drag is under way with its button still held: the drag's undo step is
// still being recorded and the item it holds may be one an undo would take away, so undo
// and redo wait for the release, in every module; so does whatever replaces the scene or
// adds to it (New, Load, a recent project or part, Paste), and a drop of files is refused.
// The selection mode's measurement editing fills it at start-up; empty: no drag ever holds
// them.
using DragInProgressQuery = std::function<bool()>;
DragInProgressQuery& GetDragInProgress();
bool IsDragInProgress();

// The product definition's names: its "Product" entry and its language's name ("English",
// "German", ...). The shell installs the source; without it both are empty.
struct ProductNames {
    std::wstring product;
    std::wstring language;
};
void InstallProductNames(std::function<ProductNames()> source);
ProductNames GetProductNames();

// Shows a status text for a scope and restores the idle text when the scope ends, also on
// an exception. A scope made without a text shows nothing until it begins. The idle text
// is posted, so it shows once the work is back in the message loop.
class ScopedStatusMessage {
public:
    ScopedStatusMessage() = default;
    explicit ScopedStatusMessage(const std::wstring& text) { Begin(text); }
    // The text of the resource id.
    explicit ScopedStatusMessage(uint32_t textId) { Begin(textId); }
    ~ScopedStatusMessage() { End(); }
    ScopedStatusMessage(const ScopedStatusMessage&) = delete;
    ScopedStatusMessage& operator=(const ScopedStatusMessage&) = delete;

    void Begin(const std::wstring& text);
    void Begin(uint32_t textId);
    // The idle text again, once, when the scope has begun.
    void End();
    bool IsActive() const { return m_scope.active; }

private:
    StatusMessageScope m_scope;
};

} // namespace DocumentHooks
