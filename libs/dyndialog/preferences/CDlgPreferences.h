#pragma once
// The preferences dialog: a tree of pages on the left, the active page on the right, OK and
// Cancel below. A page's window is made the first time it is selected; leaving a page
// applies it (and a page that refuses keeps the selection); OK applies the active page and
// remembers it as a path of labels ("\General\Units") for the next dialog.
#include <vector>

#include "dyndialog/DynDialogExport.h"
#include "dyndialog/dialogs/CDialogDynamic.h"
#include "dyndialog/layout/GridLayout.h"
#include "dyndialog/preferences/IPreferencesPage.h"
#include "guicontrols/resize/WCtrlSizing.h"
#include "platform/mfc/AfxControls.h"

class HVN_DYNDIALOG_API CDlgPreferences : public CDialogDynamic {
public:
    struct CPreferencesPageInfo {
        CString m_key;
        CString m_parentKey; // empty for a top-level page
        CString m_label;
        IPreferencesPage* m_page = nullptr; // owned by the dialog
    };

    explicit CDlgPreferences(const wchar_t* title = nullptr, CWnd* parent = nullptr);
    ~CDlgPreferences() override;

    // The dialog owns the pages. A page's parent must be added before it.
    virtual void AddPage(const wchar_t* name, IPreferencesPage* page);
    virtual void AddPage(const wchar_t* name, IPreferencesPage* page, const wchar_t* parentKey);
    virtual void AddPage(const wchar_t* label, IPreferencesPage* page, const wchar_t* key, const wchar_t* parentKey);
    // The tree's images from a bitmap of four (closed branch, open branch, page, selected
    // page), each `imageWidth` wide; before the dialog initialises.
    bool CreateImageList(UINT bitmapId, UINT imageWidth, COLORREF mask);
    // A path of labels ("\General\Units") or a bare label; a page that cannot be found
    // opens the first top-level page.
    void SetStartPage(const wchar_t* path) { m_startPage = path ? path : L""; }
    // After OK: the path of the page that was selected.
    CString GetLastPage() const { return m_startPage; }

    BOOL OnInitDialog() override;
    void OnOK() override;

    static constexpr UINT kTree = 1000;

protected:
    IPreferencesPage* _GetActivePage() { return m_activePage; }
    const IPreferencesPage* _GetActivePage() const { return m_activePage; }
    IPreferencesPage* _FindPage(const CString& key) const;
    HTREEITEM _FindItemByTextLabel(const wchar_t* text, HTREEITEM start);
    HTREEITEM _FindChildItem(HTREEITEM parent, const CString& text);
    bool _RestorePageByPath(const CString& path);
    CString _GetFullPath(HTREEITEM item);
    void _AssignImages();

    // The buttons and the main row of the layout.
    virtual CGridItem* _InitControlsCreate();
    // The button row under the main row.
    virtual void _InitControlsAdd(CGridItem* main);
    // The tree items of the pages, in the order added.
    virtual void _InitPages();
    // Leaves the active page (false when it refuses) and shows the record's page.
    virtual bool _ActivatePage(CPreferencesPageInfo* record);
    virtual bool _FindParentAndInsertItem(HTREEITEM item, CPreferencesPageInfo* record);
    virtual void OnTreeSelChanging(NMHDR* header, LRESULT* result);
    virtual void OnTreeClicked(NMHDR* header, LRESULT* result);
    virtual void OnExpand(NMHDR* header, LRESULT* result);
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    bool m_singleExpand = false;
    bool m_expandOnInsert = true;
    long m_treeWidth = 175;

    WCtrlSizing m_grip;
    CGridLayout m_layout;
    CTreeCtrl m_tree;
    CImageList m_images;
    IPreferencesPage* m_activePage = nullptr;
    std::vector<IPreferencesPage*> m_created;
    CGridItem* m_pageCell = nullptr;
    CButton m_ok;
    CButton m_cancel;
    std::vector<CPreferencesPageInfo*> m_pages;
    CString m_startPage;

private:
    void OnTreeSelChangingMapped(NMHDR* header, LRESULT* result) { OnTreeSelChanging(header, result); }
    void OnExpandMapped(NMHDR* header, LRESULT* result) { OnExpand(header, result); }
    CPreferencesPageInfo* _Record(HTREEITEM item) const;
};
