#pragma once
// Small modal dialogs many commands share: a question with Yes, Yes to all and No; a
// yes/no question the user can turn off; and the request for a new name, which grows to
// show a long current name and lets the caller refuse a name without closing.
#include <string>

#include "ui/controlkit/dialogs/CDialogCorvan.h"

class CDlgYesToAll : public CDialogCorvan {
public:
    static constexpr UINT kTemplateId = 1142;
    static constexpr int kYesToAll = 5409;

    explicit CDlgYesToAll(const std::wstring& question, CWnd* parent = nullptr);

    std::wstring m_question;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Yes, No and Yes to all end the dialog with their own ids.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CDlgYesNoNeverAskAgain : public CDialogCorvan {
public:
    static constexpr UINT kTemplateId = 1255;

    CDlgYesNoNeverAskAgain(const std::wstring& title, const std::wstring& question, CWnd* parent = nullptr);

    std::wstring m_title;
    std::wstring m_question;
    bool m_neverAskAgain = false;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// Judges a proposed name; it tells the user itself why it refuses one.
class IRenameValidator {
public:
    virtual ~IRenameValidator() = default;
    virtual bool IsValidName(const std::wstring& name) = 0;
};

class CDlgRename : public CDialogCorvan {
public:
    static constexpr UINT kTemplateId = 117;
    static constexpr int kMaxGrowth = 400;

    CDlgRename(const std::wstring& title, const std::wstring& name, IRenameValidator* validator = nullptr,
               CWnd* parent = nullptr);

    std::wstring m_title;
    std::wstring m_name;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    void WidenForName();

    IRenameValidator* m_validator;
};

namespace questiondialogs {
// Control ids of the templates.
constexpr int kQuestionText = 5720;
constexpr int kNeverAskAgain = 1402;
constexpr int kDropPlaceholder = 5580;
constexpr int kNameEdit = 1017;
} // namespace questiondialogs
