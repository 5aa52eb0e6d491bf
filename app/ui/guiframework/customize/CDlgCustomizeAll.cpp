#include "ui/guiframework/customize/CDlgCustomizeAll.h"

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/window/Prompter.h"
#include "ui/guiframework/MGuiManaged.h"
#include "ui/guiframework/MGuiProfile.h"

namespace {

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

const EGridPosition kFill = static_cast<EGridPosition>(GP_HFILL | GP_VFILL);
constexpr long kWideButton = 170;
constexpr long kButtonCell = 65;
constexpr long kButtonHeight = 22;
constexpr long kRowHeight = kButtonHeight + 4;

} // namespace

CDlgCustomizeAll::CDlgCustomizeAll(CWnd* parent) : CDlgPreferences(Text(kTitleText).GetString(), parent)
{
    CreateImageList(kTreeImages, 16, RGB(0, 128, 128));
}

BOOL CDlgCustomizeAll::OnInitDialog()
{
    const BOOL result = CDlgPreferences::OnInitDialog();
    ModifyStyleEx(0, WS_EX_TOOLWINDOW);
    SetWindowPos(nullptr, 0, 0, 900, 450, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
    return result;
}

CGridItem* CDlgCustomizeAll::_InitControlsCreate()
{
    CGridItem* main = CDlgPreferences::_InitControlsCreate();
    m_ok.SetWindowText(Text(kOkText));
    m_cancel.SetWindowText(Text(kCancelText));
    const DWORD style = WS_CHILD | WS_TABSTOP;
    const CRect small(0, 0, 60, kButtonHeight), wide(0, 0, kWideButton, kButtonHeight);
    m_resetPage.Create(Text(kResetPageText), style, wide, this, kResetPage);
    m_resetAll.Create(Text(kResetAllText), style, wide, this, kResetAll);
    m_apply.Create(Text(kApplyText), style, small, this, customize::kApplyButton);
    m_help.Create(Text(kHelpText), style, small, this, customize::kHelpCommand);
    for (CButton* button : {&m_resetPage, &m_resetAll, &m_apply, &m_help}) {
        button->SetFont(GetFont(), FALSE);
        button->ShowWindow(SW_SHOW);
    }
    // Without a visible Apply the button still carries the pages' pending state.
    if (!m_showApply)
        m_apply.ShowWindow(SW_HIDE);
    return main;
}

void CDlgCustomizeAll::_InitControlsAdd(CGridItem*)
{
    CGridItem* root = m_layout.GetRoot();
    CSize margin(2, 2);
    const EGridPosition button = static_cast<EGridPosition>(GP_HFILL | GP_VCENTER);
    CGridItem* first = root->AddSibling(true, kRowHeight, 0.0f, margin, nullptr);
    m_layout.AddColumn(first, 5, 0.0f);
    m_layout.AddColumn(first, kWideButton, 0.0f)->AddControl(m_resetAll.GetSafeHwnd(), button);
    m_layout.AddColumn(first, 10, 100.0f);

    CGridItem* second = root->AddSibling(true, kRowHeight, 0.0f, margin, nullptr);
    m_layout.AddColumn(second, 5, 0.0f);
    m_layout.AddColumn(second, kWideButton, 0.0f)->AddControl(m_resetPage.GetSafeHwnd(), button);
    m_layout.AddColumn(second, 10, 100.0f);
    std::vector<CButton*> right{&m_ok, &m_cancel};
    if (m_showApply)
        right.push_back(&m_apply);
    right.push_back(&m_help);
    for (CButton* b : right)
        m_layout.AddColumn(second, kButtonCell, 0.0f, CSize(5, 0))->AddControl(b->GetSafeHwnd(), kFill);
    m_layout.AddColumn(second, 10, 0.0f);
    (void)kFill;
}

bool CDlgCustomizeAll::_ActivatePage(CPreferencesPageInfo* record)
{
    const bool activated = CDlgPreferences::_ActivatePage(record);
    if (m_resetPage.GetSafeHwnd() && m_activePage)
        m_resetPage.ShowWindow(m_activePage->CanResetToDefaults() ? SW_SHOW : SW_HIDE);
    return activated;
}

BOOL CDlgCustomizeAll::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED || lParam == 0) {
        switch (LOWORD(wParam)) {
        case customize::kApplyButton:
            OnApply();
            return TRUE;
        case customize::kHelpCommand:
            OnHelp();
            return TRUE;
        case kResetPage:
            OnResetPage();
            return TRUE;
        case kResetAll:
            OnResetAll();
            return TRUE;
        default:
            break;
        }
    }
    return CDlgPreferences::OnCommand(wParam, lParam);
}

