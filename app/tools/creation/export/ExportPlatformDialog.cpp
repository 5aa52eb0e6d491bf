/*
 * Runs the modal dialog that settles where and how a machine's platform export is written. The
 * constructor proposes a path from the folder preferences and the expanded name template; later
 * edits go to m_machine, which the caller reads back after OK together with GetFolder and GetPath.
 * A machine that uses the connector swaps the path edit for the connector's rows: ShowSummary
 * notices the change, then Layout and RefillConnectorList carry it out. While those rows are
 * shown, the folder, the selection and the two flags live in the holder that CurrentConnector
 * returns, not in the dialog.
 */
#include "tools/creation/export/ExportPlatformDialog.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <memory>
#include <string>

#include "document/dialogs/FileDialogs.h"
#include "document/dialogs/SmallDialogs.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "platform/win/system/SystemNames.h"
#include "tools/creation/CreatePartShapes.h"
#include "tools/creation/export/ExportPlatform.h"
#include "ui/machines/MachinePropertiesDialog.h"
#include "ui/preferences/chapters/ImportExportChapters.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace ExportPlatform {

namespace {

// Formats the current local time for one keyword; the text is empty when the time cannot be
// converted.
std::wstring LocalTime(const wchar_t* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return {};
    // wcsftime counts the terminating zero in its limit of 16, so 15 characters fit; the %Y, %m
    // and %d passed here need at most four for a four-digit year.
    wchar_t text[17] = {};
    std::wcsftime(text, 16, format, &local);
    return text;
}

// On success GetUserNameW sets size to the length with the terminating zero, hence size - 1: for
// "user1" it is 6 and five characters are kept. A failed call gives an empty name, and %user then
// vanishes from the project name.
std::wstring UserName()
{
    wchar_t buffer[1024] = {};
    DWORD size = 1024;
    return GetUserNameW(buffer, &size) && size > 0 ? std::wstring(buffer, size - 1) : std::wstring();
}

// The text is computed by the preference chapter for the current time. Without that chapter, or
// with one of another type, the cast gives null and "1" is used.
std::wstring Counter()
{
    auto* chapter = dynamic_cast<CPreferencesRPExportPlatform*>(PreferenceChapter(L"Export/ExportPlatform"));
    return chapter ? chapter->CounterText(std::time(nullptr)) : L"1";
}

// No application, no database, no active machine and a machine without a name all end in
// "Machine", so %machine does not expand to nothing.
std::wstring ActiveMachineName()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    MachineLayer::IMachine* machine =
        application && application->GetDatabase() ? MachineLayer::GetActiveMachine(application->GetDatabase()) : nullptr;
    const std::wstring name = machine ? machine->GetName() : std::wstring();
    return name.empty() ? std::wstring(L"Machine") : name;
}

} // namespace

// Scans the pattern once from left to right. With the machine "Mx" in December 2026,
// "%year-%month_%machine" becomes "2026-12_Mx". Matching is case-sensitive and needs no delimiter
// after a keyword, so "%yearly" gives "2026ly"; an unknown "%foo" stays as it is.
std::wstring ExpandProjectNameTemplate(const std::wstring& pattern, const std::wstring& machineName)
{
    struct Keyword {
        const wchar_t* text;
        std::wstring (*value)(const std::wstring& machine);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in
    // Keyword. The first match wins, so a new keyword that begins with an existing one, such as
    // "%username" beside "%user", must stand before it.
    static const Keyword keywords[] = {
        {L"%year", [](const std::wstring&) { return LocalTime(L"%Y"); }},
        {L"%month", [](const std::wstring&) { return LocalTime(L"%m"); }},
        {L"%day", [](const std::wstring&) { return LocalTime(L"%d"); }},
        {L"%counter", [](const std::wstring&) { return Counter(); }},
        {L"%user", [](const std::wstring&) { return UserName(); }},
        {L"%machine", [](const std::wstring& machine) { return machine.empty() ? ActiveMachineName() : machine; }},
        {L"%project", [](const std::wstring&) { return std::wstring(L"Untitled"); }},
    };
    std::wstring out;
    for (size_t i = 0; i < pattern.size();) {
        bool matched = false;
        if (pattern[i] == L'%')
            for (const Keyword& k : keywords)
                if (pattern.compare(i, std::wcslen(k.text), k.text) == 0) {
                    // Values go straight to the output and are not scanned again: a machine name
                    // containing "%day" is kept literally.
                    out += k.value(machineName);
                    i += std::wcslen(k.text);
                    matched = true;
                    break;
                }
        // One character is copied when no keyword matched. With the jump over a matched keyword
        // this moves i forward on every pass, so the loop ends.
        if (!matched)
            out += pattern[i++];
    }
    return out;
}

} // namespace ExportPlatform

