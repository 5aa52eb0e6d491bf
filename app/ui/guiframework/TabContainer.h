#pragma once
// A strip of tabs laid out side by side: entries with a caption and a key text, the active
// entry, layout in a rectangle, painting with the skin and hit testing. The typed container
// keeps an object beside each entry, in the same order.
//
// Two layouts: Layout gives every tab its caption's width (the view's strip); LayoutTabs
// makes the tabs share the strip's width, the current tab always whole (the toolbars' strip),
// and PaintTabs draws them as tabs with DrawTab. Hidden tabs take no room in either.
#include <string>
#include <vector>

#include "platform/mfc/AfxGdi.h"
#include "platform/win/Types.h"

class CDC;
class CSkinner;

struct TabEntry {
    std::wstring caption;
    std::wstring key;
    RECT rect{}; // empty until the next layout
    bool visible = true;
};

class CTabContainerBase {
public:
    virtual ~CTabContainerBase() = default;

    void AddEntry(const std::wstring& caption, const std::wstring& key);
    size_t GetCount() const { return m_entries.size(); }
    const TabEntry& GetEntry(size_t index) const { return m_entries[index]; }
    void SetCaption(size_t index, const std::wstring& caption) { m_entries[index].caption = caption; }
    // -1 when no entry has the key.
    int FindIndex(const std::wstring& key) const;
    // False (the active entry kept) when no entry has the key.
    bool SetActive(const std::wstring& key);
    int GetActive() const { return m_active; }
    // Each tab as wide as its caption in the GUI font and a margin, from the left edge.
    void Layout(const RECT& rect);
    const RECT& GetRect() const { return m_rect; }
    void Paint(CDC* dc, CSkinner& skin) const;
    // The key of the tab under the point; empty when none is.
    std::wstring HitTest(POINT point) const;
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }

    // The first entry of that key (exactly); null when none has it.
    TabEntry* FindTab(const std::wstring& key);
    int FindTabIndex(const std::wstring& key) const { return FindIndex(key); }
    // The first tab of the key becomes current; a missing key keeps the current tab (none
    // on an empty strip).
    void SelectTab(const std::wstring& key);
    void SetTabVisible(size_t index, bool visible) { m_entries[index].visible = visible; }
    size_t CountVisibleTabs() const;
    // The current tab moves with the tabs after it; removing it leaves none current.
    void RemoveEntry(size_t index);
    void SetCurrent(int index) { m_active = index; }
    // The entry taken out and put in again at `to` (an index of the list without it), the
    // current tab following it; false for an index outside the list.
    bool MoveEntry(size_t from, size_t to);
    // Nothing without tabs or a current tab. The tabs stand on the strip's bottom, as high
    // as the font's text and 6; each wants its caption's width and 8; the current tab has
    // its width, the others share the rest (those that want less keep their width), at
    // least 8 each. The strip then ends at the last tab.
    void LayoutTabs(const RECT& rect);
    void PaintTabs(CDC* dc, CSkinner& skin, bool flat) const;
    // The visible tab under the point of the strip.
    bool HitTestTab(POINT point, std::wstring& key) const;
    // Without it the current tab is drawn as any other.
    void SetDrawActive(bool active) { m_drawActive = active; }

protected:
    // The caption's width and the text height in the strip's font (the GUI font).
    virtual int TextWidth(const std::wstring& text) const;
    virtual int TextHeight() const;
    virtual void DrawTab(const TabEntry& tab, CDC* dc, CSkinner& skin, bool selected, bool first, bool flat) const;
    // Whether Paint draws the entry's caption in italics (never, here).
    virtual bool IsCaptionItalic(size_t) const { return false; }

private:
    std::vector<TabEntry> m_entries;
    int m_active = -1;
    bool m_drawActive = true;
    RECT m_rect{};
    bool m_visible = true;
};

template <class T> class CTabContainer : public CTabContainerBase {
public:
    void Add(const std::wstring& caption, const std::wstring& key, const T& object)
    {
        AddEntry(caption, key);
        m_objects.push_back(object);
    }
    const T& GetObjectAt(size_t index) const { return m_objects[index]; }
    void Remove(size_t index)
    {
        if (index >= m_objects.size())
            return;
        RemoveEntry(index);
        m_objects.erase(m_objects.begin() + std::ptrdiff_t(index));
    }
    bool Move(size_t from, size_t to)
    {
        if (!MoveEntry(from, to))
            return false;
        T object = m_objects[from];
        m_objects.erase(m_objects.begin() + std::ptrdiff_t(from));
        m_objects.insert(m_objects.begin() + std::ptrdiff_t(to), object);
        return true;
    }
    void RemoveAll()
    {
        while (!m_objects.empty())
            Remove(m_objects.size() - 1);
    }

private:
    std::vector<T> m_objects;
};
