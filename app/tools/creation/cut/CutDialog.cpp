#include "tools/creation/cut/CutDialog.h"

#include <algorithm>

#include "model/scene/core/Notifications.h"
#include "platform/mfc/CWinApp.h"
#include "tools/creation/CreatePartShapes.h"
#include "tools/creation/cut/CutRun.h"
#include "ui/preferences/PreferenceLookup.h"
#include "ui/tooldialogs/DialogHelpers.h"

CDlgCutContainer::CDlgCutContainer(CWnd* parent)
    : CDialogCorvan(kTemplate, parent), DialogWithLog(this),
      m_section(std::make_unique<CGradientTabDialog>(kSectionTemplate, nullptr))
{
}

CDlgCutContainer::~CDlgCutContainer() = default;

BOOL CDlgCutContainer::Create(CWnd* parent)
{
    return CDialogCorvan::Create(kTemplate, parent);
}

void CDlgCutContainer::LoadSettings()
{
    m_type = std::clamp(PreferenceValue<int32_t>(kSectionChapter, L"type", 0), 0, 2);
    m_feature = std::clamp(PreferenceValue<int32_t>(kSectionChapter, L"sdvanced_feature", 0), 0, 2);
}

void CDlgCutContainer::SaveSettings()
{
    SetPreferenceValue<int32_t>(kChapter, L"cur_tab", MCutData::MODE_SECTION);
    SetPreferenceValue<int32_t>(kSectionChapter, L"type", m_type);
    SetPreferenceValue<int32_t>(kSectionChapter, L"sdvanced_feature", m_feature);
}

BOOL CDlgCutContainer::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    LoadSettings();
    m_tabs.SubclassDlgItem(kTabs, this);
    EmbedTabPage(*this, m_tabs, *m_section, kSectionTemplate, 0);
    HWND feature = ::GetDlgItem(m_section->m_hWnd, int(kFeature));
    for (UINT text : kFeatureTexts) {
        const std::wstring item = CreatePart::Text(text);
        ::SendMessageW(feature, CB_ADDSTRING, 0, LPARAM(item.c_str()));
    }
    ::SendMessageW(feature, CB_SETCURSEL, WPARAM(m_feature), 0);
    for (int k = 0; k < 3; ++k)
        m_section->CheckDlgButton(int(kTypeRadios[k]), k == m_type ? BST_CHECKED : BST_UNCHECKED);
    SetWindowText(CreatePart::Text(kSectionTitle).c_str());
    m_section->ShowWindow(SW_SHOW);
    ApplyActivePage();
    return TRUE;
}

void CDlgCutContainer::ApplyActivePage()
{
    for (int k = 0; k < 3; ++k)
        if (m_section->IsDlgButtonChecked(int(kTypeRadios[k])) == BST_CHECKED)
            m_type = k;
    const LRESULT feature = ::SendMessageW(::GetDlgItem(m_section->m_hWnd, int(kFeature)), CB_GETCURSEL, 0, 0);
    if (feature >= 0 && feature <= 2)
        m_feature = int(feature);
    m_data.mode = MCutData::MODE_SECTION;
    m_data.sectionType = m_type;
    m_data.advancedFeature = m_feature;
    SaveSettings();
}

void CDlgCutContainer::WriteLog()
{
    LogWriter& log = GetLogWriter(-1);
    log.LogTabControl(int(kTabs));
    log.Stream() << DialogWithLog::LogWriter::CleanText(CreatePart::Text(kCutTypeCaption)) << L" = ";
    DialogWithLog::LogWriter page(m_section.get());
    log.Stream() << page.GetSelectedRadioText(int(kTypeRadios[0])) << L"\n";
}

bool CDlgCutContainer::Run()
{
    ApplyActivePage();
    m_data.logText = BuildLogText();
    const bool kept = CutTool::RunCut(m_data);
    CorvanCore::RedrawAllViews();
    return kept;
}

BOOL CDlgCutContainer::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kRun && HIWORD(wParam) == BN_CLICKED) {
        Run();
        return TRUE;
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

void CDlgCutContainer::OnCancel()
{
    m_data.Clear();
    ShowWindow(SW_HIDE);
    CorvanCore::RedrawAllViews();
}
