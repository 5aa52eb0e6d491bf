/*
 * Two ways to send a mail message. MEmail converts recipients and attachments to the ANSI code
 * page as they are added, and its Send lays out Simple MAPI structures that point into those
 * records and calls MAPISendMail under a MailModalScope. EMailSender collects a wide-character
 * message instead and hands it to the transport that GetMailTransport returns. Its state gates the
 * work: the first error recorded there is what later calls that add content or send give back,
 * leaving the message as it was. Both classes ask for the transport before they send.
 */
#include "base/system/MEmail.h"

#include <cstdio>

#include "platform/win/CodePage.h"
#include "platform/win/window/Input.h"
#include "platform/win/shell/Mail.h"
#include "platform/win/files/Paths.h"

namespace {

std::string ToAnsi(const std::wstring& text)
{
    return hvn::win::WideToAnsi(text);
}

MEmail::ERR_VALUE MapSimpleResult(ULONG result)
{
    switch (result) {
    case SUCCESS_SUCCESS: return MEmail::ERR_OK;
    case MAPI_USER_ABORT: return MEmail::ERR_CANCELLED;
    case MAPI_E_LOGIN_FAILURE: return MEmail::ERR_LOGON;
    case MAPI_E_TOO_MANY_RECIPIENTS: return MEmail::ERR_RECIPIENT;
    case MAPI_E_ATTACHMENT_NOT_FOUND:
    case MAPI_E_ATTACHMENT_OPEN_FAILURE: return MEmail::ERR_ATTACHMENT;
    case MAPI_E_UNKNOWN_RECIPIENT:
    case MAPI_E_BAD_RECIPTYPE: return MEmail::ERR_UNKNOWN_RECIPIENT;
    default: return MEmail::ERR_GENERAL;
    }
}

// While the mail client's window is up the program takes no input: the wait cursor shows,
// the owner window holds the mouse capture, has no focus and is disabled; afterwards it
// is enabled, activated and focused again.
class MailModalScope {
public:
    MailModalScope()
    {
        m_cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        HWND active = GetActiveWindow();
        m_owner = active ? GetAncestor(active, GA_ROOT) : nullptr;
        if (!m_owner)
            return;
        // Disabling cancels a capture, so the capture is taken after it.
        SetFocus(nullptr);
        // EnableWindow returns nonzero when the window was already disabled, so m_reenable is true
        // only if this scope did the disabling. An owner that came in disabled is left disabled by
        // the destructor.
        m_reenable = !EnableWindow(m_owner, FALSE);
        SetCapture(m_owner);
    }
    ~MailModalScope()
    {
        // The owner may have been destroyed while the mail window was up, so the stored handle is
        // tested before use. It is enabled ahead of SetActiveWindow and SetFocus because a
        // disabled window cannot take the keyboard focus.
        if (m_owner && IsWindow(m_owner)) {
            ReleaseCapture();
            if (m_reenable)
                EnableWindow(m_owner, TRUE);
            SetActiveWindow(m_owner);
            SetFocus(m_owner);
        }
        SetCursor(m_cursor);
    }
    MailModalScope(const MailModalScope&) = delete;
    MailModalScope& operator=(const MailModalScope&) = delete;

    HWND Owner() const { return m_owner; }

private:
    HCURSOR m_cursor = nullptr;
    HWND m_owner = nullptr;
    bool m_reenable = false;
};

} // namespace

void MEmail::AddRecipient(const std::wstring& nameOrAddress, WORD recipientClass)
{
    m_recipients.push_back({recipientClass, ToAnsi(nameOrAddress)});
}

void MEmail::AddAttachment(const MFileName& path)
{
    m_attachments.push_back({ToAnsi(path.GET()), std::string(), false});
}

void MEmail::AddAttachment(const MFileName& path, const MFileName& displayName)
{
    const std::string name = ToAnsi(displayName.GET());
    m_attachments.push_back({ToAnsi(path.GET()), name, true});
}

