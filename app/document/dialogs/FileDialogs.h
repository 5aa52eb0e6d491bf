#pragma once
// The program's file dialogs. Factories choose the Vista-style dialog (common item dialog
// with customisation controls) when the system is Vista or later, else the classic
// template dialog. Headless, a dialog is one question to the prompter (kind "FileOpen" or
// "FileSave"); its answer text is "[#<filter index>|][@<control>[=<value>]|...]<names>",
// names separated by "|": the options name the customisation controls by identifier
// (combo boxes and radio lists take an item index, check boxes 0 or 1, push buttons none).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/dialogs/FileDialogCorvan.h"
#include "document/dialogs/StlPreview.h"

namespace CorvanCore {
class UniquePartNames;
}

// The program's dialog in one of its two forms: Vista style (customisation controls,
// names checked and read by the program) or classic (template dialog). Every dialog of
// the program's file commands is one of these.
class CFileDialogCorvanForm : public CFileDialogCorvan {
public:
    CFileDialogCorvanForm(BOOL openDialog, LPCWSTR defaultExt, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                          CWnd* parent, bool vistaStyle);
    ~CFileDialogCorvanForm() override;

    INT_PTR DoModal() override;

    // Reads the chosen names into the result text; false (the dialog stays open) when
    // there is none or a typed save name is not allowed.
    virtual bool ReadChosenNames();
    // The result: one path, or for several files each path quoted and followed by a blank.
    const CString& GetResultText() const { return m_result; }
    // The names chosen, one path each.
    const std::vector<std::wstring>& GetChosenPaths() const { return m_chosen; }
    // The dialog's raw file-name buffer as a text.
    CString GetFileNameBufferText() const;
    // Copies the text into the file-name buffer, at most its length.
    void SetFileNameBufferText(const CString& text);

    bool IsVistaStyle() const { return m_vista; }
    bool IsOpenDialog() const { return m_bOpenFileDialog != FALSE; }
    const std::wstring& GetFilterText() const { return m_filterText; }
    // The filter in the framework's form ("Text (*.txt)|*.txt||").
    void SetFilter(const std::wstring& filter);
    void SetTitle(const std::wstring& title);
    const std::wstring& GetTitle() const { return m_titleText; }

    // Customisation controls: what the dialog offers and what was answered.
    struct Control {
        int id = 0;
        enum Kind { Group, Combo, Radio, Check, Button } kind = Group;
        std::wstring text;
        std::vector<int> items; // item identifiers of combo boxes and radio lists
        int selected = 0;       // item index, or check state
        bool visible = true;
        bool enabled = true;
        // The numbers of the items' texts, one per item; empty: each item's own number.
        std::vector<int> itemTexts;
    };
    void AddControl(const Control& control);
    Control* FindControl(int id);
    const std::vector<Control>& GetControls() const { return m_controls; }

protected:
    // Vista style: asks once per attempt; hooks run for answered options.
    INT_PTR DoModalVista();
    // Hands the controls to the next dialog, to be shown to a person.
    void OfferControls();
    virtual void OnControlChosen(int id, int value) { (void)id, (void)value; }
    virtual void OnButtonPressed(int id) { (void)id; }

    bool m_vista = false;
    CString m_result;
    std::vector<std::wstring> m_chosen;
    std::wstring m_typedName;
    std::wstring m_filterText;
    std::wstring m_titleText;
    std::vector<Control> m_controls;
    int m_endCommand = 0; // IDOK or IDCANCEL asked by a button
};

// The system's version as GetVersionExW reports it: Vista or later.
bool UseVistaFileDialogs();
// The plain dialog: Vista style (CFileDialogCorvanVistaImpl) when the system's major
// version is above 5, else classic (CFileDialogCorvanBase).
CFileDialogCorvanForm* CreateFileDialogCorvan(BOOL openDialog, LPCWSTR defaultExt, LPCWSTR fileName, DWORD flags,
                                              LPCWSTR filter, CWnd* parent);

class CFileDialogCorvanBase : public CFileDialogCorvanForm {
public:
    CFileDialogCorvanBase(BOOL openDialog, LPCWSTR defaultExt, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                          CWnd* parent)
        : CFileDialogCorvanForm(openDialog, defaultExt, fileName, flags, filter, parent, false)
    {
    }
};

