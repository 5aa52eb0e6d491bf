#pragma once
// Mail through the machine's mail client. There is none here: a transport installed by
// the host (a recording double in tests, a sender for a configured program later) takes
// each message. Without a transport there is no mail system.
// MAPISendMail takes the Simple MAPI record with ANSI texts, as on Windows.
#include <string>
#include <vector>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

#define SUCCESS_SUCCESS 0u
#define MAPI_USER_ABORT 1u
#define MAPI_E_FAILURE 2u
#define MAPI_E_LOGIN_FAILURE 3u
#define MAPI_E_TOO_MANY_RECIPIENTS 10u
#define MAPI_E_ATTACHMENT_NOT_FOUND 11u
#define MAPI_E_ATTACHMENT_OPEN_FAILURE 12u
#define MAPI_E_UNKNOWN_RECIPIENT 14u
#define MAPI_E_BAD_RECIPTYPE 25u

#define MAPI_ORIG 0u
#define MAPI_TO 1u
#define MAPI_CC 2u
#define MAPI_BCC 3u

#define MAPI_LOGON_UI 0x1u
#define MAPI_DIALOG 0x8u

struct MapiRecipDesc {
    ULONG ulReserved;
    ULONG ulRecipClass;
    LPSTR lpszName;
    LPSTR lpszAddress;
    ULONG ulEIDSize;
    LPVOID lpEntryID;
};

struct MapiFileDesc {
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    LPSTR lpszPathName;
    LPSTR lpszFileName;
    LPVOID lpFileType;
};

struct MapiMessage {
    ULONG ulReserved;
    LPSTR lpszSubject;
    LPSTR lpszNoteText;
    LPSTR lpszMessageType;
    LPSTR lpszDateReceived;
    LPSTR lpszConversationID;
    ULONG flFlags;
    MapiRecipDesc* lpOriginator;
    ULONG nRecipCount;
    MapiRecipDesc* lpRecips;
    ULONG nFileCount;
    MapiFileDesc* lpFiles;
};

extern "C" {
// MAPI_E_FAILURE without a transport.
HVN_PLATFORM_API ULONG MAPISendMail(ULONG_PTR session, ULONG_PTR uiParam, MapiMessage* message, ULONG flags,
                                    ULONG reserved);
}

namespace hvn::win {

struct MailMessage {
    struct Recipient {
        ULONG recipientClass;
        std::wstring name;
    };
    struct Attachment {
        std::wstring path;
        std::wstring name; // empty: the file's own name
    };
    std::wstring subject;
    std::wstring body;
    std::vector<Recipient> recipients;
    std::vector<Attachment> attachments;
    bool showDialog = true; // the user sees the message and sends or cancels it
    bool fileArray = false; // the sender passed an array of files (possibly empty)
    ULONG flags = 0;        // as the sender passed them (MAPI_LOGON_UI, MAPI_DIALOG)
};

class HVN_PLATFORM_API IMailTransport {
public:
    virtual ~IMailTransport();
    // A Simple MAPI result (SUCCESS_SUCCESS, MAPI_USER_ABORT, MAPI_E_...).
    virtual ULONG Send(const MailMessage& message) = 0;
};

// Installs the transport (not owned); null removes it. Returns the previous one.
HVN_PLATFORM_API IMailTransport* SetMailTransport(IMailTransport* transport);
HVN_PLATFORM_API IMailTransport* GetMailTransport();

} // namespace hvn::win
