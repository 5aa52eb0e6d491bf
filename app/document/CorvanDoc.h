#pragma once
// The program's one document. The model lives in the application's database; the document
// is the gateway between the user's file and edit commands and that model: it opens files
// by type, resets the model for a new project, imports STL parts, binds its commands on
// the command dispatcher, posts coded notifications on its own notifier and turns the
// model's notifications into document notifications and view state.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mfcext/Extras.h"
#include "model/scene/core/Notifications.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/Collections.h"
#include "platform/win/shell/Shell.h"

namespace Measure {
class MeasurementsManager;
}
namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore
namespace Confirmers {
struct OversizedPartState;
}
class StlUnitsSizeChecker;
struct StlImportReport;
class MFile;
class MFileTagged;
struct PartSelection;
class MPricoraData;
class MToolingGlobal;
class MToolingDraft;
class MStlBaseOperatorFixerProfile;
class MLabelData;

// What other subsystems reach of the document without knowing its class.
class ICorvanDoc {
public:
    virtual ~ICorvanDoc() = default;
    // Reads the tooling exchange records of an opened tooling exchange file into the
    // quotation data; false without quotation data.
    virtual bool ReadToolingExchangeFile(MFile& container, const CString& fileName) = 0;
    virtual bool HasQuotationData() = 0;
    virtual MPricoraData* GetQuotationData() = 0;
    virtual CString GetPathName() = 0;
    virtual MToolingGlobal* GetToolingGlobal() = 0;
    // The draft page's state, made with the document.
    virtual MToolingDraft* GetToolingDraft() = 0;
    // "%.2f %s" with the active machine's currency; false without a price.
    virtual bool FormatQuotationPrice(CString& text, int index) = 0;
};

// The parts the project loader adds or skips.
struct ProjectLoadSelection {
    int32_t partCounter = -1;
    int32_t second = -1;
    bool flags[3] = {true, true, true};
    std::list<int32_t> skippedPartIndices;
    std::list<int32_t> chosenPartIndices;
};
void ResetProjectLoadSelection(ProjectLoadSelection& selection);

// Codes the document posts (the space is shared with other senders).
enum CorvanDocNotificationCode : int32_t {
    DocCodePartsLoaded = 1,
    DocCodeBeforeUndo = 4,
    DocCodeAfterUndo = 5,
    DocCodePartConvertedToUnit = 11,
    DocCodeFocusToView = 31,
    DocCodeNewProject = 33,
};

class CCorvanDoc : public MFCA::CmdTargetAdapter<CDocument>, public MNotifier, public MListener, public ICorvanDoc {
    DECLARE_DYNCREATE(CCorvanDoc)
public:
    // The document's coded notification: an item (usually a part) or null, and a code.
    class Notification : public CorvanCore::Notifications::Old::Notification {
    public:
        using CorvanCore::Notifications::Old::Notification::Notification;
    };

    // How a project load treats the model: replace it by the project, import chosen parts
    // of it, or read the whole project into the current scene.
    enum LoadOptions : int32_t { OpenProject = 0, ImportSelectedParts = 1, AddToScene = 2 };

    CCorvanDoc();
    ~CCorvanDoc() override;
    CCorvanDoc(const CCorvanDoc&) = delete;
    CCorvanDoc& operator=(const CCorvanDoc&) = delete;

    // The one document while it lives, else null.
    static CCorvanDoc* GetCurrent();

    // The framework's document operations.
    BOOL OnNewDocument() override;
    // A start's new document leaves the question whether to recover a killed session's work
    // to the program, which asks it once the main window shows (and does nothing else).
    // True when work was recovered.
    bool CheckForRecoveryAfterStart();
    BOOL OnOpenDocument(LPCWSTR path) override;
    BOOL SaveModified() override;
    // Ignores both arguments: the project save of the document.
    BOOL DoSave(LPCWSTR path, BOOL replace = TRUE) override;

    // Resets the model for a new project (the first step of OnNewDocument).
    BOOL ResetDocument();

    // Marks the document modified, reselects a single selected item, updates the views.
    void SetModifiedAndRefresh();
    // Re-derives the modified flag from the parts' sync state with their files.
    void UpdateModifiedFromParts(bool resetFirst);
    // The unit question of a newly read part; false: the caller removes the part.
    bool CheckImportedPartUnits(StlUnitsSizeChecker* checker, CorvanCore::Part* part);