class CFileDialogCorvanVistaImpl : public CFileDialogCorvanForm {
public:
    CFileDialogCorvanVistaImpl(BOOL openDialog, LPCWSTR defaultExt, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                               CWnd* parent)
        : CFileDialogCorvanForm(openDialog, defaultExt, fileName, flags, filter, parent, true)
    {
    }
};

// ---- project dialogs -------------------------------------------------------------------------

// Open modes of projects: open, import selected parts, add to scene, and a fourth.
enum ProjectOpenMode : int { OpenModeOpen = 0, OpenModeImportSelected = 1, OpenModeAddToScene = 2, OpenModeFourth = 3 };

class CDlgOpenProjectBase : public CFileDialogCorvanForm {
public:
    using CFileDialogCorvanForm::CFileDialogCorvanForm;
    virtual void SetOpenMode(int mode) { m_openMode = mode; }
    virtual int GetOpenMode() const { return m_openMode; }
    virtual void SetShowOpenMode(bool show) { m_showOpenMode = show; }
    virtual bool GetShowOpenMode() const { return m_showOpenMode; }
    INT_PTR DoModal() override;

protected:
    void OnControlChosen(int id, int value) override;
    int m_openMode = 0;
    bool m_showOpenMode = true;
};
// What a preview shows for a path: 1 an STL picture (from its ".mmp" side file when that is
// newer, else drawn at size x size pixels and stored there), 2 the project's stored
// preview, 0 nothing.
int LoadFilePreview(const std::wstring& path, PreviewDib& bitmap, int size);

class CDlgOpenProject : public CDlgOpenProjectBase {
public:
    explicit CDlgOpenProject(CWnd* parent = nullptr);

    // A file was selected: with the preview on and an existing file, its preview.
    void OnSelectionChanged(const std::wstring& path);
    // Check box 5666: on refreshes the preview for the selection, off frees the bitmap.
    void OnPreviewSwitch(bool on);
    bool IsPreviewOn() const { return m_previewOn; }
    // The project preview window is shown (a project is selected).
    bool IsPreviewWindowShown() const { return m_previewKind == 2; }
    int GetPreviewKind() const { return m_previewKind; }
    const PreviewDib& GetBitmap() const { return m_bitmap; }

private:
    bool m_previewOn = true; // ticked when the dialog starts
    int m_previewKind = 0;
    std::wstring m_selected;
    PreviewDib m_bitmap;
};
class CDlgOpenProjectVista : public CDlgOpenProjectBase {
public:
    explicit CDlgOpenProjectVista(CWnd* parent = nullptr);
};

class CDlgSaveProjectBase : public CFileDialogCorvanForm {
public:
    using CFileDialogCorvanForm::CFileDialogCorvanForm;
    bool GetSecondSaveOption() const { return m_secondOption; }
    void SetSecondSaveOption(bool on) { m_secondOption = on; }
    INT_PTR DoModal() override;

protected:
    void OnControlChosen(int id, int value) override;
    bool m_secondOption = false;
};
class CDlgSaveProject : public CDlgSaveProjectBase {
public:
    CDlgSaveProject(LPCWSTR fileName, DWORD flags, CWnd* parent);
};
class CDlgSaveProjectVista : public CDlgSaveProjectBase {
public:
    CDlgSaveProjectVista(LPCWSTR fileName, DWORD flags, CWnd* parent);
};

CDlgOpenProjectBase* CreateOpenProjectDialog(CWnd* parent = nullptr);
CDlgSaveProjectBase* CreateSaveProjectDialog(LPCWSTR fileName, DWORD flags, CWnd* parent = nullptr);

// ---- preview dialogs -------------------------------------------------------------------------

// The answers of the question about an existing file.
namespace FileExistsAnswers {
enum : int { kOverwrite = 1, kNewName = 2, kAutomaticName = 3, kCancel = 4 };
}

struct FileExistsReply {
    int answer = FileExistsAnswers::kCancel;
    bool applyToAll = false;
};

// The program's question about an existing file (its text, whether the apply-to-all box is
// offered). Unset: a yes/no overwrite question, yes overwriting.
void SetFileExistsQuestion(std::function<FileExistsReply(const std::wstring& text, bool offerApplyToAll)> ask);

