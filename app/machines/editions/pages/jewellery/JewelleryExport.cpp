#include "machines/editions/pages/jewellery/JewelleryExport.h"

#include <cstdio>

#include "common/strings/LoadResourceText.h"
#include "document/dialogs/FileDialogCorvan.h"
#include "guicontrols/input/ComboBoxes.h"
#include "machines/editions/pages/jewellery/JewelleryJobs.h"
#include "machines/editions/pages/subpages/MainDialogs.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Paths.h"
#include "platform/win/files/Registry.h"
#include "platform/win/modules/Module.h"
#include "platform/win/shell/PathChecks.h"
#include "platform/win/shell/Shell.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/GeneralChapters.h"

namespace Corvan::Editions {

namespace {

constexpr double kThicknesses[] = {0.0127, 0.0254, 0.0381, 0.0508, 0.0762};
constexpr std::size_t kTextMax = 260;
bool g_configurationWarned = false; // once per run, whichever control caused it

PreferenceText* WorkingFolder(PreferenceText* CPreferencesRPWorkingFolders::*member)
{
    CPreferencesRP* preferences = CPreferencesRP::GetInstance();
    CPreferencesRPGeneral* general = preferences ? preferences->GetGeneral() : nullptr;
    return general && general->workingFolders ? general->workingFolders->*member : nullptr;
}

std::wstring WithSeparator(std::wstring folder)
{
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    return folder;
}

std::wstring ProgramFolder()
{
    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    return FolderOfPath(module);
}

std::wstring ControlText(CWnd& page, int id)
{
    CString text;
    page.GetDlgItemText(id, text);
    return text.GetString();
}

bool Checked(CWnd& page, int id)
{
    CWnd* control = page.GetDlgItem(id);
    return control && control->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(CWnd& page, int id, bool on)
{
    if (CWnd* control = page.GetDlgItem(id))
        control->SendMessage(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Enable(CWnd& page, int id, bool on)
{
    if (CWnd* control = page.GetDlgItem(id))
        control->EnableWindow(on ? TRUE : FALSE);
}

} // namespace

std::vector<std::wstring> LayerThicknessTexts()
{
    std::vector<std::wstring> texts{L""};
    for (double t : kThicknesses) {
        wchar_t text[32];
        std::swprintf(text, 32, L"%.6f", t);
        texts.push_back(text);
    }
    return texts;
}

std::wstring BuiltInConfigurationFile(const std::wstring& programFolder, const std::wstring& thickness)
{
    return programFolder + L"tallowby\\m" + (thickness.size() > 2 ? thickness.substr(2) : std::wstring()) + L".tcf";
}

bool FindOutsideProgram(std::wstring& path)
{
    HKEY uninstall = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
            KEY_READ, &uninstall) != ERROR_SUCCESS)
        return false;
    std::wstring entry;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {};
        DWORD chars = 256;
        if (RegEnumKeyExW(uninstall, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        if (std::wstring(name).rfind(L"Formsmith", 0) == 0) {
            entry = name;
            break;
        }
    }
    std::wstring icon;
    HKEY key = nullptr;
    if (!entry.empty() && RegOpenKeyExW(uninstall, entry.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        wchar_t text[kTextMax + 1] = {};
        // The registry counts two bytes per character, whatever wchar_t holds here.
        DWORD bytes = DWORD(kTextMax * 2);
        DWORD type = 0;
        if (RegQueryValueExW(key, L"DisplayIcon", nullptr, &type, reinterpret_cast<LPBYTE>(text), &bytes) ==
                ERROR_SUCCESS &&
            type == REG_SZ)
            icon = text;
        RegCloseKey(key);
    }
    RegCloseKey(uninstall);
    // The icon's index follows the last comma.
    if (const std::size_t comma = icon.rfind(L','); comma != std::wstring::npos)
        icon.erase(comma);
    if (icon.empty() || !PathFileExistsW(icon.c_str()) || hvn::win::IsFolder(icon))
        return false;
    path = icon;
    return true;
}

ExportEnabling EnablingFor(const ExportChoices& c)
{
    ExportEnabling e{};
    const bool slices = c.programFound && c.option == 1;
    e.jobFile = c.saveJob;
    e.options = c.programFound;
    e.thickness = slices;
    e.thirdCheck = slices;
    e.ownConfiguration = slices && c.thickness > 0;
    e.sliceFile = slices && c.thickness > 0 && c.hasConfigurationFile;
    e.configurationFile = c.programFound && c.ownConfiguration;
    e.ok = (c.saveJob && c.hasJobPath) ||
           (c.programFound && (c.option == 0 || (c.hasConfigurationFile && c.hasSlicePath)));
    return e;
}

CDlgJewelryExportPlatformChild::CDlgJewelryExportPlatformChild(CWnd* parent)
    : CGradientTabDialog(kJewelleryExportPageTemplate, parent)
{
}

BOOL CDlgJewelryExportPlatformChild::OnInitDialog()
{
    CGradientTabDialog::OnInitDialog();
    m_programFolder = ProgramFolder();
    m_saveJob = true;
    m_ownConfiguration = m_third = false;
    if (CWnd* list = GetDlgItem(kLayerCombo)) {
        for (const std::wstring& text : LayerThicknessTexts())
            list->SendMessage(CB_ADDSTRING, 0, LPARAM(text.c_str()));
        SetComboBoxDropDownHeight(list->m_hWnd, int(list->SendMessage(CB_GETCOUNT, 0, 0)));
    }
    const PreferenceText* project = WorkingFolder(&CPreferencesRPWorkingFolders::jewelryProjectFolder);
    const PreferenceText* result = WorkingFolder(&CPreferencesRPWorkingFolders::jewelryResultFolder);
    m_jobFolder = WithSeparator(project ? project->GetValue() : std::wstring());
    m_sliceFolder = WithSeparator(result ? result->GetValue() : std::wstring());
    m_jobPath = m_jobFolder + (CurrentJobFileName().empty() ? DefaultJobFileName() : CurrentJobFileName());
    m_slicePath = m_sliceFolder + DefaultSliceFileName();
    WriteControls();
    m_programFound = FindOutsideProgram(m_program);
    UpdateControls();
    if (!m_programFound)
        AfxMessageBox(UINT(kNoPrinterSoftwareText), MB_OK | MB_ICONWARNING);
    return TRUE;
}

ExportChoices CDlgJewelryExportPlatformChild::Choices() const
{
    ExportChoices c;
    c.saveJob = m_saveJob;
    c.hasJobPath = !m_jobPath.empty();
    c.programFound = m_programFound;
    c.option = m_option;
    c.thickness = m_thickness;
    c.ownConfiguration = m_ownConfiguration;
    c.hasConfigurationFile = !m_configurationFile.empty();
    c.hasSlicePath = !m_slicePath.empty();
    return c;
}

void CDlgJewelryExportPlatformChild::ReadControls()
{
    m_saveJob = Checked(*this, kSaveJobCheck);
    m_ownConfiguration = Checked(*this, kOwnConfigurationCheck);
    m_third = Checked(*this, kThirdCheck);
    m_option = Checked(*this, kOptionSlice) ? 1 : 0;
    m_jobPath = ControlText(*this, kJobPathEdit);
    m_slicePath = ControlText(*this, kSlicePathEdit);
    m_configurationText = ControlText(*this, kConfigurationEdit);
    if (CWnd* list = GetDlgItem(kLayerCombo)) {
        m_thickness = int(list->SendMessage(CB_GETCURSEL, 0, 0));
        const std::vector<std::wstring> texts = LayerThicknessTexts();
        m_thicknessText = m_thickness >= 0 && std::size_t(m_thickness) < texts.size() ? texts[m_thickness] : L"";
    }
}

void CDlgJewelryExportPlatformChild::WriteControls()
{
    // Writing the edits reports their changes: those are not the person's.
    m_writing = true;
    SetChecked(*this, kSaveJobCheck, m_saveJob);
    SetChecked(*this, kOwnConfigurationCheck, m_ownConfiguration);
    SetChecked(*this, kThirdCheck, m_third);
    SetChecked(*this, kOptionNone, m_option == 0);
    SetChecked(*this, kOptionSlice, m_option == 1);
    SetDlgItemText(kJobPathEdit, m_jobPath.c_str());
    SetDlgItemText(kSlicePathEdit, m_slicePath.c_str());
    SetDlgItemText(kConfigurationEdit, m_configurationText.c_str());
    if (CWnd* list = GetDlgItem(kLayerCombo))
        list->SendMessage(CB_SETCURSEL, WPARAM(m_thickness), 0);
    m_writing = false;
}

void CDlgJewelryExportPlatformChild::UpdateControls()
{
    const ExportEnabling e = EnablingFor(Choices());
    for (int id : {kJobPathEdit, kBrowseJob})
        Enable(*this, id, e.jobFile);
    for (int id : {kOptionNone, kOptionSlice})
        Enable(*this, id, e.options);
    Enable(*this, kLayerCombo, e.thickness);
    Enable(*this, kThirdCheck, e.thirdCheck);
    Enable(*this, kOwnConfigurationCheck, e.ownConfiguration);
    for (int id : {kSlicePathEdit, kBrowseSlice})
        Enable(*this, id, e.sliceFile);
    for (int id : {kConfigurationEdit, kBrowseConfiguration})
        Enable(*this, id, e.configurationFile);
    if (CWnd* dialog = GetParent())
        if (CWnd* ok = dialog->GetDlgItem(kExportOk))
            ok->EnableWindow(e.ok ? TRUE : FALSE);
}

void CDlgJewelryExportPlatformChild::TakeConfigurationText()
{
    m_configurationFile = m_configurationText;
    if (!g_configurationWarned) {
        g_configurationWarned = true;
        AfxMessageBox(UINT(kOwnConfigurationWarningText), MB_OK | MB_ICONWARNING);
    }
}

void CDlgJewelryExportPlatformChild::BrowseJob()
{
    m_jobChosen = ChooseJewelleryJobFile(m_jobFolder, this, m_jobPath);
}

void CDlgJewelryExportPlatformChild::BrowseSlice()
{
    const std::wstring name = m_slicePath.empty() ? DefaultSliceFileName() : m_slicePath;
    CFileDialogCorvan dialog(FALSE, nullptr, name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
        LoadResourceText(kSliceFilterText).c_str(), this);
    if (!m_sliceFolder.empty())
        dialog.m_ofn.lpstrInitialDir = m_sliceFolder.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    m_slicePath = dialog.GetPathName().GetString();
    m_sliceFolder = FolderOfPath(m_slicePath);
}

void CDlgJewelryExportPlatformChild::BrowseConfiguration()
{
    CFileDialogCorvan dialog(TRUE, L".tcf", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
        LoadResourceText(kConfigurationFilterText).c_str(), this);
    if (!m_configurationFolder.empty())
        dialog.m_ofn.lpstrInitialDir = m_configurationFolder.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    m_configurationText = m_configurationFile = dialog.GetPathName().GetString();
    m_configurationFolder = FolderOfPath(m_configurationText);
}

bool CDlgJewelryExportPlatformChild::Export()
{
    ReadControls();
    if (m_saveJob && !m_jobPath.empty()) {
        if (!SaveJewelleryJob(m_jobPath, m_jobFolder))
            return false;
        if (PreferenceText* project = WorkingFolder(&CPreferencesRPWorkingFolders::jewelryProjectFolder)) {
            std::wstring folder = FolderOfPath(m_jobPath);
            if (folder.size() > 1)
                folder.pop_back();
            if (!folder.empty())
                project->SetValue(folder);
        }
        return true;
    }
    // Only the printer software was asked for, and nothing here hands the platform to it.
    AfxMessageBox(UINT(kExportUnavailableText), MB_OK | MB_ICONINFORMATION);
    return false;
}

LRESULT CDlgJewelryExportPlatformChild::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COMMAND || m_writing)
        return CGradientTabDialog::WindowProc(message, wParam, lParam);
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case kSaveJobCheck:
        case kThirdCheck:
        case kOptionNone:
        case kOptionSlice:
            ReadControls();
            UpdateControls();
            return 0;
        case kOwnConfigurationCheck:
            ReadControls();
            if (m_ownConfiguration)
                TakeConfigurationText();
            else if (!m_thicknessText.empty())
                m_configurationFile = BuiltInConfigurationFile(m_programFolder, m_thicknessText);
            UpdateControls();
            WriteControls();
            return 0;
        case kBrowseJob:
        case kBrowseSlice:
        case kBrowseConfiguration:
            ReadControls();
            if (id == kBrowseJob)
                BrowseJob();
            else if (id == kBrowseSlice)
                BrowseSlice();
            else
                BrowseConfiguration();
            UpdateControls();
            WriteControls();
            return 0;
        case kManualButton: {
            const std::wstring manual = m_programFolder + L"Integration_tallowby.pdf";
            if (reinterpret_cast<INT_PTR>(ShellExecuteW(m_hWnd, L"open", manual.c_str(), nullptr, nullptr,
                    SW_SHOWNORMAL)) <= 32)
                AfxMessageBox(UINT(kManualNotOpenedText), MB_OK | MB_ICONWARNING);
            return 0;
        }
        default:
            break;
        }
    } else if (code == EN_CHANGE && (id == kConfigurationEdit || id == kSlicePathEdit || id == kJobPathEdit)) {
        ReadControls();
        if (id == kConfigurationEdit)
            TakeConfigurationText();
        else if (id == kSlicePathEdit)
            m_sliceFolder = FolderOfPath(m_slicePath);
        else
            m_jobFolder = FolderOfPath(m_jobPath);
        UpdateControls();
        return 0;
    } else if (code == CBN_SELCHANGE && id == kLayerCombo) {
        ReadControls();
        if (m_thickness > 0 && !m_ownConfiguration)
            m_configurationFile = BuiltInConfigurationFile(m_programFolder, m_thicknessText);
        UpdateControls();
        WriteControls();
        return 0;
    }
    return CGradientTabDialog::WindowProc(message, wParam, lParam);
}

