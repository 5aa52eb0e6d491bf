#pragma once
// Keyed choices: the in-memory item list MItemContainer (entries with a key, a label and
// read-only and selected flags; exclusive lists keep at most one selected) and the radio
// group, a row that shows such a list as a column of radio buttons.
#include <vector>

#include "dyndialog/topics/MControl.h"

namespace MControls {

struct MItem {
    UINT key = IItemContainer::kNoItem;
    CString label;
    bool readOnly = false;
    bool selected = false;
};

class HVN_DYNDIALOG_API MItemContainer : public IItemContainer {
public:
    explicit MItemContainer(bool exclusive = false) : m_exclusive(exclusive) {}
    MItemContainer(const MItemContainer&) = default;
    MItemContainer& operator=(const MItemContainer&) = default;
    virtual ~MItemContainer() = default;

    void AddItem(const CString& text, UINT key) override;
    void RemoveItem(UINT key) override;
    void RemoveAllItems() override { m_items.clear(); }
    UINT GetItemCount() override { return UINT(m_items.size()); }
    // False when the flag was already so or no entry has the key.
    bool SetItemReadOnly(UINT key, bool readOnly) override;
    bool IsItemReadOnly(UINT key) const override;
    void SetItemLabel(UINT key, const CString& text) override;
    // True when the selection changed; the key of none, a read-only or unknown entry and a
    // change to what already is are refused.
    bool SelectItem(UINT key, bool select) override;
    // Clears keys, then the selected keys in list order; how many.
    UINT GetSelectedItems(std::vector<UINT>& keys) const override;
    // The selection one entry on (or back), over read-only entries; false when it cannot move.
    virtual bool SelectNextItem() { return Step(true); }
    virtual bool SelectPreviousItem() { return Step(false); }
    const std::vector<MItem>& Items() const { return m_items; }

private:
    MItem* Find(UINT key);
    const MItem* Find(UINT key) const;
    bool Step(bool forward);
    // Repaints the row this list is part of, when it is one.
    void Repaint() const;

    std::vector<MItem> m_items;
    bool m_exclusive;
};

class HVN_DYNDIALOG_API MControlRadio : public MControl, public MItemContainer {
public:
    explicit MControlRadio(MTopicPageBase* page) : MControl(page), MItemContainer(true) {}

    void Draw(CDC& dc, const MDrawInfo& info) const override;
    // One line an entry.
    int GetMinHeight() const override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
    // Dragging over the buttons while editing selects each one passed.
    void OnMouseMove(UINT flags, CPoint point) override;
    // The arrows move the choice; anything else, or an arrow that cannot move, goes to the page.
    bool TraverseControl(UINT key, bool shift, bool control) override;

protected:
    UINT _GetItemAt(CPoint point) const;
    int _GetLineHeight() const;
};

} // namespace MControls
