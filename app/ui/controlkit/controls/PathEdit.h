#pragma once
// An edit for a folder path. Its owner switches the system's completion on for folders
// (SHAutoComplete with SHACF_FILESYS_DIRS, platform/win/shell/AutoComplete.h) when the edit
// is to complete; Enter then closes an open suggestion list instead of the dialog. The
// exchange from the control makes the text a full path, offers to create a missing folder
// and refuses one this process cannot read and write.
#include <string>

#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CDialog.h"

class PathEdit : public CEdit {
public:
    static constexpr const wchar_t* kSuggestionClass = L"Auto-Suggest Dropdown";

    explicit PathEdit(bool autoComplete = true) : m_autoComplete(autoComplete) {}

    BOOL PreTranslateMessage(MSG* msg) override;
    void SetPath(const std::wstring& path)
    {
        if (path != m_path)
            m_path = path;
    }
    const std::wstring& GetPath() const { return m_path; }
    bool IsAutoComplete() const { return m_autoComplete; }

private:
    friend void DDX_Path(CDataExchange* dx, int id, PathEdit& edit);
    // The thread's suggestion list, looked up once.
    HWND SuggestionList();

    std::wstring m_path;
    bool m_autoComplete;
    HWND m_suggestions = nullptr;
    bool m_suggestionsLooked = false;
};

// Binds the edit to the control and exchanges its path; a failed check fails the exchange
// and leaves the stored path as it was.
void DDX_Path(CDataExchange* dx, int id, PathEdit& edit);
