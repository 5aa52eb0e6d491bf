#pragma once
// The prompt of the report's value tags: a prompt written in the template, possibly over
// several lines, above an edit field for the user's value. The dialog grows to its prompt.
#include <string>

#include "platform/mfc/CDialog.h"

namespace reports {

class CDlgUserDef : public CDialog {
public:
    static constexpr UINT kTemplate = 717;
    static constexpr UINT kPrompt = 4245, kValue = 4246;
    static constexpr UINT kCaptionText = 34533, kPromptText = 34534;

    explicit CDlgUserDef(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    CString m_caption;
    CString m_prompt;
    CString m_value;
};

// "\n" written as two characters becomes a line feed.
std::wstring ExpandLineBreaks(const std::wstring& prompt);

// The prompt dialog over the main window (brought to the front first): true with the
// typed value on OK.
bool AskUserValueWithDialog(const std::wstring& prompt, const std::wstring& caption, std::wstring& value);
// Through the report services' answerer when one is installed, else the dialog. Cancel
// gives an empty value.
std::wstring AskUserValue(const std::wstring& prompt, const std::wstring& caption);

// The text between the first two double quotes; empty without them.
std::wstring QuotedPrompt(const std::wstring& text);

} // namespace reports