    // Reads an STL file into a new part (see LoadStlFileAsPart) with status text, log
    // lines (what was read, or why nothing was), undo entry of kind 7 (when asked), unit
    // check, history event, recent list and the ".inf" side file. False when the file could
    // not become a part (the user is told why); a damaged file that still gave a part is
    // shown as a warning.
    bool IMPORT_STL_EX(const std::wstring& fileName, bool readUcsFile, bool addToDatabase, CorvanCore::Part*& part,
                       int storageKind, bool recordUndo, bool intoActiveDataSet, StlUnitsSizeChecker* unitsChecker,
                       int translateMode, Confirmers::OversizedPartState* oversizedState);

    // The one entry of project files into the model: reads the version record and hands the
    // file to the reader of its format. `memoryState` is the meshes' storage kind;
    // `autoConfirm` confirms the part selection at once (import only); `intoMainDataSet`
    // puts imported parts into the main data set; `legacyFlag` goes to the older format's
    // reader. True when the reader succeeded.
    bool LoadProject(const CString& path, int memoryState, LoadOptions options, bool autoConfirm,
                     bool intoMainDataSet, bool legacyFlag);
    bool LoadCurrentProject(const CString& path, int memoryState, LoadOptions options, bool autoConfirm,
                            bool intoMainDataSet);
    bool LoadLegacyProject(const CString& path, int memoryState, LoadOptions options, bool autoConfirm,
                           bool intoMainDataSet, bool legacyFlag);
    // Writes the project to its current path; a project without one asks for a path.
    bool SaveProject();
    // Asks for a path and a type, then writes the project there.
    bool SaveProjectAs();
    // The user's choice of what to take from a project (filled by the part selection).
    PartSelection& GetPartSelection() { return *m_partSelection; }

    // Key/value texts of the last import's ".inf" side file.
    const CMapStringToString& GetUserInformation() const { return m_userInformation; }
    // A user-defined label's value; the document becomes modified.
    void SetUserInformation(const CString& name, const CString& value)
    {
        m_userInformation.SetAt(name, value);
        SetModifiedFlag(TRUE);
    }
    ProjectLoadSelection& GetProjectLoadSelection() { return m_projectLoadSelection; }

    // The listener side: model notifications become document notifications and view state.
    void OnNotify(INotification* notification) override;
    void OnNotification(const INotification& notification);

    // Quotation mode is fixed before the document is made.
    static void SetQuotationMode(bool on);
    static bool IsQuotationMode();

    // ICorvanDoc
    bool ReadToolingExchangeFile(MFile& container, const CString& fileName) override;
    bool HasQuotationData() override;
    MPricoraData* GetQuotationData() override { return m_quotation.get(); }
    CString GetPathName() override { return CDocument::GetPathName(); }
    MToolingGlobal* GetToolingGlobal() override { return m_tooling.get(); }
    MToolingDraft* GetToolingDraft() override { return m_draft.get(); }
    bool FormatQuotationPrice(CString& text, int index) override;

    // A file to open once the application is up (a path handed over before the window
    // existed); OpenPendingFile opens it when the path is not empty and forgets it.
    void SetPendingFile(const std::wstring& path) { m_pendingFile = path; }
    const std::wstring& GetPendingFile() const { return m_pendingFile; }
    BOOL OpenPendingFile();

    // What the last IMPORT_STL_EX has to tell beyond its log, for the status bar of an import
    // the user asked for: the facets it left out ("'bar.stl': 56 facets ... left out."), or
    // empty. The caller takes it (the text is cleared).
    std::wstring TakeImportNote() { return std::exchange(m_lastImportNote, std::wstring()); }
    void SetImportNote(const std::wstring& note) { m_lastImportNote = note; }

    // The tooling exchange file opened last in quotation mode.
    const CString& GetToolingExchangePath() const { return m_toolingExchangePath; }

