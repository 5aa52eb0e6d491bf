#pragma once
// The technical-support request: the user picks a support office, enters contact data and
// the problem and chooses what else goes along; the request goes to the office through the
// user's mail program or, when no mail was sent, into one zip file. The contact data and
// choices are kept in the preference chapter "TechSupportRequest" for the next request.
#include <array>
#include <functional>
#include <string>
#include <utility>

#include "ui/mainframe/support/SupportRequestContents.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace MFCA {
class CmdMessageDispatcher;
}

namespace TechSupportRequest {

// The offices' display names and support addresses, in their fixed order.
const std::array<std::pair<const wchar_t*, const wchar_t*>, 9>& SupportOffices();
// The address of the first office named exactly `name`; empty for any other name.
std::wstring OfficeAddress(const std::wstring& name);

// Binds "Help.TechSupportRequest" (32774) on a dispatcher (the document's, which holds it
// as pending until the frame is made): the command runs the request dialog modally.
void BindTechSupportRequest(MFCA::CmdMessageDispatcher& dispatcher);

// Where the additional entries come from; the frame fills it (default: nothing known).
void SetSourcesProvider(std::function<SupportSources()> provider);
// Where the outside CAD converter's version comes from (the shell's converter holder); without
// a source, or when it answers empty, the request names no converter.
void SetConverterVersionSource(std::function<std::wstring()> source);

class CDlgRequest : public CDialogCorvan {
public:
    enum : int {
        IDD = 1473,
        IDC_OFFICE = 6852,
        IDC_FIRST_NAME = 6853,
        IDC_LAST_NAME = 6854,
        IDC_COMPANY = 6851,
        IDC_EMAIL = 6855,
        IDC_PHONE = 6856,
        IDC_DESCRIPTION = 6857,
        IDC_HISTORY = 6861,
        IDC_PREFERENCES = 6865,
        IDC_GUI_PROFILE = 6862,
        IDC_PICTURES = 6864,
    };
    explicit CDlgRequest(CWnd* parent = nullptr) : CDialogCorvan(IDD, parent) {}

    const SupportRequest& Request() const { return m_request; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    virtual void LoadFromSettings();
    virtual void StoreToSettings();

private:
    void _ReadControls();
    void _ShowControls();
    bool _SendMail();
    bool _SaveToFile();

    SupportRequest m_request;
    SupportFacts m_facts;
};

} // namespace TechSupportRequest
