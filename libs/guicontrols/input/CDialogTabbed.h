#pragma once
// Dialogs of several pages without templates of their own: pages are dialogs with hooks
// for being shown, left and asked for their data; the tab control creates them, fits
// itself to the largest and switches with the leaving page's consent; the tabbed dialog
// builds its template in memory, lays out the tab control with OK, Cancel and Apply, and
// asks every page for its data before OK or Apply.
#include <string>
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CDialog.h"

class HVN_GUI_API CTabPageBase : public CDialog {
public:
    CTabPageBase() = default;
    explicit CTabPageBase(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}
    // No template: the page makes its window itself before the tab control is initialised.
    explicit CTabPageBase(CWnd*) {}

    virtual void ActivatePage() {}
    // False keeps the page shown.
    virtual bool DeactivatePage() { return true; }
    virtual bool UpdatePageData(bool /*save*/) { return true; }
};

class HVN_GUI_API CTabCtrlEx : public CTabCtrl {
public:
    // The pages stay the caller's and must outlive the control's use.
    bool AddPage(CTabPageBase* page);
    int GetNumPages() const { return static_cast<int>(m_pages.size()); }
    CTabPageBase* GetPageAt(int index) const;
    CTabPageBase* GetCurrentPage() const { return GetPageAt(GetCurSel()); }
    // Moves the tab selection only; the shown page stays.
    bool SetActivePage(CTabPageBase* page);
    // Every page asked, also after a failure; the last failing one is brought to the front.
    bool UpdateAllPages(bool save);
    // Creates the pages, fits the control to the largest and centres them in its display
    // area; false without pages.
    bool Init();

protected:
    void OnSelChanging(NMHDR* header, LRESULT* result);
    void OnSelChange(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void Show(CTabPageBase* page, bool show);
    std::vector<CTabPageBase*> m_pages;
};

class HVN_GUI_API CDialogTabbed : public CDialog {
public:
    static constexpr UINT kTabId = 1000;
    static constexpr UINT kApplyId = 1001;

    // The title is kept as a pointer: it must stay valid until the dialog is initialised.
    // Button mode 1 adds Apply.
    CDialogTabbed(const wchar_t* title, CWnd* parent = nullptr, int buttonMode = 0);
    ~CDialogTabbed() override;

    void AddPage(CTabPageBase* page) { m_tab.AddPage(page); }
    void SetTabStyle(DWORD style) { m_tabStyle = style; }
    CTabCtrlEx& GetTabCtrl() { return m_tab; }
    // Face and size of every tabbed dialog made afterwards.
    static void SetDefaultFont(const wchar_t* faceName, WORD pointSize);
    static const wchar_t* GetDefaultFontName();
    static WORD GetDefaultFontSize() { return mg_font_size; }
    // The in-memory template for the current font: 28 + 2 x face length bytes.
    static std::vector<BYTE> BuildTemplate();

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void OnButtonApply();
    void _InitControls();
    DECLARE_MESSAGE_MAP()

private:
    CTabCtrlEx m_tab;
    DWORD m_tabStyle = 0;
    CButton m_ok;
    CButton m_cancel;
    CButton m_apply;
    int m_buttonMode;
    const wchar_t* m_title;

    static WORD mg_font_size;
};