CDlgExportPlatform::CDlgExportPlatform(const MSAXMachine& machine, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), m_machine(machine)
{
    m_folder = PreferenceValue<std::wstring>(ExportPlatform::kWorkingFolders, L"export_platform_folder", L"");
    // The value 2 takes the application's working folder, with the export folder as fallback. The
    // value 1 matters in OnOK, which then remembers the folder used.
    if (PreferenceValue<int32_t>(ExportPlatform::kWorkingFolders, L"show_advanced_options_every_file_dialog_export_platform", 0) == 2)
        m_folder = PreferenceValue<std::wstring>(ExportPlatform::kWorkingFolders, L"application_working_folder", m_folder);
    m_path = m_folder;
    // Only m_path gets the separator; m_folder may lack it until Browse or OK replaces it with the
    // result of FolderOf. An empty folder gets none, so that the proposal is a bare file name and
    // not a path from the root.
    if (!m_path.empty() && m_path.back() != L'\\' && m_path.back() != L'/')
        m_path += L'\\';
    m_path += ProposedName(m_machine.GetName());
}

std::wstring CDlgExportPlatform::ProposedName(const std::wstring& machineName)
{
    const std::wstring pattern = PreferenceValue<std::wstring>(L"Export/ExportPlatform", L"project_name_template",
                                                               L"%year-%month-%day_%counter_%user_%machine");
    std::wstring name = ExportPlatform::ExpandProjectNameTemplate(pattern, machineName);
    // A template can expand to nothing, for example "%user" when no user name is found; the file
    // name would then be the extension alone.
    if (name.empty())
        name = ExportPlatform::kUntitled;
    return name + ExportPlatform::kProjectExtension;
}

// Gives 0 when no slices will be written: post-processing is off, or neither the parts nor the
// supports have Slice set. Otherwise the format number picks the text, 3 giving 34331, and a
// number without a case of its own gets 34167. OnCommand maps these ids to pages, so a case added
// here needs an entry there too.
UINT CDlgExportPlatform::SliceFormatText(const MSAXMachine& machine)
{
    const MPostParameters& post = machine.GetPostParameters();
    if (!post.EnablePostProcessing || !(machine.GetExportPart().Slice || machine.GetSupport().exportSet.Slice))
        return 0;
    switch (post.format.Format) {
    case 3: return 34331;
    case 12: return 36737;
    case 13: return 34166;
    case 22: return 34418;
    case 33: return 37459;
    case 34: return 40000;
    case 41: return 34185;
    case 43: return 1432;
    default: return 34167;
    }
}

std::wstring CDlgExportPlatform::SummaryText(const MSAXMachine& machine, int row)
{
    const MSAXMachineExportPart& e = machine.GetExportPart();
    const MSupportExport& s = machine.GetSupport().exportSet;
    // The order must match kSummaryLabels and kSummary, because one row number indexes all three.
    // The row has to be 0 to 6, as in the loop of ShowSummary.
    const bool flags[7] = {e.UseScaling, e.ApplyZCompensation, e.GenerateSupport, e.Stl, s.Stl, e.Slice, s.Slice};
    const std::wstring yes = L": " + CreatePart::Text(kYes), no = L": " + CreatePart::Text(kNo);
    std::wstring text = CreatePart::Text(kSummaryLabels[row]) + (flags[row] ? yes : no);
    // The factors appear only while scaling is on; a ScaleX of 1.002 reads "x=1.0020".
    if (row == 0 && e.UseScaling)
        text += hvn::win::FormatW(L" [x=%.4f; y=%.4f; z=%.4f]", double(e.ScaleX), double(e.ScaleY), double(e.ScaleZ));
    return text;
}

