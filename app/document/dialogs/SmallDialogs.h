#pragma once
// The small modal dialogs many commands share: a one-line text entry, another file name
// when the target exists, a name with an optional check, and the question whether a
// newly read part is in the wrong length unit, and a folder picker with a folder tree.
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "guicontrols/lists/MCtrlDirTree.h"

// The template's placeholder control becomes the dialog's open container, without a drop
// button: the background of the flat look behind the controls it covers. Nothing happens
// without the placeholder.
void AddPlainDropContainer(CDialogXPStyle& dialog, UINT placeholderId);

// Runs the text entry with the caption; OK puts the entered value into `text` and answers
// true, Cancel leaves it and answers false.
bool ShowTextEntryDialog(const CString& caption, CString& text);

class CDlgTextEntry : public CDialogCorvan {
public:
    // The caption stands in the title and, as the edit's label, above it.
    enum { IDD = 805, IDC_VALUE = 4702, IDC_LABEL = 4703 };
    CDlgTextEntry(const CString& caption, const CString& value, CWnd* parent = nullptr);
    CString m_caption;
    CString m_value;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// Another name for a file that exists: OK only with a name.
class CSaveRename : public CDialogCorvan {
public:
    enum { IDD = 308, IDC_NEW_NAME = 1365, IDC_LABEL = 1366, IDC_MESSAGE = 1367, IDC_CONTAINER = 5915 };
    explicit CSaveRename(CWnd* parent = nullptr);
    // Called in OnInitDialog after the container, before the texts go to the controls.
    virtual void OnPrepare() {}
    CString m_label;
    CString m_message;
    CString m_newName;
    bool m_hideCancel = false;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnNameChange();
    DECLARE_MESSAGE_MAP()
};

// Whether a name may be taken; not owned by the dialog that asks.
class INameValidator {
public:
    virtual ~INameValidator() = default;
    virtual bool IsAcceptable(const CString& text) = 0;
};

class CDlgName : public CDialog {
public:
    enum { IDD = 117, IDC_NAME = 1017 };
    // How much wider the dialog gets so that a title `textWidth` pixels wide fits an edit
    // `editWidth` pixels wide, at most up to 400 pixels of edit.
    static int Growth(int textWidth, int editWidth);

    explicit CDlgName(const CString& title, INameValidator* validator = nullptr, CWnd* parent = nullptr);
    CString m_title;
    INameValidator* m_validator = nullptr;
    CString m_text;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void FitTitle();
};

// The wrong-units question. Answers: 0 convert, 1 keep (the default), 2 cancel.
class CDlgWrongUnits : public CDialogCorvan {
public:
    enum {
        IDD = 625,
        IDC_MESSAGE = 3772,
        IDC_QUESTION = 3773,
        IDC_ICON = 3774,
        IDC_CONVERT = 3775,
        IDC_KEEP = 3776,
        IDC_SAME_FOR_ALL = 6686,
        IDC_CONTAINER = 5610,
    };
    // Kind 0: an inch document and a part that looks drawn in millimetres; kind 1: a
    // millimetre document and a part that looks drawn in inches. The size is in millimetres.
    enum { KindTooLarge = 0, KindTooSmall = 1 };
    explicit CDlgWrongUnits(CWnd* parent = nullptr);
    void SetWrongUnitsTexts(int kind, const CString& partName, double sizeMm);

    bool m_sameForAll = false;
    int m_answer = 1;
    CString m_message;
    CString m_question;
    CString m_checkText;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnConvert();
    void OnKeep();
    void OnSameForAll();
    DECLARE_MESSAGE_MAP()
};

// A folder picker over the folder tree, with an edit for a path typed in; a path that does
// not exist is created when the user agrees.
class CDlgDirectory : public CDialog {
public:
    enum {
        IDD = 111,
        IDC_TREE = 1000,
        IDC_NEW_FOLDER = 1169,
        IDC_PROMPT = 1221,
        IDC_PATH_LABEL = 1222,
        IDC_PATH = 1224,
        IDC_CHECK = 38670,
    };
    // A null title takes the standard one.
    CDlgDirectory(const CString& startFolder, bool showNewFolder, const CString& prompt,
                  const wchar_t* title = nullptr, CWnd* parent = nullptr, bool showHidden = false);

    CString m_prompt;
    CString m_path;
    CString m_selected; // the chosen folder after OK
    CString m_title;
    bool m_showNewFolder = false;
    bool m_showHidden = false;
    bool m_showCheckBox = false;
    BOOL m_checked = FALSE;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnTreeSelection(NMHDR* header, LRESULT* result);
    void OnNewFolder();
    DECLARE_MESSAGE_MAP()

private:
    void CloseUpEmptyPrompt();
    MCtrlDirTree m_tree;
};

// ---- the status window's list -------------------------------------------------------------

// Takes every message waiting for the window and hands it on, so a window a long task
// writes into shows its lines meanwhile.
void PumpWindowMessages(HWND window);
// Adds a status line of the level to the list box of the dialog, unless the level is below
// the minimum: indented by one tab per nesting level beyond the first, selected, the
// dialog's data shown again and its waiting messages handled. Answers whether the user has
// asked to cancel the running task (the process's progress cancellation).
bool AddStatusLine(CWnd& dialog, HWND list, int minimumLevel, int nesting, int level, const CString& text);
