#pragma once
// Parts of the active data set attached to a new e-mail in the user's mail program, as STL
// files or compressed part containers. The files are written into a private folder made
// for the command and removed once the mail program has taken the message.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/Types.h"
#include "platform/win/shell/Mail.h"

namespace CorvanCore {
class Part;
}

class CMailMessage {
public:
    virtual ~CMailMessage() = default;
    // True when the message was handed over to the mail program.
    virtual bool Send(HWND parent) = 0;

    std::wstring subject;
    std::wstring noteText;
    // (display name, file path); the fourth list holds the attachments.
    std::vector<std::pair<std::wstring, std::wstring>> lists[4];
};

// Through the system's simple mail interface ("MAPI32.DLL", loaded on the first send and
// freed with the message): texts in the ANSI code page, empty ones passed as none, the
// logon and compose dialogs asked for (flags 9).
class CMapiMessage : public CMailMessage {
public:
    static constexpr ULONG SEND_FLAGS = 0x1u | 0x8u;
    CMapiMessage() = default;
    ~CMapiMessage() override;
    CMapiMessage(const CMapiMessage&) = delete;
    CMapiMessage& operator=(const CMapiMessage&) = delete;

    // Whether the library and its entry MAPISendMail are there; without the entry the
    // library is freed again.
    bool LoadMapi();
    // Without the library or its entry nothing is sent (result MAPI_E_FAILURE).
    bool Send(HWND parent) override;
    std::vector<std::pair<std::wstring, std::wstring>>& Attachments() { return lists[3]; }

    ULONG result = 0;
    ULONG lastFlags = 0;

private:
    using SendMailEntry = ULONG (*)(ULONG_PTR, ULONG_PTR, MapiMessage*, ULONG, ULONG);
    HMODULE m_library = nullptr;
    SendMailEntry m_sendMail = nullptr;
};

struct MailAttachmentChoice {
    enum Format : int32_t { Stl = 0, Compressed = 1 };
    std::vector<CorvanCore::Part*> parts;
    int32_t format = Stl;
    bool oneFile = false;
    std::wstring fileName; // the one file's name, without extension
    std::wstring password; // never logged
    bool selfExtracting = false;
};

// The attachment dialog and the compressed part-container writer belong to the tool
// dialogs and the document; they install these.
struct PartsByMailServices {
    // False: cancelled. Unset: a prompter question of kind "AttachmentSelect" (see
    // SendPartsByMail).
    std::function<bool(const std::vector<CorvanCore::Part*>& candidates, MailAttachmentChoice& choice)> chooseAttachments;
    std::function<bool(const std::vector<CorvanCore::Part*>& parts, const std::wstring& path,
                       const std::wstring& password, bool selfExtracting)>
        writePartContainer;
};
PartsByMailServices& GetPartsByMailServices();

// The command's UI state: at least one part in the active data set.
bool CanSendPartsByMail();
// The command: the attachment choice, the contract (no assemblies), the files, the message.
// Without an installed attachment dialog the prompter is asked: OK takes every part, its
// text names the format ("stl", "cvx" or "exe") and, after '|', one file for all. Returns whether a message was handed to the mail interface; `message`
// receives it when given.
bool SendPartsByMail(CMapiMessage* message = nullptr);
// A part name as a file title: path separators and characters a file name cannot hold
// become '_'.
std::wstring MakeFileTitle(const std::wstring& name);