UINT CDlgExportPlatform::CheckPath(const std::wstring& path)
{
    // Both '\' and '/' separate folders here, as in every path the program takes; a drive
    // ("C:") is the only place a colon may stand.
    const size_t start = path.size() >= 2 && path[1] == L':' ? 2 : 0;
    // For "C:\jobs\a?.corvan" start is 2 and cut is 7, so the folder is "\jobs", the title
    // "a?.corvan" and the result kBadTitle. Without a separator everything after the drive is the
    // title. An empty title, as in "C:\jobs\", passes, and OnOK lets NormalizeProjectPath supply
    // one.
    const size_t cut = path.find_last_of(L"\\/");
    const bool hasFolder = cut != std::wstring::npos && cut >= start;
    const std::wstring folder = hasFolder ? path.substr(start, cut - start) : std::wstring();
    const std::wstring title = hasFolder ? path.substr(cut + 1) : path.substr(start);
    // The folder is tested first, so a path with bad characters in both parts reports the folder.
    if (folder.find_first_of(L":*?<>|") != std::wstring::npos)
        return kBadFolder;
    if (title.find_first_of(L":*?<>|") != std::wstring::npos)
        return kBadTitle;
    if (path.size() > 260)
        return kTooLong;
    return 0;
}

std::wstring CDlgExportPlatform::GetFolder() const
{
    const ExportPlatform::TalbrookDataHolder* holder = ExportPlatform::CurrentConnector();
    return m_connectorShown && holder ? holder->OutputFolder() : m_folder;
}

// The connector's path is put together anew on each call and so follows the holder's present
// folder. An empty project name gives "Untitled.corvan" in that folder.
std::wstring CDlgExportPlatform::GetPath() const
{
    if (!m_connectorShown || !ExportPlatform::CurrentConnector())
        return m_path;
    return GetFolder() + (m_projectName.empty() ? std::wstring(ExportPlatform::kUntitled) : m_projectName) +
           ExportPlatform::kProjectExtension;
}

namespace {
// GetWindowRect answers in screen coordinates, while SetWindowPos places a child in its parent's
// client coordinates, hence the conversion. A missing control gives an all-zero rectangle.
RECT ChildRect(CWnd& dialog, UINT id)
{
    RECT r{};
    if (CWnd* child = dialog.GetDlgItem(int(id))) {
        child->GetWindowRect(&r);
        dialog.ScreenToClient(&r);
    }
    return r;
}
} // namespace

// Moves controls relative to where they stand, so it may run only after m_connectorShown has
// really changed. With a row height of 26, showing moves the lower rows down by 26 and hiding
// moves them up by 26; a second call in the same state would shift them again.
void CDlgExportPlatform::Layout()
{
    static constexpr UINT connector[] = {kIntoFolder, kSend, kConnectorSettings, kConnectorList, kConnectorFolder,
                                         kProjectName, kProjectNameLabel};
    // The path row keeps its place; the rows below follow the connector's row.
    static constexpr UINT pathRow[] = {kPath, kBrowse, kPathLabel, kConnectorFolder};
    const int h = m_connectorShown ? m_rowHeight : -m_rowHeight;
    for (UINT id : connector)
        if (CWnd* w = GetDlgItem(int(id)))
            w->ShowWindow(m_connectorShown ? SW_SHOW : SW_HIDE);
    for (UINT id : {kPathLabel, kPath})
        if (CWnd* w = GetDlgItem(int(id)))
            w->ShowWindow(m_connectorShown ? SW_HIDE : SW_SHOW);
    // Hidden controls are moved along with the visible ones, so they stand in the right place when
    // they are shown again.
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        const UINT id = UINT(child->GetDlgCtrlID());
        if (std::find(std::begin(pathRow), std::end(pathRow), id) != std::end(pathRow))
            continue;
        RECT r = ChildRect(*this, id);
        // The group box keeps its top left corner and changes its height instead, so that it still
        // encloses the moved rows.
        if (id == kGroup)
            child->SetWindowPos(nullptr, 0, 0, r.right - r.left, r.bottom - r.top + h, SWP_NOMOVE | SWP_NOZORDER);
        else
            child->SetWindowPos(nullptr, r.left, r.top + h, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    // The connector's folder gets the exact rectangle of the path edit; the loops above show one
    // of the two and hide the other.
    RECT path = ChildRect(*this, kPath);
    if (CWnd* folder = GetDlgItem(int(kConnectorFolder)))
        folder->SetWindowPos(nullptr, path.left, path.top, path.right - path.left, path.bottom - path.top, SWP_NOZORDER);
    RECT window{};
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.right - window.left, window.bottom - window.top + h, SWP_NOMOVE | SWP_NOZORDER);
    Invalidate();
}

