#pragma once
// A strip of tabs laid out side by side: entries with a caption and a key text, the active
// entry, layout in a rectangle, painting with the skin and hit testing. The typed container
// keeps an object beside each entry, in the same order.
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
    bool flag = true;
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

private:
    std::vector<TabEntry> m_entries;
    int m_active = -1;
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

private:
    std::vector<T> m_objects;
};