// Decides, for a series of saves, what happens to a path whose file exists: overwrite, a
// name the user types, a free name made up, or no save. An answer given with the
// apply-to-all box ticked holds for the rest of the series; made-up names stay unique
// across the series before anything is written.
class FileExistenceChecker {
public:
    FileExistenceChecker();
    virtual ~FileExistenceChecker();
    // True when the file may be written at the path the call leaves (possibly changed).
    bool Check(std::wstring& path, bool offerApplyToAll);
    // 0: ask; else one of FileExistsAnswers, applied without asking.
    int answer = 0;

private:
    bool AskNewName(std::wstring& path);
    bool MakeAutomaticName(std::wstring& path);

    std::unique_ptr<CorvanCore::UniquePartNames> m_names;
    std::wstring m_namesFolder;
};

class CFileDialogPreviewBase;
struct PreviewDialogSettings {
    CFileDialogPreviewBase* dialog = nullptr;
    bool showOptionsButton = false;
    bool classicByte = false;
    int layoutVariant = 0; // 0 four radio items, 1 two, 2 none and no open-mode group
    bool showLoadOption = false;
    bool checkBoxState = false;
    bool offerCheckBox = false;
    int resultMode = 1;
    int openModeIndex = 0;
    int radioChoice = 0; // index into 1063, 1064, 1065, 1352
    std::unique_ptr<FileExistenceChecker> existenceChecker;
};

class CFileDialogPreviewBase : public CFileDialogCorvanForm {
public:
    CFileDialogPreviewBase(BOOL openDialog, DWORD flags, CWnd* parent, bool vistaStyle);
    ~CFileDialogPreviewBase() override;

    // Called after OK: modes 0 and 1 keep the path, 2 rebuilds it from the chosen name and
    // the chosen filter's extension and asks the existence checker; others cancel.
    virtual INT_PTR ResolveResult();
    PreviewDialogSettings& Settings() { return m_settings; }
    const PreviewDialogSettings& Settings() const { return m_settings; }
    void SetResultPath(const std::wstring& path) { m_resultPath = path; }
    const std::wstring& GetResultPath() const { return m_resultPath; }
    void SetFolderPath(const std::wstring& path) { m_folderPath = path; }
    const std::wstring& GetFolderPathSetting() const { return m_folderPath; }
    int GetExistenceAnswer() const;
    void SetExistenceAnswer(int answer);

    INT_PTR DoModal() override;

protected:
    void OnControlChosen(int id, int value) override;
    void OnButtonPressed(int id) override;
    // The save result validated with the existence checker (step 4 of the Vista form).
    INT_PTR ValidateSave(INT_PTR result);

    PreviewDialogSettings m_settings;
    std::wstring m_resultPath;
    std::wstring m_folderPath;
};

class CFileDialogPreviewVista : public CFileDialogPreviewBase {
public:
    CFileDialogPreviewVista(BOOL openDialog, DWORD flags, CWnd* parent);
};

// Created by CreatePreviewDialog before Vista; the classic preview behaviour lives in
// PreviewFileDialog.h.
class CFileDialogCorvanWithPreview;

CFileDialogPreviewBase* CreatePreviewDialog(BOOL openDialog, DWORD flags);

// Whether an application module is active (open modes are then fixed to the first).
void SetFileDialogModuleActive(std::function<bool()> active);
// What the options button of the preview dialogs runs (the import options); nothing when unset.
void SetFileDialogImportOptions(std::function<void()> run);

// Copies the text into the dialog's file-name buffer, at most the buffer's length.
void SetDialogFileName(CFileDialogCorvanForm& dialog, const CString& text);

// Identifiers of the customisation controls and their items.
namespace FileDialogIds {
constexpr int kGroupMain = 256, kComboMain = 257, kGroupOpenMode = 258, kComboOpenMode = 259;
constexpr int kGroupLoadOption = 260, kComboLoadOption = 261, kLoadOption1 = 262, kLoadOption2 = 263;
constexpr int kOptionsButton = 1360, kAcceptButton = 1377, kCancelButton = 4195, kOfferedCheck = 41463;
constexpr int kOpenModes[4] = {38347, 38348, 38349, 41442};
constexpr int kSaveOptions[2] = {41443, 41444};
constexpr int kRadioItems[4] = {1063, 1064, 1065, 1352};
constexpr int kRadioTexts[4] = {2241, 2242, 2244, 2243};
constexpr int kLoadOptionTexts[2] = {2246, 2247};
constexpr unsigned kForbiddenNameMessage = 11478;
} // namespace FileDialogIds