void CDlgExportPlatform::RefillConnectorList()
{
    CWnd* list = GetDlgItem(int(kConnectorList));
    ExportPlatform::TalbrookDataHolder* holder = ExportPlatform::CurrentConnector();
    if (list)
        list->SendMessage(CB_RESETCONTENT, 0, 0);
    if (m_connectorShown && holder && list) {
        // With no machine listed there is nothing to send to, so the holder falls back to the
        // folder export.
        if (holder->entries.empty()) {
            holder->intoFolder = true;
            holder->send = false;
        } else {
            // A selection no longer listed falls back to the first entry: with entries A and B and
            // the selection C, chosen stays 0 and A becomes the selection. Among equal entries the
            // last one is chosen.
            size_t chosen = 0;
            for (size_t k = 0; k < holder->entries.size(); ++k) {
                list->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(holder->entries[k].c_str()));
                if (holder->entries[k] == holder->selection)
                    chosen = k;
            }
            list->SendMessage(CB_SETCURSEL, WPARAM(chosen), 0);
            holder->selection = holder->entries[chosen];
        }
        SetDlgItemText(int(kConnectorFolder), holder->folder.c_str());
        CheckDlgButton(int(kIntoFolder), holder->intoFolder ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(int(kSend), holder->send ? BST_CHECKED : BST_UNCHECKED);
    }
    UpdateEnabling();
}

// Derives every state from the holder and m_machine, so callers change those first and call this
// afterwards. With the connector shown, browsing and saving a project need the folder export,
// sending needs a listed machine, and the project name needs both the folder export and
// SaveAsCorvan.
void CDlgExportPlatform::UpdateEnabling()
{
    const ExportPlatform::TalbrookDataHolder* holder = ExportPlatform::CurrentConnector();
    const bool saveAs = m_machine.GetExportPart().SaveAsCorvan;
    const auto enable = [this](UINT id, bool on) {
        if (CWnd* w = GetDlgItem(int(id)))
            w->EnableWindow(on);
    };
    if (m_connectorShown && holder) {
        const bool listed = !holder->entries.empty();
        enable(kSend, listed);
        enable(kConnectorList, listed);
        for (UINT id : {kBrowse, kSaveAsProject, 6689u, 6702u, 6703u})
            enable(id, holder->intoFolder);
        enable(kProjectName, holder->intoFolder && saveAs);
    } else {
        // 6689 is also one of kPageButtons, so this loop can switch on a page button. The check
        // for missing pages has to follow it to switch that button off again.
        for (UINT id : {kSend, kConnectorList, kBrowse, kSaveAsProject, 6689u, 6702u, 6703u})
            enable(id, true);
        enable(kProjectName, saveAs);
    }
    // A page button stays off while no module fills the machine's pages.
    if (!machines_ui::MachinePropertyPages())
        for (UINT id : kPageButtons)
            enable(id, false);
}

BOOL CDlgExportPlatform::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    // Measured from the template's own controls before the first Layout, which needs it; a height
    // of 0 would leave the rows unmoved.
    m_rowHeight = int(ChildRect(*this, kSend).top - ChildRect(*this, kIntoFolder).top);
    // Laid out without the connector first; the summary brings its rows back when the
    // machine uses it.
    m_connectorShown = false;
    Layout();
    CString caption;
    GetWindowText(caption);
    SetWindowText(hvn::win::FormatW(L"%s: %s", static_cast<LPCWSTR>(caption), m_machine.GetName().c_str()).c_str());
    SetDlgItemText(int(kPath), m_path.c_str());
    ShowSummary();
    return TRUE;
}

