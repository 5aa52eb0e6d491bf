#pragma once
// A topic page in a resizable dynamic dialog with a row of push buttons under it, taken from
// a table that ends with a record of null text or id 0. A button ends the dialog with its id
// or goes to the _OnButtonClicked hook, after the page has committed its values where the
// record asks. Ids 1 and 2 are OK and Cancel; the others are the application's.
#include <cstdint>
#include <vector>

#include "dyndialog/dialogs/CDialogDynamic.h"
#include "dyndialog/layout/GridLayout.h"
#include "guicontrols/resize/WCtrlSizing.h"

class MTopicPage;
class CButton;

struct CDialogDynamicAttributesButtonInfo {
    const wchar_t* text; // null ends the table
    uint32_t id;         // 0 ends the table
    bool updateValues;   // the page commits first; a refusal cancels the click
    bool endDialog;      // the dialog then ends with the id
};

// The ready-made rows, left to right.
HVN_DYNDIALOG_API extern const CDialogDynamicAttributesButtonInfo* const g_button_ok;
HVN_DYNDIALOG_API extern const CDialogDynamicAttributesButtonInfo* const g_button_close;
HVN_DYNDIALOG_API extern const CDialogDynamicAttributesButtonInfo* const g_button_okcancel;
HVN_DYNDIALOG_API extern const CDialogDynamicAttributesButtonInfo* const g_button_okcancelapply;
HVN_DYNDIALOG_API extern const CDialogDynamicAttributesButtonInfo* const g_button_yesno;
HVN_DYNDIALOG_API extern const CDialogDynamicAttributesButtonInfo* const g_button_yesnocancel;
HVN_DYNDIALOG_API extern const CDialogDynamicAttributesButtonInfo* const g_button_yesyestoallnonotoall;
HVN_DYNDIALOG_API extern const CDialogDynamicAttributesButtonInfo* const g_button_yesyestoallskipcancel;
HVN_DYNDIALOG_API extern const CDialogDynamicAttributesButtonInfo* const g_button_yesyestoallnonotoallcancel;
HVN_DYNDIALOG_API extern const CDialogDynamicAttributesButtonInfo* const g_button_okoktoallskipcancel;
HVN_DYNDIALOG_API extern const CDialogDynamicAttributesButtonInfo* const g_button_applyclose;

class HVN_DYNDIALOG_API CDialogDynamicAttributes : public CDialogDynamic {
public:
    // The page is the caller's: created here as a child window, never deleted.
    CDialogDynamicAttributes(const wchar_t* title, MTopicPage* page, CWnd* parent);
    ~CDialogDynamicAttributes() override;

    // The row the next initialisation builds; null for none.
    void SetButton(const CDialogDynamicAttributesButtonInfo* table) { m_table = table; }
    // Renames the button whose record has id `n` (byId) or the n-th button, and repaints it
    // at once; nothing when none matches.
    void SetButtonText(const wchar_t* text, UINT n, bool byId);

    BOOL OnInitDialog() override;
    // Enter: the record of id 1 decides; without one the request is ignored.
    void OnOK() override;
    // Escape: closes unless the record of id 2 asks the page and the page refuses.
    void OnCancel() override;

    static constexpr UINT kPageId = 1100;
    static constexpr UINT kFirstButtonId = 400, kLastButtonId = 450;

protected:
    // The buttons other than OK and Cancel.
    virtual void _OnButtonClicked(const CDialogDynamicAttributesButtonInfo&) {}
    // The shown button of control id `id`; null when the window does not come about.
    CButton* _CreateButton(const CDialogDynamicAttributesButtonInfo* info, UINT id);
    void _DestroyButtonAll();
    // The control id of the first button of the record id; 0xFFFFFFFF when there is none.
    UINT _GetControlID(UINT id) const;
    // The window's size in inches of the screen.
    void _Resize(long width, long height, bool center);

    void OnButtonClicked(UINT id);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

    WCtrlSizing m_grip;
    CGridLayout m_layout;
    MTopicPage* m_page;
    const CDialogDynamicAttributesButtonInfo* m_table;
    std::vector<CButton*> m_buttons; // by record; null where a button failed to appear

private:
    // The records before the end of the table.
    size_t RecordCount() const;
    // The first record of the id, or null.
    const CDialogDynamicAttributesButtonInfo* Record(UINT id) const;
    bool PageCommits(const CDialogDynamicAttributesButtonInfo& record);
    bool m_built = false;
};
