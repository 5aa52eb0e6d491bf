#pragma once
// "Test for Operation ExportPlatform": the list of test projects, the test folder (below the
// temporary folder, since it is removed on every test), the actual and the expected report
// and the compare program; Run closes with OK, Create Template writes the test folder's
// listing as the actual report, Help explains the list.
#include <string>

#include "dyndialog/dialogs/CDialogDynamic.h"
#include "dyndialog/layout/GridLayout.h"
#include "platform/mfc/AfxControls.h"

class CDlgExportTest : public CDialogDynamic {
public:
    static constexpr UINT kListEdit = 1000, kListBrowse = 1001, kFolderEdit = 1002, kFolderBrowse = 1003,
                          kActualEdit = 1004, kActualBrowse = 1005, kExpectedEdit = 1006, kExpectedBrowse = 1007,
                          kCompareEdit = 1008, kCompareBrowse = 1009, kRun = 1010, kTemplate = 1011, kHelp = 1012;
    static constexpr const wchar_t* kChapter = L"Export";

    explicit CDlgExportTest(CWnd* parent = nullptr);

    std::wstring listFile, testFolder, actualFile, expectedFile, compareTool;

    // The test folder is accepted when it lies strictly below the temporary folder (both
    // compared upper-cased).
    static bool IsBelowTemporaryFolder(const std::wstring& folder, const std::wstring& temporary);
    // The user's temporary folder, ending with a separator.
    static std::wstring TemporaryFolder();

protected:
    BOOL _InitControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;

private:
    void Load();
    void Store();
    void Show();
    void Browse(UINT id);
    void OnRun();
    void OnCreateTemplate();

    CStatic m_labels[5];
    CEdit m_edits[5];
    CButton m_browse[5];
    CButton m_buttons[3];
    CGridLayout m_layout;
};

namespace ExportPlatform {
// The interactive test: the dialog, then the run with undo off, then the compare program on
// the expected and the actual report.
void ShowExportPlatformTestDialog();
// Binds command 38792 to it.
void RegisterExportTestCommand();
} // namespace ExportPlatform
