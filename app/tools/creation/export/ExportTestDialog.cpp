/*
 * Lets a person choose the files of an export test run, starts the run and opens a compare program
 * on its two reports. The paths live in the dialog's string members: the constructor loads them,
 * Browse changes them, Show copies them into read-only edits, and Run and Cancel both store them.
 * ShowExportPlatformTestDialog reads the same members once the dialog has closed with OK. It
 * switches undo off for the run and restores it before the compare program starts.
 */
#include "tools/creation/export/ExportTestDialog.h"

#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <string>

#include "common/progress/MProgress.h"
#include "document/DocumentHooks.h"
#include "document/dialogs/SmallDialogs.h"
#include "dyndialog/progress/MProgressController.h"
#include "model/operations/manager/OperationManager.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/CodePage.h"
#include "platform/win/MessageText.h"
#include "platform/win/files/FileHandle.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/Environment.h"
#include "platform/win/system/Process.h"
#include "tools/creation/export/ExportPlatform.h"
#include "tools/creation/export/ExportTestHarness.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

constexpr wchar_t kCaption[] = L"Test for Operation ExportPlatform";
// Pairs of shown text and pattern, separated by "|" and closed by "||", as CFileDialog expects
// them.
constexpr wchar_t kTextFilter[] = L"Text files (*.txt;*.log)|*.txt;*.log|All files (*.*)|*.*||";
constexpr wchar_t kProgramFilter[] = L"Executable files (*.exe;*.bat;*.cmd)|*.exe;*.bat;*.cmd||";
constexpr const wchar_t* kLabels[5] = {L"Test projects list file:", L"Temp dir:", L"Actual output file:",
                                       L"Expected output file:", L"Output files compare tool:"};
// kKeys and kDefaults share their order with the value arrays in Load and Store. They have four
// entries against five labels because the test folder is not kept as a preference.
constexpr const wchar_t* kKeys[4] = {L"test_projects_list_file_path", L"output_actual_file_path",
                                     L"output_expected_file_path", L"compare_tool_path"};
constexpr const wchar_t* kDefaults[4] = {L"test_projects_list.txt", L"output_actual.log", L"output_expected.log",
                                         L"WinMergeU.exe"};

std::wstring Upper(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towupper(c));
    return text;
}

bool HasSeparator(const std::wstring& path) { return path.find_first_of(L"\\/") != std::wstring::npos; }

} // namespace

CDlgExportTest::CDlgExportTest(CWnd* parent) : CDialogDynamic(kCaption, parent) { Load(); }

// GetTempPathW returns the length without the terminating zero, 0 on failure, or the size it needs
// when the buffer is too small. Both bad cases give an empty folder, which IsBelowTemporaryFolder
// then refuses.
std::wstring CDlgExportTest::TemporaryFolder()
{
    wchar_t buffer[1024] = {};
    const DWORD n = GetTempPathW(1024, buffer);
    std::wstring folder(buffer, n < 1024 ? n : 0);
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
        folder += L'/';
    return folder;
}

// Compares the texts without regard to case. With the temporary folder "C:\Temp\", "c:\temp\exp"
// passes, while "C:\Temp\" itself fails because the folder must be longer. The closing separator
// matters: without it, "C:\Temporary" would pass as well.
bool CDlgExportTest::IsBelowTemporaryFolder(const std::wstring& folder, const std::wstring& temporary)
{
    const std::wstring f = Upper(folder), t = Upper(temporary);
    return !t.empty() && f.size() > t.size() && f.compare(0, t.size(), t) == 0;
}

void CDlgExportTest::Load()
{
    std::wstring* values[4] = {&listFile, &actualFile, &expectedFile, &compareTool};
    for (int k = 0; k < 4; ++k)
        *values[k] = PreferenceValue<std::wstring>(kChapter, kKeys[k], kDefaults[k]);
    // Set anew each time the dialog is created, so a folder picked earlier does not come back.
    testFolder = TemporaryFolder() + L"exp";
}

void CDlgExportTest::Store()
{
    const std::wstring values[4] = {listFile, actualFile, expectedFile, compareTool};
    for (int k = 0; k < 4; ++k)
        SetPreferenceValue<std::wstring>(kChapter, kKeys[k], values[k]);
}

// Skips edits without a window, since SetWindowText needs one.
void CDlgExportTest::Show()
{
    const std::wstring* values[5] = {&listFile, &testFolder, &actualFile, &expectedFile, &compareTool};
    for (int k = 0; k < 5; ++k)
        if (m_edits[k].m_hWnd)
            m_edits[k].SetWindowText(values[k]->c_str());
}

