#pragma once
// The program's file dialog: it opens in the folder the working-folder preferences choose
// (General), remembers the folder in which the user confirmed by the folder mode, and keeps
// the default extension in step with the chosen file type.
#include <memory>
#include <string>
#include <vector>

#include "guicontrols/CFileDialogEx.h"

class CFileDialogCorvan : public CFileDialogEx {
public:
    CFileDialogCorvan(BOOL openDialog, LPCWSTR defaultExt = nullptr, LPCWSTR fileName = nullptr,
                      DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
                      CWnd* parent = nullptr);

    // An open or save dialog with its title; the caller may still change m_ofn before
    // DoModal.
    static std::unique_ptr<CFileDialogCorvan> CreateInstance(BOOL openDialog, const std::wstring& title, CWnd* parent,
                                                             DWORD flags, const std::wstring& defaultExt,
                                                             const std::wstring& filter, const std::wstring& fileName);

    // One extension per entry of the type filter, each with its leading dot.
    void SetDefaultExtensions(std::vector<std::wstring> extensions) { m_extensions = std::move(extensions); }

    // OK also when the confirmed names overflowed the buffer; the confirmed folder goes
    // where the folder mode says.
    INT_PTR DoModal() override;

    // The folder the dialog opens in; empty leaves the system's choice.
    const std::wstring& GetInitialFolder() const { return m_initialFolder; }

protected:
    void OnTypeChange() override;

private:
    std::wstring m_title;
    std::wstring m_initialFolder;
    std::vector<std::wstring> m_extensions;
};
