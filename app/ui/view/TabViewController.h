#pragma once
// The tabs above the view, one per scene: which exist, which is active and whether the
// strip shows are decided here and told to the strip through four signals that carry keys.
// The tool pages fill it; until they do, the view and its tests drive it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CWnd;

class CorvanTabBase {
public:
    virtual ~CorvanTabBase() = default;
    virtual std::wstring GetName() const = 0;
};

using CorvanTabPtr = std::shared_ptr<CorvanTabBase>;

// The key of a tab object: its address as text.
std::wstring TabKey(const CorvanTabBase* tab);

// A list of handlers; a connection is the number Connect gives, 0 meaning none.
template <class... Args> class TabSignal {
public:
    using Handler = std::function<void(Args...)>;
    unsigned Connect(Handler handler)
    {
        m_handlers.emplace(++m_next, std::move(handler));
        return m_next;
    }
    void Disconnect(unsigned& connection)
    {
        m_handlers.erase(connection);
        connection = 0;
    }
    // A handler may disconnect itself or another; the copy keeps the walk valid.
    void operator()(Args... args) const
    {
        const auto handlers = m_handlers;
        for (const auto& [id, handler] : handlers)
            if (m_handlers.count(id))
                handler(args...);
    }

private:
    std::map<unsigned, Handler> m_handlers;
    unsigned m_next = 0;
};

class TabViewController {
public:
    explicit TabViewController(CWnd* owner) : m_owner(owner) {}
    CWnd* GetOwner() const { return m_owner; }

    void SetTabs(std::vector<CorvanTabPtr> tabs);
    const std::vector<CorvanTabPtr>& GetTabs() const { return m_tabs; }
    // Makes the tab with the key active; false when no tab has it.
    bool ActivateTab(const std::wstring& key);
    const std::wstring& GetActiveKey() const { return m_active; }
    // The tab's name changed.
    void TabRenamed(const CorvanTabBase* tab);
    void SetVisible(bool visible);
    bool IsVisible() const { return m_visible; }

    TabSignal<const std::vector<CorvanTabPtr>&> tabListChanged;
    TabSignal<const std::wstring&> activeTabChanged;
    TabSignal<const std::wstring&> tabCaptionChanged;
    TabSignal<bool> visibilityChanged;

private:
    CWnd* m_owner;
    std::vector<CorvanTabPtr> m_tabs;
    std::wstring m_active;
    bool m_visible = true;
};
