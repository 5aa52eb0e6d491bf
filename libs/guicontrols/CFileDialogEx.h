#pragma once
// The extended file dialog: it follows the dialog through its hook, so that it learns a
// change of the file type while the dialog runs and collects the confirmed selection and its
// folder, also when the names overflow the dialog's buffer.
#include <string>
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/CommonDialogs.h"

class HVN_GUI_API CFileDialogEx : public CFileDialog {
public:
    CFileDialogEx(BOOL openDialog, LPCWSTR defaultExt = nullptr, LPCWSTR fileName = nullptr,
                  DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
                  CWnd* parent = nullptr);
    INT_PTR DoModal() override;

    // The confirmed selection of the last DoModal: full paths and their folder; empty after a
    // cancel.
    const std::vector<std::wstring>& GetSelectedPaths() const { return m_paths; }
    const std::wstring& GetSelectedFolder() const { return m_folder; }

    // The default extension the dialog offers (without the dot); empty for none.
    void SetDefaultExtension(const std::wstring& extension);
    const std::wstring& GetDefaultExtension() const { return m_defaultExt; }

protected:
    // The user picked another entry of the type filter (m_ofn.nFilterIndex, from 1).
    virtual void OnTypeChange() {}

private:
    static UINT_PTR HookProc(HWND, UINT message, WPARAM, LPARAM lParam);
    void Collect(const wchar_t* block);

    std::wstring m_defaultExt;
    std::vector<std::wstring> m_paths;
    std::wstring m_folder;
};