BOOL CDlgExportTest::_InitControls()
{
    SetWindowText(kCaption);
    const DWORD style = WS_CHILD | WS_VISIBLE;
    CGridItem* root = m_layout.GetRoot();
    for (int k = 0; k < 5; ++k) {
        m_labels[k].Create(kLabels[k], style, CRect(0, 0, 160, 24), this, UINT(-1));
        // The edits are read-only, so paths change through Browse alone and the members stay the
        // true values. Ids go up by two a row in the order of kLabels: row 2 gets kListEdit + 4
        // and kListBrowse + 4. Reordering the rows would therefore send a Browse button to another
        // row's value.
        m_edits[k].Create(style | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY, CRect(0, 0, 360, 24), this,
                          kListEdit + 2 * UINT(k));
        m_browse[k].Create(L"Browse", style | WS_TABSTOP, CRect(0, 0, 60, 24), this, kListBrowse + 2 * UINT(k));
        CGridItem* row = m_layout.AddRow(root, 24, 0);
        m_layout.AddColumn(row, 160, 0)->AddControl(m_labels[k].m_hWnd);
        m_layout.AddColumn(row, 360, 0)->AddControl(m_edits[k].m_hWnd, static_cast<EGridPosition>(GP_HFILL | GP_VFILL));
        m_layout.AddColumn(row, 60, 0)->AddControl(m_browse[k].m_hWnd, static_cast<EGridPosition>(GP_HFILL | GP_VFILL));
    }
    const struct {
        const wchar_t* text;
        UINT id;
    } buttons[3] = {{L"Run", kRun}, {L"Create Template", kTemplate}, {L"Help", kHelp}};
    CGridItem* row = m_layout.AddRow(root, 24, 0);
    // An empty column that indents the three buttons.
    m_layout.AddColumn(row, 130, 0);
    for (int k = 0; k < 3; ++k) {
        m_buttons[k].Create(buttons[k].text, style | WS_TABSTOP, CRect(0, 0, 100, 24), this, buttons[k].id);
        m_layout.AddColumn(row, 100, 0)->AddControl(m_buttons[k].m_hWnd, static_cast<EGridPosition>(GP_HFILL | GP_VFILL));
    }
    for (CWnd* w : {static_cast<CWnd*>(&m_labels[0]), static_cast<CWnd*>(&m_labels[1]), static_cast<CWnd*>(&m_labels[2]),
                    static_cast<CWnd*>(&m_labels[3]), static_cast<CWnd*>(&m_labels[4])})
        w->SetFont(GetFont(), FALSE);
    for (int k = 0; k < 5; ++k) {
        m_edits[k].SetFont(GetFont(), FALSE);
        m_browse[k].SetFont(GetFont(), FALSE);
    }
    for (CButton& b : m_buttons)
        b.SetFont(GetFont(), FALSE);
    SetWindowPos(nullptr, 0, 0, 600, 175, SWP_NOMOVE | SWP_NOZORDER);
    CenterWindow();
    // The layout is fitted after the window has its size, and Show comes last because the edits
    // must exist by then.
    _FitLayout(m_layout, 2);
    Show();
    return TRUE;
}

void CDlgExportTest::Browse(UINT id)
{
    if (id == kFolderBrowse) {
        CDlgDirectory picker(testFolder.c_str(), true, L"", nullptr, this);
        if (picker.DoModal() == IDOK)
            testFolder = static_cast<LPCWSTR>(picker.m_selected);
        Show();
        return;
    }
    // The actual output is a report the run writes, so it gets a save dialog; the other files are
    // opened.
    const bool open = id != kActualBrowse;
    const bool program = id == kCompareBrowse;
    // An id that matches none of the three named here means the compare tool.
    std::wstring* value = id == kListBrowse ? &listFile : id == kActualBrowse ? &actualFile
                        : id == kExpectedBrowse ? &expectedFile : &compareTool;
    CFileDialog dialog(open ? TRUE : FALSE, program ? L"exe" : id == kListBrowse ? L"txt" : L"log", value->c_str(),
                       OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, program ? kProgramFilter : kTextFilter, this);
    if (dialog.DoModal() == IDOK) {
        *value = static_cast<LPCWSTR>(dialog.GetPathName());
        if (id == kListBrowse) {
            // Report names without a folder go beside the list.
            const std::wstring folder = ExportPlatform::FolderOf(listFile);
            // With the list "D:\t\list.txt", "output_actual.log" becomes "D:\t\output_actual.log".
            // A report that already has a separator in its path stays where it is, so picking
            // another list later does not move it.
            for (std::wstring* report : {&actualFile, &expectedFile})
                if (!HasSeparator(*report))
                    *report = folder + *report;
        }
    }
    Show();
}