void CDlgCustomizeAll::OnApply()
{
    if (m_activePage)
        m_activePage->Apply();
}

void CDlgCustomizeAll::OnHelp()
{
    if (auto* help = dynamic_cast<IShowHelp*>(m_activePage))
        help->ShowHelp();
}

bool CDlgCustomizeAll::Ask(UINT questionId)
{
    CString title;
    GetWindowText(title);
    CWnd* main = AfxGetMainWnd();
    return ::MessageBoxW(main ? main->GetSafeHwnd() : nullptr, Text(questionId).GetString(), title.GetString(),
                         MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CDlgCustomizeAll::OnResetPage()
{
    if (!m_activePage || !Ask(kResetPageQuestion))
        return;
    m_activePage->ResetToDefaults();
    m_activePage->Activate();
    m_activePage->Apply();
}

void CDlgCustomizeAll::OnResetAll()
{
    if (!Ask(kResetAllQuestion))
        return;
    for (CPreferencesPageInfo* record : m_pages) {
        if (!record->m_page)
            continue;
        record->m_page->ResetToDefaults();
        if (record->m_page->GetPageSafeHwnd())
            record->m_page->Activate();
    }
    if (m_activePage)
        m_activePage->Apply();
}

// ---------------------------------------------------------------- the general page

CDlgCustomizeGeneralPage::CDlgCustomizeGeneralPage(MGuiManaged* gui) : CDialog(IDD), m_gui(gui) {}

BOOL CDlgCustomizeGeneralPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShowHelpControlIfHandled(*this);
    ShowProfilePath();
    return TRUE;
}

void CDlgCustomizeGeneralPage::ShowProfilePath()
{
    const MGuiProfile* profile = m_gui ? m_gui->GetProfile() : nullptr;
    SetDlgItemText(kPath, profile ? profile->m_filePath.c_str() : L"");
}

BOOL CDlgCustomizeGeneralPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case kExport:
        OnExport();
        return TRUE;
    case kImport:
        OnImport();
        return TRUE;
    case kReset:
        ResetToDefaults();
        return TRUE;
    case customize::kHelpCommand:
        ShowHelp();
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

CString CDlgCustomizeGeneralPage::AskForPath(bool open)
{
    if (!m_gui || !m_gui->GetProfile())
        return CString();
    const CString filter = Text(kFilterText);
    const DWORD flags =
        open ? (OFN_EXPLORER | OFN_ENABLESIZING | OFN_FILEMUSTEXIST) : (OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
    CFileDialog dialog(open ? TRUE : FALSE, L"uip", nullptr, flags, filter.GetString(), this);
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

void CDlgCustomizeGeneralPage::OnExport()
{
    const CString path = AskForPath(false);
    if (path.IsEmpty())
        return;
    m_gui->SaveModeState();
    // The user asked for a file: a layout that did not reach it must not pass for saved.
    if (!SaveGuiProfileFile(path.GetString(), *m_gui->GetProfile())) {
        CString message;
        message.Format(Text(kExportFailedText), path.GetString());
        AfxMessageBox(message, MB_OK | MB_ICONERROR);
    }
}

void CDlgCustomizeGeneralPage::OnImport()
{
    const CString path = AskForPath(true);
    if (path.IsEmpty())
        return;
    // The import's follow-up resets the modes to defaults: a file not read must leave all as it is.
    if (!m_gui->GetProfile()->LoadFile(path.GetString())) {
        CString message;
        message.Format(Text(kImportFailedText), path.GetString());
        AfxMessageBox(message, MB_OK | MB_ICONERROR);
        return;
    }
    m_gui->OnProfileImported();
    m_gui->Rebuild();
    ShowProfilePath();
}

void CDlgCustomizeGeneralPage::ResetToDefaults()
{
    if (m_gui)
        m_gui->ResetProfile();
}
