#include "ui/mainframe/support/TechSupportRequestDialog.h"

#include <filesystem>
#include <system_error>

#include "base/files/Directory.h"
#include "mfcext/CmdDispatch.h"
#include "model/operations/commands/PartsByMail.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/Format.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "ui/mainframe/profiles/SettingsProfileFile.h"
#include "ui/preferences/CPreferencesRP.h"

namespace TechSupportRequest {

namespace {

using SettingsProfile::Text;
namespace fs = std::filesystem;

constexpr unsigned kRequiredField = 40650;
constexpr unsigned kCaption = 40647;
constexpr unsigned kSaveQuestion = 40648;
constexpr unsigned kSaveFailed = 40649;
constexpr unsigned kProposedName = 40651;
constexpr unsigned kSaveFilter = 40652;
constexpr unsigned kSubject = 1534;
constexpr UINT kContactFrame = 6858;
constexpr UINT kSendAlongFrame = 6863;

const wchar_t* const kChapter = L"Dialog_Settings/TechSupportRequest";

std::function<SupportSources()>& Provider()
{
    static std::function<SupportSources()> provider;
    return provider;
}

SupportSources Sources()
{
    return Provider() ? Provider()() : SupportSources();
}

std::function<std::wstring()>& ConverterVersion()
{
    static std::function<std::wstring()> source;
    return source;
}

std::wstring Trimmed(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return std::wstring();
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

std::wstring ControlText(HWND dialog, int id)
{
    wchar_t buffer[8192] = {};
    ::GetDlgItemTextW(dialog, id, buffer, int(std::size(buffer)));
    return buffer;
}

struct TextField {
    int control;
    std::wstring SupportRequest::*field;
    const wchar_t* key; // null: not kept
};
const TextField kTexts[] = {
    {CDlgRequest::IDC_OFFICE, &SupportRequest::office, L"office"},
    {CDlgRequest::IDC_FIRST_NAME, &SupportRequest::firstName, L"first_name"},
    {CDlgRequest::IDC_LAST_NAME, &SupportRequest::lastName, L"last_name"},
    {CDlgRequest::IDC_COMPANY, &SupportRequest::company, L"company"},
    {CDlgRequest::IDC_EMAIL, &SupportRequest::email, L"email"},
    {CDlgRequest::IDC_PHONE, &SupportRequest::phone, L"phone"},
    {CDlgRequest::IDC_DESCRIPTION, &SupportRequest::description, nullptr},
};
struct FlagField {
    int control;
    bool SupportRequest::*field;
    const wchar_t* key;
    bool byDefault;
};
const FlagField kFlags[] = {
    {CDlgRequest::IDC_HISTORY, &SupportRequest::history, L"installation_history", true},
    {CDlgRequest::IDC_PREFERENCES, &SupportRequest::preferences, L"preferences", false},
    {CDlgRequest::IDC_GUI_PROFILE, &SupportRequest::guiProfile, L"gui_profiles", false},
    {CDlgRequest::IDC_PICTURES, &SupportRequest::pictures, L"screen_picture", false},
};

// The chapter with its elements, made on first use; null without preferences.
CPreferencesChapterRP* Chapter()
{
    CPreferencesRP* root = CPreferencesRP::GetInstance();
    if (!root)
        return nullptr;
    for (const TextField& t : kTexts)
        if (t.key)
            root->EnsureElement(kChapter, t.key, std::wstring());
    for (const FlagField& f : kFlags)
        root->EnsureElement(kChapter, f.key, f.byDefault);
    return root->EnsureChapterPath(kChapter);
}

template <class T>
CPreferencesElementSimpleRP<T>* Element(CPreferencesChapterRP* chapter, const wchar_t* key)
{
    return chapter ? dynamic_cast<CPreferencesElementSimpleRP<T>*>(chapter->FindElement(key)) : nullptr;
}

void Remove(const std::wstring& path)
{
    std::error_code ignored;
    fs::remove(hvn::win::ToFsPath(path), ignored);
}

} // namespace

const std::array<std::pair<const wchar_t*, const wchar_t*>, 9>& SupportOffices()
{
    // Deployment configuration: the offices and the addresses their support reads.
    static const std::array<std::pair<const wchar_t*, const wchar_t*>, 9> offices = {{
        {L"Harrowgrove Germany", L"support.de@harrowgrove.example"},
        {L"Harrowgrove Austria", L"support.de@harrowgrove.example"},
        {L"Harrowgrove Switzerland", L"support.de@harrowgrove.example"},
        {L"Harrowgrove United Kingdom", L"support.uk@harrowgrove.example"},
        {L"Harrowgrove France", L"support.fr@harrowgrove.example"},
        {L"Harrowgrove Italy", L"support.it@harrowgrove.example"},
        {L"Harrowgrove USA", L"support.us@harrowgrove.example"},
        {L"Harrowgrove Japan", L"support.jp@harrowgrove.example"},
        {L"Harrowgrove other countries", L"support@harrowgrove.example"},
    }};
    return offices;
}

std::wstring OfficeAddress(const std::wstring& name)
{
    for (const auto& [office, address] : SupportOffices())
        if (name == office)
            return address;
    return std::wstring();
}

void BindTechSupportRequest(MFCA::CmdMessageDispatcher& dispatcher)
{
    MFCA::SetCommandHandler(dispatcher, 32774, 0, +[] {
        CDlgRequest dialog(AfxGetMainWnd());
        dialog.DoModal();
    });
}

void SetSourcesProvider(std::function<SupportSources()> provider)
{
    Provider() = std::move(provider);
}

void SetConverterVersionSource(std::function<std::wstring()> source)
{
    ConverterVersion() = std::move(source);
}

BOOL CDlgRequest::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    // The contact frame stays open; what goes along can be folded away.
    AddDropContainer(nullptr, kContactFrame, false, false, true);
    AddDropContainer(nullptr, kSendAlongFrame, true, true, true);
    InitDropContainers();
    m_facts = GatherSupportFacts(ConverterVersion() ? ConverterVersion()() : std::wstring());
    LoadFromSettings();
    _ShowControls();
    HWND offices = ::GetDlgItem(m_hWnd, IDC_OFFICE);
    for (const auto& office : SupportOffices())
        ::SendMessageW(offices, CB_ADDSTRING, 0, LPARAM(office.first));
    const LRESULT found = m_request.office.empty()
                              ? LRESULT(CB_ERR)
                              : ::SendMessageW(offices, CB_SELECTSTRING, WPARAM(-1), LPARAM(m_request.office.c_str()));
    if (found == CB_ERR)
        ::SetWindowTextW(offices, L"");
    ::SetFocus(found == CB_ERR ? offices : ::GetDlgItem(m_hWnd, IDC_DESCRIPTION));
    return FALSE;
}

void CDlgRequest::LoadFromSettings()
{
    CPreferencesChapterRP* chapter = Chapter();
    for (const TextField& t : kTexts)
        if (t.key)
            if (auto* e = Element<std::wstring>(chapter, t.key))
                m_request.*t.field = e->GetValue();
    for (const FlagField& f : kFlags) {
        auto* e = Element<bool>(chapter, f.key);
        m_request.*f.field = e ? e->GetValue() : f.byDefault;
    }
}

void CDlgRequest::StoreToSettings()
{
    CPreferencesChapterRP* chapter = Chapter();
    for (const TextField& t : kTexts)
        if (t.key)
            if (auto* e = Element<std::wstring>(chapter, t.key))
                e->SetValue(m_request.*t.field);
    for (const FlagField& f : kFlags)
        if (auto* e = Element<bool>(chapter, f.key))
            e->SetValue(m_request.*f.field);
}

void CDlgRequest::_ShowControls()
{
    for (const TextField& t : kTexts)
        ::SetDlgItemTextW(m_hWnd, t.control, (m_request.*t.field).c_str());
    for (const FlagField& f : kFlags)
        ::CheckDlgButton(m_hWnd, f.control, m_request.*f.field ? BST_CHECKED : BST_UNCHECKED);
}

void CDlgRequest::_ReadControls()
{
    for (const TextField& t : kTexts)
        m_request.*t.field = ControlText(m_hWnd, t.control);
    for (const FlagField& f : kFlags)
        m_request.*f.field = ::IsDlgButtonChecked(m_hWnd, f.control) == BST_CHECKED;
}

void CDlgRequest::OnOK()
{
    _ReadControls();
    for (int control : {int(IDC_OFFICE), int(IDC_FIRST_NAME), int(IDC_LAST_NAME), int(IDC_COMPANY), int(IDC_EMAIL),
                        int(IDC_DESCRIPTION)}) {
        if (!Trimmed(ControlText(m_hWnd, control)).empty())
            continue;
        ::MessageBoxW(m_hWnd, Text(kRequiredField).c_str(), Text(kCaption).c_str(), MB_ICONERROR | MB_OK);
        ::SetFocus(::GetDlgItem(m_hWnd, control));
        return;
    }
    if (_SendMail()) {
        StoreToSettings();
        EndDialog(IDOK);
        return;
    }
    const std::wstring address = OfficeAddress(m_request.office);
    const std::wstring question = hvn::win::FormatW(Text(kSaveQuestion).c_str(), address.c_str());
    if (::MessageBoxW(m_hWnd, question.c_str(), Text(kCaption).c_str(), MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    if (_SaveToFile()) {
        StoreToSettings();
        EndDialog(IDOK);
    }
}

bool CDlgRequest::_SendMail()
{
    CMapiMessage mail;
    mail.lists[0].emplace_back(OfficeAddress(m_request.office), OfficeAddress(m_request.office));
    mail.subject = Text(kSubject);
    mail.noteText = BuildRequestMailBody(m_request, m_facts);

    const std::wstring temp = MDirectory::GetTemporaryFileName(L"sup");
    if (temp.empty())
        return false;
    Remove(temp);
    const std::wstring html = temp + L".html";
    {
        const std::string text = BuildRequestHtml(m_request, m_facts);
        std::FILE* file = std::fopen(hvn::win::ToFsPath(html).c_str(), "wbx");
        if (!file)
            return false;
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        if (std::fclose(file) != 0 || !written) {
            Remove(html);
            return false;
        }
    }
    mail.Attachments().emplace_back(L"", html);
    std::wstring archive;
    if (m_request.AnyOption()) {
        archive = BuildAdditionalInfoZip(html, m_request, Sources());
        // A mail without the data the user chose to send is no request sent: the caller
        // offers to save it instead, where the same failure is reported.
        if (archive.empty()) {
            Remove(html);
            return false;
        }
        mail.Attachments().emplace_back(L"", archive);
    }
    const bool sent = mail.LoadMapi() && mail.Send(m_hWnd);
    if (!archive.empty())
        Remove(archive);
    // The request holds the user's personal data: it does not stay in the temporary folder.
    Remove(html);
    return sent;
}

bool CDlgRequest::_SaveToFile()
{
    const std::wstring address = OfficeAddress(m_request.office);
    const std::wstring name = hvn::win::FormatW(Text(kProposedName).c_str(), address.c_str());
    const std::wstring filter = Text(kSaveFilter);
    CFileDialog dialog(FALSE, L"zip", name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), this);
    if (dialog.DoModal() != IDOK)
        return false;
    const std::wstring path = dialog.GetPathName().GetString();
    if (SaveSupportZip(path, BuildRequestHtml(m_request, m_facts), m_request, Sources()))
        return true;
    ::MessageBoxW(m_hWnd, Text(kSaveFailed).c_str(), Text(kCaption).c_str(), MB_ICONERROR | MB_OK);
    return false;
}

} // namespace TechSupportRequest