// The paths are stored even when the test folder is refused. In that case the dialog stays open,
// and no test starts.
void CDlgExportTest::OnRun()
{
    Store();
    if (IsBelowTemporaryFolder(testFolder, TemporaryFolder())) {
        EndDialog(IDOK);
        return;
    }
    ::MessageBoxW(m_hWnd,
                  L"Choose a test folder below the temporary folder: the test folder is deleted with everything in "
                  L"it before every test.",
                  L"", MB_OK | MB_ICONWARNING);
}

// Writes the listing of the present test folder over the actual output file, as UTF-8.
void CDlgExportTest::OnCreateTemplate()
{
    const std::wstring listing = ExportPlatform::DirectoryListing(testFolder);
    // Binary mode keeps the listing's line ends as they are; text mode on Windows would turn each
    // "\n" into "\r\n".
    FILE* file = std::fopen(hvn::win::ToFsPath(actualFile).c_str(), "wb");
    if (!file)
        return;
    const std::string bytes = hvn::win::WideToUtf8(listing);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Handles clicks only; other notifications and unknown ids, Cancel among them, go on to the base
// class.
BOOL CDlgExportTest::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (id) {
        case kListBrowse:
        case kFolderBrowse:
        case kActualBrowse:
        case kExpectedBrowse:
        case kCompareBrowse: Browse(id); return TRUE;
        case kRun: OnRun(); return TRUE;
        case kTemplate: OnCreateTemplate(); return TRUE;
        case kHelp:
            ::MessageBoxW(m_hWnd,
                          L"The test projects list file holds one test a line with four fields separated by \"|\":\n"
                          L"1. the project file, relative to the list file's folder;\n"
                          L"2. the support program's parameter file, relative to the list file's folder (may be "
                          L"empty when field 3 is 0);\n"
                          L"3. 0 when the export does not use the support program, anything else when it does;\n"
                          L"4. not used, but it must be there.\n"
                          L"Empty lines and lines beginning with \"#\" are skipped, as are lines of other than four "
                          L"fields.",
                          L"Test Export Platform Help", MB_OK | MB_ICONINFORMATION);
            return TRUE;
        default: break;
        }
    }
    return CDialogDynamic::OnCommand(wParam, lParam);
}

// Cancelling gives up the run but keeps the chosen paths for the next time.
void CDlgExportTest::OnCancel()
{
    Store();
    CDialogDynamic::OnCancel();
}

namespace ExportPlatform {

void ShowExportPlatformTestDialog()
{
    CDlgExportTest dialog(AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return;
    OperationManager* manager = GetGlobalOperationManager();
    // The manager's switch and the preference are separate, so both are read before either is
    // changed; read later, they would give the values set for the run.
    const bool undo = manager && manager->IsUndoEnabled();
    const bool undoPreference = PreferenceValue<bool>(L"Undo_Recovery", L"enable_undo", true);
    if (manager)
        manager->EnableUndo(false);
    SetPreferenceValue<bool>(L"Undo_Recovery", L"enable_undo", false);
    {
        // One step a test; Cancel stops the run between tests.
        MProgressController window(L"Corvan is running tests for operation \"Export Platform\"", false, false, true,
                                   true, AfxGetMainWnd(), false);
        // Clears a cancel left from an earlier run, which could otherwise stop this one at once.
        MProgress::ResetAbortFlag();
        // The expected output is not passed on: the run writes the actual report, and the
        // comparison is left to the program started below.
        RunExportPlatformTests(dialog.listFile, dialog.testFolder, dialog.actualFile);
    }
    // Each switch gets back its own earlier value, so undo that was off before the run stays off.
    if (manager)
        manager->EnableUndo(undo);
    SetPreferenceValue<bool>(L"Undo_Recovery", L"enable_undo", undoPreference);
    // The compare program on the two reports; the run does not wait for it.
    std::wstring line = L"\"" + dialog.compareTool + L"\" \"" + dialog.expectedFile + L"\" \"" + dialog.actualFile + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, which is why it gets line.data() and not a
    // constant. With no application name given, the program comes from the first quoted part, and
    // a bare name such as "WinMergeU.exe" is looked up in the system's search path. The quotes
    // keep paths with spaces in one piece.
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(process.hProcess);
    } else {
        // Zeroed, so the message box still gets a valid text when FormatMessageW finds no words
        // for the error.
        wchar_t reason[512] = {};
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(),
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reason, 512, nullptr);
        AfxMessageBox((L"The compare program could not be started: " + dialog.compareTool + L"\r\n" + reason).c_str(),
                      MB_OK | MB_ICONERROR);
    }
}

// The command is held by reference, so setting its two functions here binds it. It is enabled at
// all times, with or without a platform to export.
void RegisterExportTestCommand()
{
    DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(38792);
    command.run = [] { ShowExportPlatformTestDialog(); };
    command.enabled = [] { return true; };
}

} // namespace ExportPlatform
