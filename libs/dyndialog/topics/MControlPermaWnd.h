#pragma once
// Rows that keep a child window of their own for their whole life: a keyed list box and a
// rich text box. While a row is not edited its window is hidden and printed into the page,
// so that the page scrolls and paints uniformly; a click on the row shows the window over
// it and hands it the click. A window has one owner: these controls are not copied.
#include <vector>

#include "dyndialog/topics/MControl.h"
#include "platform/mfc/AfxControls.h"

namespace MControls {

class HVN_DYNDIALOG_API MControlPermaWnd : public MControl {
public:
    explicit MControlPermaWnd(MTopicPageBase* page) : MControl(page) {}
    MControlPermaWnd(const MControlPermaWnd&) = delete;
    MControlPermaWnd& operator=(const MControlPermaWnd&) = delete;
    ~MControlPermaWnd() override;

    // Places the window; a hidden one is printed into the row.
    void Draw(CDC& dc, const MDrawInfo& info) const override;
    // Three rows of the page.
    int GetMinHeight() const override;
    // Shows the window over the row and hands it the message at the point.
    bool StartTracking(UINT message, CPoint point) override;
    void StopTracking() override;
    void SetReadOnly(bool readOnly) override;
    void Invalidate() const override;
    void Invalidate(CRect rect) const override;
    // A live window keeps every key but Tab.
    bool TraverseControl(UINT key, bool shift, bool control) override;
    CWnd* GetWindow() const { return m_window; }

protected:
    // The window's place over the row: inside the value cell, a pixel off its bottom.
    CRect _WindowRect() const;
    void _ResizeWindow() const;
    // Prints the hidden window into the row, clipped to the value cell.
    void _PrintWindow(CDC& dc) const;

    CWnd* m_window = nullptr;
};

class MControlPermaListBox;

class HVN_DYNDIALOG_API CWndListBox : public CListBox {
public:
    CWndListBox(MControlPermaListBox* owner, IControlNotify* page) : m_owner(owner), m_page(page) {}
    void DrawItem(LPDRAWITEMSTRUCT item) override;

protected:
    void OnSelChange();
    void OnDoubleClick();
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    void OnContextMenu(CWnd* window, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    MControlPermaListBox* m_owner;
    IControlNotify* m_page;
};

class HVN_DYNDIALOG_API MControlPermaListBox : public MControlPermaWnd, public IItemContainer {
public:
    MControlPermaListBox(MTopicPageBase* page, bool multiSelect, bool ownerDraw);

    // A list of more than three entries also gets a scroll bar picture: the printed face of
    // a hidden list shows none.
    void Draw(CDC& dc, const MDrawInfo& info) const override;
    // The visible rows of the list's item height.
    int GetMinHeight() const override;
    void SetMinHeight(long rows) { m_rows = int32_t(rows); }
    CWndListBox* GetListBox() const { return static_cast<CWndListBox*>(m_window); }
    // Appends every key in list order.
    void GetItems(std::vector<UINT>& keys) const;
    void OnContextMenu(CPoint point) override;

    void AddItem(const CString& text, UINT key) override;
    void RemoveItem(UINT key) override;
    void RemoveAllItems() override;
    UINT GetItemCount() override;
    bool SetItemReadOnly(UINT, bool) override { return false; }
    bool IsItemReadOnly(UINT) const override { return false; }
    void SetItemLabel(UINT, const CString&) override {}
    // Multiple choice: false for an entry chosen already. Single choice: clearing clears
    // whichever entry is chosen; false when nothing changes.
    bool SelectItem(UINT key, bool select) override;
    UINT GetSelectedItems(std::vector<UINT>& keys) const override;

protected:
    int _GetIndex(UINT key) const;
    void _DrawScrollBar(CDC& dc, const MDrawInfo& info) const;

private:
    bool Multiple() const;

    int32_t m_rows = 3;
};

class MControlPermaRichEdit;

class HVN_DYNDIALOG_API CWndRichEdit : public CRichEditCtrl {
public:
    CWndRichEdit(MControlPermaRichEdit* owner, IControlNotify* page) : m_owner(owner), m_page(page) {}

protected:
    // Typing tells the page nothing.
    void OnChange() {}
    DECLARE_MESSAGE_MAP()

private:
    [[maybe_unused]] MControlPermaRichEdit* m_owner;
    [[maybe_unused]] IControlNotify* m_page;
};

class HVN_DYNDIALOG_API MControlPermaRichEdit : public MControlPermaWnd {
public:
    explicit MControlPermaRichEdit(MTopicPageBase* page);

    // The text printed into the value cell through the box's band display.
    void Draw(CDC& dc, const MDrawInfo& info) const override;
    CRichEditCtrl* GetRichEdit() const { return static_cast<CRichEditCtrl*>(m_window); }
};

} // namespace MControls