// Runs at the start and after each confirmed page, since a page can change any setting shown here,
// even whether the machine uses the connector.
void CDlgExportPlatform::ShowSummary()
{
    for (int row = 0; row < 7; ++row)
        SetDlgItemText(int(kSummary[row]), SummaryText(m_machine, row).c_str());
    const UINT format = SliceFormatText(m_machine);
    SetDlgItemText(int(kFormatSummary), format ? CreatePart::Text(format).c_str() : L"");
    // The machine's pages come from the modules that fill the properties dialog; without
    // them the page buttons would open an empty dialog.
    const bool pages = bool(machines_ui::MachinePropertyPages());
    for (UINT id : kPageButtons)
        if (CWnd* button = GetDlgItem(int(id)))
            button->EnableWindow(pages);
    if (CWnd* button = GetDlgItem(int(kFormatPage)))
        button->EnableWindow(pages && format != 0);
    CheckDlgButton(int(kSaveAsProject), m_machine.GetExportPart().SaveAsCorvan ? BST_CHECKED : BST_UNCHECKED);
    const bool connector = ExportPlatform::UsesConnector(m_machine);
    // The holder is initialised only when the connector comes into use, so a folder or selection
    // made in the dialog is not reset by a later page edit. The flag is set first because Layout
    // and RefillConnectorList both read it.
    if (connector != m_connectorShown) {
        m_connectorShown = connector;
        if (connector)
            if (ExportPlatform::TalbrookDataHolder* holder = ExportPlatform::CurrentConnector())
                holder->InitialiseFrom(m_machine);
        Layout();
        RefillConnectorList();
    }
    // Comes last: the loop above sets the page buttons by the presence of pages alone, and 6689
    // must go off again when the connector does not export into its folder.
    UpdateEnabling();
}

void CDlgExportPlatform::OnBrowse()
{
    if (ExportPlatform::TalbrookDataHolder* holder = ExportPlatform::CurrentConnector(); holder && m_connectorShown) {
        CDlgDirectory picker(holder->folder.c_str(), true, L"", nullptr, this);
        if (picker.DoModal() == IDOK) {
            holder->folder = static_cast<LPCWSTR>(picker.m_selected);
            RefillConnectorList();
        }
        return;
    }
    CString typed;
    GetDlgItemText(int(kPath), typed);
    std::unique_ptr<CDlgSaveProjectBase> dialog(CreateSaveProjectDialog(static_cast<LPCWSTR>(typed), OFN_OVERWRITEPROMPT, this));
    if (!dialog || dialog->DoModal() != IDOK)
        return;
    m_path = static_cast<LPCWSTR>(dialog->GetPathName());
    m_folder = ExportPlatform::FolderOf(m_path);
    // OnOK reads the path back from this edit, not from m_path, so a chosen path that was not
    // shown here would be lost.
    SetDlgItemText(int(kPath), m_path.c_str());
}

void CDlgExportPlatform::OpenPage(UINT caption)
{
    // The name template is a preference and not part of the machine, so a page can change it apart
    // from m_machine. It is compared before and after, whether or not the machine's edits were
    // confirmed.
    const std::wstring before = PreferenceValue<std::wstring>(L"Export/ExportPlatform", L"project_name_template", L"");
    machines_ui::CDlgMachineProperties properties(m_machine, CreatePart::Text(caption), 0, 0, this);
    properties.DoModal();
    if (properties.Done()) {
        m_machine = properties.EditedMachine();
        ShowSummary();
    }
    const std::wstring after = PreferenceValue<std::wstring>(L"Export/ExportPlatform", L"project_name_template", L"");
    if (after != before) {
        CString typed;
        GetDlgItemText(int(kPath), typed);
        // Only the file name is renewed: "D:\jobs\old.corvan" keeps "D:\jobs\" and gets a fresh
        // proposal. While the template is unchanged, a typed name is left alone.
        m_path = ExportPlatform::FolderOf(static_cast<LPCWSTR>(typed)) + ProposedName(m_machine.GetName());
        SetDlgItemText(int(kPath), m_path.c_str());
    }
}