    // Command handlers (bound by RegisterDocumentCommandHandlers; see DocumentCommands.h).
    void OnCommandEmpty() {}
    void OnUpdateEmpty(CCmdUI*) {}
    void OnUpdateAlwaysEnabled(CCmdUI* ui) { ui->Enable(TRUE); }
    // A command whose work is not built yet: it does nothing and its status is disabled.
    template <unsigned Id>
    void OnCommandPending()
    {
    }
    template <unsigned Id>
    void OnUpdatePending(CCmdUI* ui)
    {
        OnUpdatePendingCommand(ui);
    }
    // Greys with "pending: <owner>" (GetPendingCommandOwner).
    void OnUpdatePendingCommand(CCmdUI* ui);
    // A command whose work the tool pages hand in (DocumentHooks::GetToolPageCommand).
    template <unsigned Id>
    void OnToolPageCommand()
    {
        RunToolPageCommand(Id);
    }
    template <unsigned Id>
    void OnUpdateToolPageCommand(CCmdUI* ui)
    {
        UpdateToolPageCommand(Id, ui);
    }
    void RunToolPageCommand(unsigned id);
    void UpdateToolPageCommand(unsigned id, CCmdUI* ui);
    // The document's own commands (DocumentEditCommands.cpp); every command with an
    // enabling rule answers its status through OnUpdateByRule (CommandStatus.h).
    void OnUpdateByRule(CCmdUI* ui);
    void OnProjectSave() { SaveProject(); }
    void OnProjectSaveAs() { SaveProjectAs(); }
    void OnUpdateProjectSave(CCmdUI* ui);
    void OnPartSave();
    void OnUpdatePartSave(CCmdUI* ui);
    void OnSavePartsToFolder();
    void OnUpdateSavePartsToFolder(CCmdUI* ui);
    void OnUpdateUndo(CCmdUI* ui);
    void OnUpdateRedo(CCmdUI* ui);
    void OnEditUndo();
    void OnEditRedo();
    void OnToolsMirror();
    void OnEditSelectAll();
    void OnEditShowAll();
    void OnEditSelectedInvert();
    void OnEditSelectedHide();
    void OnAdvancedTranslate();
    void OnRestoreOriginalPosition();
    void OnUnloadPart();
    void OnUnitsInchToMm();
    void OnUnitsMmToInch();
    void OnTriangleReduction();
    void OnOffset();
    void OnSmoothing();
    // The hearing-aid workflow: its operation refuses at once, nothing changes; the
    // manager's answer.
    bool OnVudezorIrisEnter();
    void OnVudezorIrisCommand() { OnVudezorIrisEnter(); }
    void OnClipboardCut();
    void OnClipboardCopy();
    void OnClipboardPaste();
    void OnGroupParts();
    void OnRemoveFromGroup();
    void OnUngroupParts();
    // Marks by normal angle (MarkTrianglesByAngle) the given part, which becomes the only
    // visible one of the active data set, or every part of it with none given; posts 20
    // with each part.
    void MarkPartsByAngle(CorvanCore::Part* part, double upAngle, double downAngle);
    // Shows every part of the active data set and clears the marks of the selected ones,
    // posting 20 with each.
    void ShowAllAndClearSelectedMarking();
    // Tool commands with a dialog (DocumentToolCommands.cpp).
    void OnHollow();
    // 32778: the rescale dialog over the selected parts, then one rescale step.
    void OnToolsRescale();
    // 32897: the create-part dialog, which runs its own create step.
    void OnEditCreate();
    void OnZCompensation();
    void OnMarkConnect();
    void OnRemoveDoubleTriangles();
    // 33560: the selected parts coloured by their surfaces' angles, one step.
    void OnAutoColor();
    // 38482: the noise shells of the first selected part removed, one step.
    void OnNoiseSelection();
    // 38676: the marked triangles of the selected parts painted dark grey, one step.
    void OnColorMarkedSurfaces();
    void OnSmallPartFilter();
    // The selected parts' files as a mail's attachments (the attachment choice first).
    void OnSendPartsByMail();
    // Repair actions and their commands (DocumentFixActions.cpp). The parts to repair are
    // the fix wizard's part while it runs, else the selected parts of the active data set.
    bool FixPartsWithProfile(const MStlBaseOperatorFixerProfile& profile, const std::vector<CorvanCore::Part*>& parts,
                             int32_t logKind);
    bool RunFixOnParts(const MStlBaseOperatorFixerProfile& profile, int32_t logKind);
    void DeleteMarkedTriangles();
    void SeparateMarkedTriangles(bool copy);
    void MergeParts();
    void MergeSelectedParts();
    void DivideInShells(const std::vector<CorvanCore::Part*>& parts);
    // The profile run on one part under the kind (0: the runner registers no step); true
    // when the part changed.
    bool RunFixProfileOnPart(int32_t kind, const MStlBaseOperatorFixerProfile& profile, CorvanCore::Part* part);
    void InvertNormalsOfParts();
    void InvertMarkedTriangles();
    void UnmarkParts();
    // The shells of the indices off the part's mesh; true when removed.
    bool DeleteShells(CorvanCore::Part* part, const std::vector<uint32_t>& shells);
    // The part's marked triangles moved into a new part.
    void SeparateMarkedTrianglesOfPart(CorvanCore::Part* part);
    // Clears every mark (the frame's unmark command), marks the crossing triangles of each
    // part and, when asked, colours the marked triangles of the selection.
    void MarkIntersections(const std::vector<CorvanCore::Part*>& parts, bool colour);
    void OnFixCopyMarked();
    void OnFixSeparateMarked();
    void OnFixStitching();
    void OnShellsUnify();
    void OnFixHolesProfile();
    void OnShellsToParts();
    void OnDeleteSelected();
    // Platform commands (PlatformCommands.cpp); the range moves the part list's selected
    // parts onto platform n.
    void OnCommandRange(UINT id);
    void OnUpdateCommandRange(CCmdUI* ui);
    void OnNewPlatform();
    void OnCopyPlatform();
    void OnPlatformFromPartList();
    void OnAddPartsToPlatform();
    // "Tools.AutoPlacement.BoundingBox": the active platform's selected parts (all without a
    // selection) set out on its machine without overlap, around the others, in one step.
    void OnAutoPlacement();
    void OnChoosePlatformMachine();
    void OnUnloadPlatform();
    void OnSavePlatform();
    void OnMachineSetup();
    void OnMachineProperties();
    void OnUpdateMachineSetup(CCmdUI* ui);
    void OnUpdateNewPlatform(CCmdUI* ui);
    void OnUpdatePlatformNotPartList(CCmdUI* ui);
    void OnUpdatePlatformFromPartList(CCmdUI* ui);
    void OnUpdateAddPartsToPlatform(CCmdUI* ui);
    void OnUpdateMachineProperties(CCmdUI* ui);
    // Enable rules of commands handled elsewhere, and the move to the default position
    // (FurtherCommands.cpp).
    void MovePartToDefaultPosition(CorvanCore::Part* part);
    // Command 38707: each selected unit (a group as one) with its lower box corner on the
    // machine's default part position, as one undoable move.
    void OnTranslateToDefaultPosition();
    void OnUpdateSelectedParts(CCmdUI* ui);
    void OnUpdateActiveParts(CCmdUI* ui);
    void OnUpdateMachineAndParts(CCmdUI* ui);
    void OnUpdateSupportedSelection(CCmdUI* ui);
    void OnUpdateBoundingBoxPlacement(CCmdUI* ui);
    void OnUpdateSupport2DEdit(CCmdUI* ui);
    void OnUpdateSupportTool(CCmdUI* ui);
    // Tooling files (ToolingFiles.cpp): saved and opened through dialogs; the quotation data
    // replaces any earlier one.
    MPricoraData* CreateQuotationData();
    // The quotation ends: its data goes.
    void ReleaseQuotationData();
    // After any finished piece of work: a quoted part that moved or changed is measured
    // again, the quotation counts as changed and its pages show it.
    void FollowQuotedPart();
    // Undo and its recovery as the preferences set them (the history is emptied).
    void ConfigureOperationManager();
    bool SaveToolingFile();
    bool SaveToolingFileIfModified();
    // An empty path asks for one.
    bool OpenToolingFile(const std::wstring& path);
    // The stored tooling step restored through the frame's steps (7 without one); during a
    // quotation a stored feature edit or draft restores the results.
    bool ReadToolingMode(MFileTagged& file);
    // A tooling file of the tooling work: its part, its parts' flags and its step. False
    // when a tag could not be written.
    bool WriteToolingWork(MFileTagged& file);
    // The tooling work's part from such a file, when it holds one, becomes the work's part.
    void ReadToolingWorkPart(MFileTagged& file);
    void OnSaveToolingFile();
    void OnOpenToolingFile();
    void OnUpdateToolingFile(CCmdUI* ui);
    // The parting planes of the tooling work as IGES polylines (PartingPlanes.cpp).
    void OnExportPartingPlanes();
    // Part files (PartContainer.cpp): any supported file chosen by the user; STL and
    // compressed-mesh files added to the scene (recent part files); the load command;
    // compressed-mesh and wireframe export (CvxExport.cpp).
    bool OpenFile(const CString& path, int storageKind);
    bool LoadPartFile(const CString& path);
    // Files dropped on the main window: the first file that is no part file (a project)
    // opens as the open command would, then the part files join the scene. Further projects
    // are left alone, each would replace the one before; a refused opening adds nothing.
    void OpenDroppedFiles(const std::vector<std::wstring>& files);
    // Files dropped on the main window: the clipboard's import, then the drop is released
    // and the active view takes the focus.
    void DropFiles(HDROP drop);
    void OnFileProjectLoad();
    // File.Project.New: the application's new project, unless a drag still holds an item.
    void OnFileProjectNew();
    // File.Part.Import: the import operation with its open dialog.
    void RunImportOperation();
    void OnExportCvx();
    void OnExportWireframeAsIges();
    // 38259: each selected part as UDM text.
    void OnUdmExport();

