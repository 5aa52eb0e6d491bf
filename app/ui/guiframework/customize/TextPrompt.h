#pragma once
// The one-line prompt with which the customise dialogs ask for a name, and the ids their new
// toolbars and menus take from it.
#include <functional>
#include <string>

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"

template <class T>
class DlgPrimitivesImp;

// The dialog of template 2006: a title, a prompt and one edit line holding the value.
template <>
class DlgPrimitivesImp<CString> : public CDialog {
public:
    static constexpr UINT IDD = 2006;
    static constexpr UINT kPrompt = 1001;
    static constexpr UINT kValue = 1002;

    DlgPrimitivesImp(const CString& title, const CString& value, const CString& prompt, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_value;

private:
    CString m_title;
    CString m_prompt;
};

// OK: the edited text replaces `value` and the answer is true; Cancel leaves it as it was.
bool AskForText(const CString& title, CString& value, const CString& prompt, CWnd* parent = nullptr);

// Names compare case-blind in this program.
bool SameName(const std::wstring& a, const std::wstring& b);
// "Custom." + the name, made unique (case-blind) against the ids `taken` knows by a number
// after it: a renamed toolbar keeps the id of its first name, which a new one may ask for.
std::wstring UniqueCustomId(const std::wstring& name, const std::function<bool(const std::wstring&)>& taken);