MEmail::ERR_VALUE MEmail::Send()
{
    if (!hvn::win::GetMailTransport())
        return ERR_NO_MAIL_SYSTEM;
    // The MAPI structures below hold raw pointers into these two strings and into the member
    // records. The strings must stay alive, and m_recipients and m_attachments unchanged, until
    // MAPISendMail returns.
    std::string subject = ToAnsi(m_subject), body = ToAnsi(m_body);
    std::vector<MapiRecipDesc> recipients;
    for (Recipient& r : m_recipients)
        recipients.push_back({0, r.recipientClass, r.name.data(), nullptr, 0, nullptr});
    std::vector<MapiFileDesc> files;
    for (Attachment& a : m_attachments)
        files.push_back({0, 0, 0xFFFFFFFFu, a.path.data(), a.hasDisplayName ? a.displayName.data() : nullptr, nullptr});
    MapiMessage message{};
    message.lpszSubject = subject.data();
    message.lpszNoteText = body.data();
    message.nRecipCount = static_cast<ULONG>(recipients.size());
    message.lpRecips = recipients.empty() ? nullptr : recipients.data();
    message.nFileCount = static_cast<ULONG>(files.size());
    message.lpFiles = files.empty() ? nullptr : files.data();
    // Declared last, so it is destroyed first: the result is mapped, then the owner window comes
    // back, and after that the message buffers go away.
    MailModalScope modal;
    return MapSimpleResult(MAPISendMail(0, reinterpret_cast<ULONG_PTR>(modal.Owner()), &message,
                                        MAPI_LOGON_UI | MAPI_DIALOG, 0));
}

struct EMailSender::Impl {
    bool showSendDialog;
    // Sticky: once it differs from OK nothing in this class sets it back, so one EMailSender is of
    // no further use after a failure or a cancelled send.
    ErrorCode state = OK;
    hvn::win::MailMessage message;
};

EMailSender::EMailSender(bool showSendDialog) : m_impl(std::make_unique<Impl>())
{
    m_impl->showSendDialog = showSendDialog;
    // No mail system: the logon fails.
    if (!hvn::win::GetMailTransport())
        m_impl->state = LOGON;
}

EMailSender::~EMailSender() = default;

EMailSender::ErrorCode EMailSender::GetState() const
{
    return m_impl->state;
}

void EMailSender::SetShowSendDialog(bool show)
{
    m_impl->showSendDialog = show;
}

bool EMailSender::GetShowSendDialog() const
{
    return m_impl->showSendDialog;
}

EMailSender::ErrorCode EMailSender::AddRecipient(const std::wstring& nameOrAddress, RecipientType type)
{
    if (m_impl->state != OK)
        return m_impl->state;
    if (nameOrAddress.empty() || type < TO || type > BCC)
        return m_impl->state = RECIPIENT;
    m_impl->message.recipients.push_back({static_cast<ULONG>(type), nameOrAddress});
    return OK;
}

EMailSender::ErrorCode EMailSender::AddAttachment(const std::wstring& path)
{
    // "C:\docs\a.txt" has its last separator at index 7, so the display name is "a.txt". Without a
    // separator the whole path serves as the name.
    const size_t slash = path.find_last_of(L"\\/");
    return AddAttachment(path, slash == std::wstring::npos ? path : path.substr(slash + 1));
}

EMailSender::ErrorCode EMailSender::AddAttachment(const std::wstring& path, const std::wstring& displayName)
{
    if (m_impl->state != OK)
        return m_impl->state;
    // Opened and closed at once, just to learn that the file can be read. A bad path is thus
    // reported here as ATTACHMENT and not later by the transport.
    FILE* file = std::fopen(hvn::win::ToFsPath(std::wstring_view(path)).c_str(), "rb");
    if (!file)
        return m_impl->state = ATTACHMENT;
    std::fclose(file);
    m_impl->message.attachments.push_back({path, displayName});
    return OK;
}

EMailSender::ErrorCode EMailSender::SetSubject(const std::wstring& subject)
{
    if (m_impl->state != OK)
        return m_impl->state;
    m_impl->message.subject = subject;
    return OK;
}

EMailSender::ErrorCode EMailSender::SetBody(const std::wstring& body)
{
    if (m_impl->state != OK)
        return m_impl->state;
    m_impl->message.body = body;
    return OK;
}

EMailSender::ErrorCode EMailSender::Send()
{
    if (m_impl->state != OK)
        return m_impl->state;
    hvn::win::IMailTransport* transport = hvn::win::GetMailTransport();
    if (!transport)
        return m_impl->state = LOGON;
    m_impl->message.showDialog = m_impl->showSendDialog;
    m_impl->message.fileArray = !m_impl->message.attachments.empty();
    const ULONG result = transport->Send(m_impl->message);
    if (result == SUCCESS_SUCCESS)
        return OK;
    // Success leaves the state OK, so the same message can be sent again. Cancelling is recorded
    // like an error and blocks further sends.
    return m_impl->state = (result == MAPI_USER_ABORT ? CANCELLED : GENERAL);
}