CDlgJewelryExportPlatformImpl::CDlgJewelryExportPlatformImpl(CWnd* parent)
    : CDialogCorvan(kJewelleryExportTemplate, parent)
{
}

CDlgJewelryExportPlatformImpl::~CDlgJewelryExportPlatformImpl() = default;

BOOL CDlgJewelryExportPlatformImpl::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    const std::wstring title = LoadResourceText(40807);
    SetWindowText(title.c_str());
    SetDlgItemText(kExportGroup, title.c_str());
    SetDlgItemText(kExportOk, L"OK");
    SetDlgItemText(IDCANCEL, L"Cancel");
    m_child = std::make_unique<CDlgJewelryExportPlatformChild>(this);
    CWnd* group = GetDlgItem(kExportGroup);
    if (!m_child->Create(kJewelleryExportPageTemplate, this) || !group)
        return TRUE;
    // The group holds the page with 5 pixels all round; the dialog and its buttons follow.
    CRect page, frame, window;
    m_child->GetWindowRect(&page);
    group->GetWindowRect(&frame);
    ScreenToClient(&frame);
    GetWindowRect(&window);
    const int dx = page.Width() + 10 - frame.Width(), dy = page.Height() + 10 - frame.Height();
    group->SetWindowPos(nullptr, frame.left, frame.top, page.Width() + 10, page.Height() + 10,
        SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(nullptr, 0, 0, window.Width() + dx, window.Height() + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_child->SetWindowPos(nullptr, frame.left + 5, frame.top + 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int id : {kExportOk, int(IDCANCEL), kExportHelp})
        if (CWnd* button = GetDlgItem(id)) {
            CRect r;
            button->GetWindowRect(&r);
            ScreenToClient(&r);
            button->SetWindowPos(nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    m_child->ShowWindow(SW_SHOW);
    // Grown to its page: over the main window's middle.
    CenterWindow();
    return TRUE;
}

void CDlgJewelryExportPlatformImpl::OnCancel()
{
    CDialogCorvan::OnCancel();
}

LRESULT CDlgJewelryExportPlatformImpl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kExportOk && HIWORD(wParam) == BN_CLICKED) {
        ExportAndEnd();
        return 0;
    }
    return CDialogCorvan::WindowProc(message, wParam, lParam);
}

void CDlgJewelryExportPlatformImpl::ExportAndEnd()
{
    CWnd* ok = GetDlgItem(kExportOk);
    if (ok && !ok->IsWindowEnabled())
        return;
    if (m_child && m_child->m_hWnd && m_child->Export())
        EndDialog(IDOK);
}

INT_PTR RunJewelleryExportDialog(CWnd* parent)
{
    CDlgJewelryExportPlatformImpl dialog(parent);
    return dialog.DoModal();
}

} // namespace Corvan::Editions
