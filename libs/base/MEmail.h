#pragma once
// One mail message for the mail client's compose window (MEmail), and the sender that
// can also deliver without a window (EMailSender). Both go through the platform's mail
// transport; without one there is no mail system.
// Result codes: 0 success, 1 attachment problem, 2 unknown recipient, 3 recipient
// problem, 4 logon failure, 5 general failure, 6 no mail system, 7 cancelled by the user.
#include <memory>
#include <string>
#include <vector>

#include "base/BaseExport.h"
#include "common/files/MFileName.h"
#include "platform/win/Types.h"

class HVN_BASE_API MEmail {
public:
    enum ERR_VALUE {
        ERR_OK = 0,
        ERR_ATTACHMENT = 1,
        ERR_UNKNOWN_RECIPIENT = 2,
        ERR_RECIPIENT = 3,
        ERR_LOGON = 4,
        ERR_GENERAL = 5,
        ERR_NO_MAIL_SYSTEM = 6,
        ERR_CANCELLED = 7,
    };

    MEmail() = default;
    // Copies own their records: a copy outlives its source.
    MEmail(const MEmail&) = default;
    MEmail& operator=(const MEmail&) = default;
    virtual ~MEmail() = default;

    void SetSubject(const std::wstring& subject) { m_subject = subject; }
    void SetBody(const std::wstring& body) { m_body = body; }
    // recipientClass: 1 To, 2 Cc, 3 Bcc.
    void AddRecipient(const std::wstring& nameOrAddress, WORD recipientClass);
    void AddAttachment(const MFileName& path);
    void AddAttachment(const MFileName& path, const MFileName& displayName);
    // Opens the mail client's compose window with the message; the content stays.
    ERR_VALUE Send();

    size_t GetRecipientCount() const { return m_recipients.size(); }
    size_t GetAttachmentCount() const { return m_attachments.size(); }

private:
    struct Recipient {
        ULONG recipientClass;
        std::string name; // ANSI code page
    };
    struct Attachment {
        std::string path;        // ANSI code page
        std::string displayName; // empty: none
        bool hasDisplayName;
    };

    std::wstring m_subject;
    std::wstring m_body;
    std::vector<Attachment> m_attachments;
    std::vector<Recipient> m_recipients;
};

class HVN_BASE_API EMailSender {
public:
    enum ErrorCode {
        OK = 0,
        ATTACHMENT = 1,
        UNKNOWN_RECIPIENT = 2,
        RECIPIENT = 3,
        LOGON = 4,
        GENERAL = 5,
        CANCELLED = 7,
    };
    enum RecipientType { TO = 1, CC = 2, BCC = 3 };

    EMailSender() : EMailSender(true) {}
    explicit EMailSender(bool showSendDialog);
    EMailSender(const EMailSender&) = delete;
    EMailSender& operator=(const EMailSender&) = delete;
    ~EMailSender();

    // Once the state is not OK every call returns it and does nothing.
    ErrorCode AddRecipient(const std::wstring& nameOrAddress, RecipientType type);
    ErrorCode AddAttachment(const std::wstring& path);
    ErrorCode AddAttachment(const std::wstring& path, const std::wstring& displayName);
    ErrorCode SetSubject(const std::wstring& subject);
    ErrorCode SetBody(const std::wstring& body);
    ErrorCode Send();

    ErrorCode GetState() const;
    void SetShowSendDialog(bool show);
    bool GetShowSendDialog() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
