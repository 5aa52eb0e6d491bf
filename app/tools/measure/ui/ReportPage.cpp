/*
 * Keeps a short combo list of report templates and makes a report from the selected one. The combo
 * shows only file names, while m_folders holds the matching folders by the same index, so every
 * insert or delete must touch both. OnInitDialog fills the pair from the preferences, AddTemplate
 * puts a browsed path in front, and OnCreateReport joins folder and name, calls the engine and
 * writes the pair back. OnUpdateCmdUI works out whether the create button is enabled, and its
 * reason text doubles as that flag.
 */
#include "measure/ui/ReportPage.h"

#include <algorithm>

#include "platform/mfc/CWinApp.h"
#include "ui/preferences/chapters/MeasurementChapter.h"

namespace Measure {

namespace {

// The folder with its last separator and the file name.
std::pair<std::wstring, std::wstring> Split(const std::wstring& path)
{
    // The separator stays with the folder, so folder + name gives the path back unchanged:
    // "C:\a\b.x" splits into "C:\a\" and "b.x". A bare file name gets an empty folder.
    const size_t slash = path.find_last_of(L"/\\");
    if (slash == std::wstring::npos)
        return {std::wstring(), path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

} // namespace

ReportTemplateServices& GetReportTemplateServices()
{
    // One instance for the process, built at the first call with all three functions empty.
    // Callers therefore test each function before calling it.
    static ReportTemplateServices services;
    return services;
}

CToolPageMeasureReport::CToolPageMeasureReport() : CDockToolPage(kName, kTemplate) {}

BOOL CToolPageMeasureReport::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    m_templates.SubclassDlgItem(int(kTemplates), this);
    m_folders.clear();
    if (const CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences()) {
        const std::vector<std::wstring> names = chapter->lastUsedTemplates->GetValues();
        const std::vector<std::wstring> folders = chapter->lastUsedTemplatesFolder->GetValues();
        // The two preference lists are read as pairs; if their lengths differ, the surplus entries
        // of the longer one are ignored.
        for (size_t i = 0; i < std::min(names.size(), folders.size()); ++i) {
            const int index = m_templates.AddString(names[i].c_str());
            if (index < 0)
                continue;
            // The folder goes where the combo really put the name, which need not be i. The clamp
            // keeps the insert position from passing the end of m_folders.
            m_folders.insert(m_folders.begin() + std::min<ptrdiff_t>(index, ptrdiff_t(m_folders.size())), folders[i]);
        }
    }
    if (m_templates.GetCount() > 0)
        m_templates.SetCurSel(0);
    if (CWnd* create = GetDlgItem(int(kCreate)); create && m_tips.Create(this)) {
        m_tips.AddTool(create, L"");
        m_tips.Activate(TRUE);
    }
    m_createReason.clear(); // what the new tip says
    OnUpdateCmdUI();
    return TRUE;
}

std::vector<std::wstring> CToolPageMeasureReport::GetNames() const
{
    std::vector<std::wstring> names;
    // Without a combo window the loop ends at once and the list is empty.
    for (int i = 0; m_templates.m_hWnd && i < m_templates.GetCount(); ++i) {
        CString text;
        m_templates.GetLBText(i, text);
        names.emplace_back(text.GetString());
    }
    return names;
}

void CToolPageMeasureReport::OnUpdateCmdUI()
{
    const ReportTemplateServices& services = GetReportTemplateServices();
    if (CWnd* browse = GetDlgItem(int(kBrowse)))
        browse->EnableWindow(services.chooseTemplate ? TRUE : FALSE);
    // The first obstacle wins: engine, then template, then the engine's own reason. createBlocked
    // is thus only asked once the other two are met, and a missing createBlocked counts as no
    // obstacle.
    std::wstring reason;
    if (!services.generate)
        reason = L"no report engine";
    else if (!m_templates.m_hWnd || m_templates.GetCount() <= 0)
        reason = L"no template chosen";
    else if (services.createBlocked)
        reason = services.createBlocked();
    CWnd* create = GetDlgItem(int(kCreate));
    if (create)
        create->EnableWindow(reason.empty() ? TRUE : FALSE);
    // Idle updates come often: the tip is only rewritten when the reason changes.
    if (reason != m_createReason) {
        m_createReason = reason;
        if (create && m_tips.m_hWnd)
            m_tips.UpdateTipText(m_createReason.c_str(), create);
    }
}

void CToolPageMeasureReport::AddTemplate(const std::wstring& path)
{
    if (!m_templates.m_hWnd)
        return;
    // Room is made before the insert: with five entries, index 4 goes, and the new one brings the
    // count back to five.
    if (size_t(m_templates.GetCount()) >= kMostTemplates) {
        m_templates.DeleteString(UINT(kMostTemplates - 1));
        if (m_folders.size() >= kMostTemplates)
            m_folders.erase(m_folders.begin() + ptrdiff_t(kMostTemplates - 1));
    }
    const auto [folder, name] = Split(path);
    m_templates.InsertString(0, name.c_str());
    m_templates.SetCurSel(0);
    m_folders.insert(m_folders.begin(), folder);
    OnUpdateCmdUI();
}

void CToolPageMeasureReport::OnBrowse()
{
    const ReportTemplateServices& services = GetReportTemplateServices();
    std::wstring path;
    if (services.chooseTemplate && services.chooseTemplate(path) && !path.empty())
        AddTemplate(path);
}

void CToolPageMeasureReport::OnEditTemplate()
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, kEditTemplateCommand, 0);
}

bool CToolPageMeasureReport::OnCreateReport()
{
    // GetCurSel also gives -1 when nothing is selected, so the sign is tested before the cast to
    // size_t.
    const int selected = m_templates.m_hWnd ? m_templates.GetCurSel() : -1;
    const ReportTemplateServices& services = GetReportTemplateServices();
    if (selected < 0 || size_t(selected) >= m_folders.size() || !services.generate)
        return false;
    // A click can arrive before the idle update greys the button.
    if (services.createBlocked && !services.createBlocked().empty())
        return false;
    CString name;
    m_templates.GetLBText(selected, name);
    const bool made = services.generate(m_folders[size_t(selected)] + name.GetString());
    // The list is stored whether or not the report succeeded.
    if (CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences()) {
        chapter->lastUsedTemplates->Clear();
        chapter->lastUsedTemplatesFolder->Clear();
        const std::vector<std::wstring> names = GetNames();
        for (size_t i = 0; i < names.size() && i < m_folders.size(); ++i) {
            chapter->lastUsedTemplates->AppendValue(names[i]);
            chapter->lastUsedTemplatesFolder->AppendValue(m_folders[i]);
        }
    }
    return made;
}

BOOL CToolPageMeasureReport::PreTranslateMessage(MSG* msg)
{
    // The tooltip sees mouse messages here first, because the base class may consume them.
    if (m_tips.m_hWnd)
        m_tips.RelayEvent(msg);
    return CDockToolPage::PreTranslateMessage(msg);
}

LRESULT CToolPageMeasureReport::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case kBrowse:
            OnBrowse();
            return 0;
        case kEdit:
            OnEditTemplate();
            return 0;
        case kCreate:
            OnCreateReport();
            return 0;
        default:
            break;
        }
    }
    return CDockToolPage::WindowProc(message, wParam, lParam);
}

} // namespace Measure