BOOL CDlgExportPlatform::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == CBN_SELCHANGE && id == kConnectorList) {
        if (ExportPlatform::TalbrookDataHolder* holder = ExportPlatform::CurrentConnector()) {
            // CB_GETCURSEL gives -1 when nothing is selected; testing at >= 0 first keeps the cast
            // to size_t from turning that into a huge index.
            const LRESULT at = SendDlgItemMessage(int(kConnectorList), CB_GETCURSEL, 0, 0);
            if (at >= 0 && size_t(at) < holder->entries.size())
                holder->selection = holder->entries[size_t(at)];
            holder->ApplyTo(m_machine);
        }
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED) {
        if (id == kBrowse) {
            OnBrowse();
            return TRUE;
        }
        if (id == kSaveAsProject) {
            m_machine.GetExportPart().SaveAsCorvan = IsDlgButtonChecked(int(kSaveAsProject)) == BST_CHECKED;
            UpdateEnabling();
            return TRUE;
        }
        ExportPlatform::TalbrookDataHolder* holder = ExportPlatform::CurrentConnector();
        if ((id == kIntoFolder || id == kSend) && holder) {
            // Both boxes are read whichever was clicked, and sending counts only with a machine
            // listed. ApplyTo then carries the flags to m_machine, the copy the caller gets.
            holder->intoFolder = IsDlgButtonChecked(int(kIntoFolder)) == BST_CHECKED;
            holder->send = IsDlgButtonChecked(int(kSend)) == BST_CHECKED && !holder->entries.empty();
            holder->ApplyTo(m_machine);
            UpdateEnabling();
            return TRUE;
        }
        if (id == kConnectorSettings && holder) {
            holder->Rebuild(m_machine);
            RefillConnectorList();
            return TRUE;
        }
        // Buttons and captions share their index: 6689, at index 1, opens the page 37113.
        for (int k = 0; k < 4; ++k)
            if (id == kPageButtons[k]) {
                OpenPage(kPageCaptions[k]);
                return TRUE;
            }
        if (id == kFormatPage) {
            // The page follows from the text id: format number 13 gives the text 34166 and the
            // page 36831, while 34418 and 37459 serve as both. The other texts SliceFormatText can
            // return are listed too, which leaves 36817 for 0.
            const UINT format = SliceFormatText(m_machine);
            const UINT page = format == 34331 ? 36830 : format == 34166 ? 36831 : format == 34167 ? 36832
                            : format == 36737 ? 36833 : format == 1432 ? 1433 : format == 40000 ? 40001
                            : format == 34185 ? 36851 : format == 34418 || format == 37459 ? format : 36817;
            OpenPage(page);
            return TRUE;
        }
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

void CDlgExportPlatform::OnOK()
{
    CString typed;
    // Read before the connector's branch, because GetPath builds the path to check from
    // m_projectName.
    GetDlgItemText(int(kProjectName), typed);
    m_projectName = static_cast<LPCWSTR>(typed);
    if (ExportPlatform::TalbrookDataHolder* holder = ExportPlatform::CurrentConnector(); holder && m_connectorShown) {
        if (const UINT problem = CheckPath(GetPath())) {
            AfxMessageBox(problem, MB_OK | MB_ICONWARNING);
            return;
        }
        // Works on m_machine itself; a false result keeps the dialog open for another try.
        if (!holder->ValidateAndAdjustParams(m_machine))
            return;
        EndDialog(IDOK);
        return;
    }
    GetDlgItemText(int(kPath), typed);
    std::wstring path = static_cast<LPCWSTR>(typed);
    if (const UINT problem = CheckPath(path)) {
        AfxMessageBox(problem, MB_OK | MB_ICONWARNING);
        return;
    }
    // NormalizeProjectPath stands first in the condition so that it completes the path whatever
    // the preference says. The folder is remembered only when that succeeded and the preference is
    // 1.
    if (ExportPlatform::NormalizeProjectPath(path) &&
        PreferenceValue<int32_t>(ExportPlatform::kWorkingFolders, L"show_advanced_options_every_file_dialog_export_platform", 0) == 1)
        SetPreferenceValue<std::wstring>(ExportPlatform::kWorkingFolders, L"export_platform_folder", ExportPlatform::FolderOf(path));
    m_path = path;
    m_folder = ExportPlatform::FolderOf(path);
    SetDlgItemText(int(kPath), m_path.c_str());
    EndDialog(IDOK);
}
