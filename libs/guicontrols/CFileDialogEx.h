#pragma once
// The extended file dialog: it follows the dialog through its hook, so that it learns a
// change of the file type while the dialog runs and collects the confirmed selection and its
// folder, also when the names overflow the dialog's buffer. It reads the names straight from
// the dialog's file-name field, so any number of them, each as a full path with shortcuts
// resolved, and refuses save names with characters file names cannot have.
#include <string>
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/CommonDialogs.h"

class HVN_GUI_API CFileDialogEx : public CFileDialog {
public:
    // Where callers change the dialog's record (title, initial folder, flags) before DoModal.
    struct OPENFILENAME_EX {
        OPENFILENAMEW* ofn;
    };

    CFileDialogEx(BOOL openDialog, LPCWSTR defaultExt = nullptr, LPCWSTR fileName = nullptr,
                  DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
                  CWnd* parent = nullptr);
    // A selection too large for the dialog's buffer still counts as confirmed (IDOK): the
    // names were read from the file-name field.
    INT_PTR DoModal() override;

    // The names as the file-name field held them when the dialog was confirmed: quoted
    // names one each, an unquoted text one name; a single quote gives none. The indexed
    // accessors take indices below GetNumFiles.
    unsigned GetNumFiles() const;
    std::wstring GetFileName(unsigned index) const;
    // In the dialog's folder unless the name holds a folder of its own; a shortcut of an open
    // dialog resolved to its target unless OFN_NODEREFERENCELINKS.
    std::wstring GetPathName(unsigned index) const;
    // After the last "."; empty without one.
    std::wstring GetFileExt(unsigned index) const;
    // After the last ".", else after the last backslash, else the whole name.
    std::wstring GetFileTitle(unsigned index) const;
    using CFileDialog::GetFileExt;
    using CFileDialog::GetFileName;
    using CFileDialog::GetFileTitle;
    using CFileDialog::GetPathName;
    const std::wstring& GetDirectory() const { return m_directory; }
    OPENFILENAME_EX GetOFN_EX() { return OPENFILENAME_EX{&m_ofn}; }
    const OPENFILENAME_EX GetOFN_EX() const { return OPENFILENAME_EX{const_cast<OPENFILENAMEW*>(&m_ofn)}; }
    // Into the dialog's file-name buffer, cut to its length.
    void SetFileName(const std::wstring& name);
    // The Explorer-style template becomes the dialog's template too.
    void SetTemplate(LPCWSTR oldStyle, LPCWSTR explorerStyle);
    void SetTemplate(UINT oldStyle, UINT explorerStyle);

    // The confirmed selection of the last DoModal: full paths and their folder; empty after a
    // cancel.
    const std::vector<std::wstring>& GetSelectedPaths() const { return m_paths; }
    const std::wstring& GetSelectedFolder() const { return m_folder; }

    // The default extension the dialog offers (without the dot); empty for none. Set while
    // the dialog runs (from OnTypeChange); the constructor's is the one it starts with.
    void SetDefaultExtension(const std::wstring& extension);
    const std::wstring& GetDefaultExtension() const { return m_defaultExt; }

protected:
    // The newer-style dialog has no file-name field to read: the names and the confirmation
    // stay the base dialog's (and DoModal answers as the base does).
    void SetNewerStyle(bool on) { m_newerStyle = on; }
    // The user picked another entry of the type filter (m_ofn.nFilterIndex, from 1).
    virtual void OnTypeChange() {}
    // The user confirmed: true keeps the dialog open (no names could be read).
    virtual BOOL OnFileNameOK();
    virtual void OnFileNameChange();
    // A message of the child dialog that holds the dialog's template (WM_INITDIALOG, a
    // command of its controls, its paint...): nonzero when handled.
    virtual BOOL OnHookMessage(HWND /*hook*/, UINT /*message*/, WPARAM, LPARAM) { return FALSE; }
    // That child dialog while the dialog runs, else null.
    HWND GetHookWindow() const { return m_hook; }
    // The file-name field into the file string; false when it is empty or, in a save
    // dialog, holds characters no file name may have (the user is told).
    virtual bool _QueryFileNames();
    bool _ParseFileString();
    bool _QueryDirectory();
    // The shortcut's target replaces the path when it resolves; the last result.
    HRESULT _GetLinkPath(std::wstring& path) const;

private:
    static UINT_PTR HookProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);
    void Collect(const wchar_t* block);
    // The dialog box that holds the file-name field: the parent of the hook's window.
    HWND DialogBox() const { return m_hook ? ::GetParent(m_hook) : nullptr; }
    // A text the dialog box answers to a CDM_ question.
    std::wstring AskDialogBox(UINT message, int size) const;

    std::wstring m_fileString;
    std::wstring m_directory;
    std::vector<int> m_quotes;
    HWND m_hook = nullptr;
    bool m_newerStyle = false;

    std::wstring m_defaultExt;
    std::vector<std::wstring> m_paths;
    std::wstring m_folder;
};
