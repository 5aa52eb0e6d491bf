#pragma once
// A row offering one choice of a keyed list: drawn by the control while idle (the chosen
// text and an arrow button), a drop-down list laid over the row while it is edited. The
// entries live in the list window: labels as its strings, keys as its item data.
#include "dyndialog/topics/MControl.h"
#include "platform/mfc/AfxControls.h"

namespace MControls {

class MControlComboBox;

class HVN_DYNDIALOG_API CWndComboBox : public CComboBox {
public:
    CWndComboBox(MControlComboBox* owner, IControlNotify* page) : m_owner(owner), m_page(page) {}

protected:
    void OnSelChange();
    void OnCloseUp();
    DECLARE_MESSAGE_MAP()

private:
    MControlComboBox* m_owner;
    IControlNotify* m_page;
};

class HVN_DYNDIALOG_API MControlComboBox : public MControl, public IItemContainer {
public:
    // The list window is made at once, hidden, with a fresh id of the page.
    MControlComboBox(MTopicPageBase* page, unsigned long style);
    ~MControlComboBox() override;
    // One window has one owner.
    MControlComboBox(const MControlComboBox&) = delete;
    MControlComboBox& operator=(const MControlComboBox&) = delete;

    void Draw(CDC& dc, const MDrawInfo& info) const override;
    // Lays the list over the row and opens it.
    bool StartTracking(UINT message, CPoint point) override;
    void StopTracking() override;
    // Tab moves on; every other key stays with the open list.
    bool TraverseControl(UINT key, bool shift, bool control) override;
    void OnSelect(bool) override {}
    CComboBox* GetComboBox() const { return m_window; }
    virtual void SetItemKey(UINT key, UINT newKey);

    void AddItem(const CString& text, UINT key) override;
    void RemoveItem(UINT key) override;
    void RemoveAllItems() override;
    UINT GetItemCount() override;
    bool SetItemReadOnly(UINT, bool) override { return false; }
    bool IsItemReadOnly(UINT) const override { return false; }
    void SetItemLabel(UINT, const CString&) override {}
    // Chooses the entry (select is not used); false when it is the choice already.
    bool SelectItem(UINT key, bool select) override;
    // Appends the chosen key; nothing (and 0) when nothing is chosen.
    UINT GetSelectedItems(std::vector<UINT>& keys) const override;

protected:
    int _GetIndex(UINT key) const;
    void _DrawArrow(CDC& dc, const MDrawInfo& info, const CRect& square) const;

private:
    CWndComboBox* m_window;
};

} // namespace MControls