    // The measurements of the model, named and added to data sets here; made on first use
    // for the application's database.
    Measure::MeasurementsManager& GetMeasurementsManager();
    // The label the label tool fills and the view draws over itself; made on first request,
    // living as long as the document.
    MLabelData& GetLabelData();
    bool HasLabelData() const { return m_label != nullptr; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Posts the code when the parts changed, redraws and marks the document modified.
    void AfterRepair(int32_t code, bool changed);
    // The common end of the platform-creating commands.
    void FinishNewPlatform(CorvanCore::DataSet* set);
    // Pops the saved redraw state of the active view.
    void RestoreRedrawState();
    void ReadUserInformation(const std::wstring& fileName);
    BOOL OpenPartFile(const std::wstring& path);

    CMapStringToString m_userInformation;
    CString m_toolingExchangePath;
    std::wstring m_lastImportNote;
    std::wstring m_pendingFile;
    ProjectLoadSelection m_projectLoadSelection;
    std::unique_ptr<MPricoraData> m_quotation;
    std::unique_ptr<MToolingGlobal> m_tooling;
    std::unique_ptr<MToolingDraft> m_draft;
    std::unique_ptr<PartSelection> m_partSelection;
    std::unique_ptr<Measure::MeasurementsManager> m_measurements;
    std::unique_ptr<MLabelData> m_label;
    // Registered with the database's notification proxy and the operation manager.
    bool m_attached = false;
    bool m_recoveryCheckDue = false;
};

// The project-file readers and writer, installed by the module that builds them; an absent
// one fails. `partFile`: the file holds parts to import into the project.
struct DocumentProjectFiles {
    std::function<bool(CCorvanDoc& document, const std::wstring& path, bool partFile)> loadProject;
    std::function<bool(CCorvanDoc& document)> saveProject;
};
void SetDocumentProjectFiles(const DocumentProjectFiles& files);
const DocumentProjectFiles& GetDocumentProjectFiles();
// The extension is the part-file extension (resource 40606) or ".corvanPart", any case.
bool IsPartFile(const std::wstring& path);

// The fix wizard's part while the wizard runs (none when it works on none), else the
// selected parts of the active data set.
std::vector<CorvanCore::Part*> CollectPartsToRepair();

// Posts a coded notification on the current document's notifier; false without one.
bool PostCurrentDocumentNotification(int32_t code, void* data);
// The same on the given document's notifier.
bool PostDocumentNotification(int32_t code, CCorvanDoc* document, void* data);

// Turns one STL file into a new part: measures the file, asks about a far-away or
// oversized part, reads the triangles, names and colours the part and (with
// addToDatabase) moves it into a data set, makes its name unique and selects it. False
// when the file could not become a part (no STL, unreadable, no facet that makes a
// triangle); true with no part when the user declined. `report`, when given, receives why
// it failed, how the file was damaged and what was read.
bool LoadStlFileAsPart(const std::wstring& fileName, CorvanCore::Part*& part, bool readUcsFile, bool addToDatabase,
                       int storageKind, bool intoActiveDataSet, int translateMode,
                       Confirmers::OversizedPartState* oversizedState, StlImportReport* report = nullptr);

// The interactive import of one file into the active data set, with undo.
bool ImportStlFile(CCorvanDoc* document, const std::wstring& fileName, bool readUcsFile, int storageKind,
                   bool recordUndo = true);
// The part's material from the preferences' next part material, shown on its mesh.
void GiveNextPartColour(CorvanCore::Part* part);
