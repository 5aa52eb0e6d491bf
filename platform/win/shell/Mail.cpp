/*
 * Turns a Simple MAPI record into a MailMessage with wide texts and hands it to the one installed
 * transport, whose result goes back to the caller unchanged.
 */
#include "platform/win/shell/Mail.h"

#include <atomic>

#include "platform/win/CodePage.h"

namespace hvn::win {

IMailTransport::~IMailTransport() = default;

namespace {
// Atomic, so installing and sending may happen on different threads; the pointer is not owned, so
// a transport must outlive any send still using it.
std::atomic<IMailTransport*> g_transport{nullptr};

std::wstring Ansi(LPCSTR text)
{
    return text ? AnsiToWide(std::string_view(text)) : std::wstring();
}
} // namespace

IMailTransport* SetMailTransport(IMailTransport* transport)
{
    return g_transport.exchange(transport);
}

IMailTransport* GetMailTransport()
{
    return g_transport.load();
}

} // namespace hvn::win

extern "C" ULONG MAPISendMail(ULONG_PTR, ULONG_PTR, MapiMessage* message, ULONG flags, ULONG)
{
    hvn::win::IMailTransport* transport = hvn::win::GetMailTransport();
    if (!transport || !message)
        return MAPI_E_FAILURE;
    hvn::win::MailMessage mail;
    mail.subject = hvn::win::Ansi(message->lpszSubject);
    mail.body = hvn::win::Ansi(message->lpszNoteText);
    // A null array counts as empty whatever its count says.
    for (ULONG i = 0; message->lpRecips && i < message->nRecipCount; ++i)
        mail.recipients.push_back({message->lpRecips[i].ulRecipClass, hvn::win::Ansi(message->lpRecips[i].lpszName)});
    for (ULONG i = 0; message->lpFiles && i < message->nFileCount; ++i)
        mail.attachments.push_back(
            {hvn::win::Ansi(message->lpFiles[i].lpszPathName), hvn::win::Ansi(message->lpFiles[i].lpszFileName)});
    mail.showDialog = (flags & MAPI_DIALOG) != 0;
    mail.flags = flags;
    // Keeps a null file array apart from one with no entries.
    mail.fileArray = message->lpFiles != nullptr;
    return transport->Send(mail);
}
