#pragma once
// Where the Lumacraft program lives: a program file the user picks through the browse
// button, kept in the current user's registry between runs. The field shows the path
// abbreviated to what fits; the registry keeps it whole.
#include <cstddef>
#include <string>

#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CDLgLocateLumacraft : public CDialogCorvan {
public:
    enum { IDD = 796, IDC_PATH = 3940, IDC_BROWSE = 3426 };
    // Its own filter: the usual one of program files describes compressed meshes.
    static constexpr UINT kFilter = 35709, kTitle = 35647;
    static constexpr size_t kShownLength = 70;
    static constexpr size_t kMaximumPath = 260;
    explicit CDLgLocateLumacraft(CWnd* parent = nullptr);

    // "LumacraftLocation" under the current user's "SOFTWARE\BrightlayHarrowgroveDataInterchange";
    // empty when none is recorded.
    static std::wstring RecordedLocation();
    static bool RecordLocation(const std::wstring& location);

    // The whole path; what OK records.
    const std::wstring& GetFullPath() const { return m_fullPath; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnBrowse();
    DECLARE_MESSAGE_MAP()

private:
    void ShowPath();
    std::wstring m_fullPath;
};
