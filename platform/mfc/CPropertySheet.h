#pragma once
// Property sheets in wizard mode: one page shown at a time under the sheet's caption, with
// Back, Next (or Finish) and Cancel below it. Each page is a child dialog made from its own
// template when the sheet opens; the sheet is as large as its largest page. A page decides
// on leaving (Next, Back) and finishing whether the sheet goes on; the sheet's end code is
// ID_WIZFINISH when finished, IDCANCEL when cancelled.
#include <vector>

#include "platform/mfc/CDialog.h"

#define PSWIZB_BACK 0x00000001u
#define PSWIZB_NEXT 0x00000002u
#define PSWIZB_FINISH 0x00000004u
#define PSWIZB_DISABLEDFINISH 0x00000008u

#ifndef ID_WIZBACK
#define ID_WIZBACK 12323
#define ID_WIZNEXT 12324
#define ID_WIZFINISH 12325
#endif

class CPropertySheet;

class HVN_PLATFORM_API CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    explicit CPropertyPage(UINT templateId);

    CPropertySheet* GetSheet() const { return m_sheet; }
    UINT GetTemplateId() const { return m_templateId; }

    // Becoming the shown page: the controls are filled; false keeps the page from showing.
    virtual BOOL OnSetActive();
    // Leaving the shown page: the controls are read and checked; false keeps it shown.
    virtual BOOL OnKillActive();
    // 0 goes to the next (previous) page, -1 stays.
    virtual LRESULT OnWizardNext() { return 0; }
    virtual LRESULT OnWizardBack() { return 0; }
    // True ends the sheet with ID_WIZFINISH.
    virtual BOOL OnWizardFinish();
    // Cancel pressed: true lets the sheet end.
    virtual BOOL OnQueryCancel() { return TRUE; }

    // Enter and Escape in a page belong to the sheet.
    void OnOK() override;
    void OnCancel() override;

private:
    friend class CPropertySheet;
    CPropertySheet* m_sheet = nullptr;
    UINT m_templateId;
};

class HVN_PLATFORM_API CPropertySheet : public CDialog {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    explicit CPropertySheet(LPCWSTR caption = L"", CWnd* parent = nullptr);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_active; }
    // The page shown first (before opening) or now; false for an index out of range or a
    // page that refuses to show.
    BOOL SetActivePage(int index);
    void SetWizardMode() { m_wizard = true; }
    bool IsWizardMode() const { return m_wizard; }
    // PSWIZB_ flags: Back and Next enabled as set, Finish in Next's place when set.
    void SetWizardButtons(DWORD flags);
    DWORD GetWizardButtons() const { return m_buttons; }
    // Ends the sheet as a press of the button would (ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH,
    // IDCANCEL).
    BOOL PressButton(int button);

    INT_PTR DoModal() override;

    static constexpr int kButtonWidth = 75, kButtonHeight = 23, kMargin = 7;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

private:
    bool ShowPage(int index);
    void Layout();

    std::wstring m_caption;
    std::vector<CPropertyPage*> m_pages;
    std::vector<unsigned char> m_template;
    int m_active = 0;
    bool m_wizard = false;
    DWORD m_buttons = PSWIZB_BACK | PSWIZB_NEXT;
};
