#pragma once
// The tabs above the view: which exist, which is active and whether the strip shows are
// decided here and told to the strip through four signals that carry keys. Which tabs there
// are comes from a tab source that the tool pages install at start-up; without one the view
// fills the list itself (SetTabs, ActivateTab).
#include <boost/signals2/signal.hpp>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CWnd;
class INotification;

class CorvanTabBase {
public:
    virtual ~CorvanTabBase() = default;
    // Makes the tab's content current.
    virtual bool Activate() = 0;
    // Undoes what Activate did.
    virtual bool Deactivate() { return true; }
    virtual bool Focus() { return true; }
    // False draws the caption in italics.
    virtual bool IsCaptionUpright() const { return false; }
    virtual std::wstring GetCaption() const = 0;
};

using CorvanTabPtr = std::shared_ptr<CorvanTabBase>;

// The key of a tab object: its address as text, the same for strip and controller. A null
// tab has the key of a null address.
std::wstring TabKey(const CorvanTabBase* tab);

// A signal whose connections are numbers, 0 meaning none. A handler may disconnect itself
// or another while it runs.
template <class... Args> class TabSignal {
public:
    using Handler = std::function<void(Args...)>;
    unsigned Connect(Handler handler)
    {
        m_connections.emplace(++m_next, m_signal.connect(std::move(handler)));
        return m_next;
    }
    void Disconnect(unsigned& connection)
    {
        const auto found = m_connections.find(connection);
        if (found != m_connections.end()) {
            found->second.disconnect();
            m_connections.erase(found);
        }
        connection = 0;
    }
    void operator()(Args... args) const { m_signal(args...); }

private:
    boost::signals2::signal<void(Args...)> m_signal;
    std::map<unsigned, boost::signals2::connection> m_connections;
    unsigned m_next = 0;
};

// Decides the tab list of a strip.
class CorvanTabsSourceBase {
public:
    virtual ~CorvanTabsSourceBase() = default;
    virtual std::vector<CorvanTabPtr> GetTabs() = 0;
    virtual bool ShouldShowTabs(const std::vector<CorvanTabPtr>& tabs) = 0;
    // Possibly empty.
    virtual CorvanTabPtr ChooseActiveTab(const std::vector<CorvanTabPtr>& tabs) = 0;
    // The model's notifications the list depends on: true asks for a rebuild. The controller
    // keeps the active tab in step with the active data set through ActiveTabOf.
    virtual bool NeedsRebuild(INotification* notification) = 0;
    // The tab that follows the data set that a notification activated; empty when none or
    // when the notification is no such activation.
    virtual CorvanTabPtr ActiveTabOf(INotification* notification, const std::vector<CorvanTabPtr>& tabs) = 0;
};

class TabViewController {
public:
    // The source a new controller gets for its strip, installed by the tool pages.
    using SourceFactory = std::function<std::unique_ptr<CorvanTabsSourceBase>(CWnd* strip)>;
    static void SetSourceFactory(SourceFactory factory);

    explicit TabViewController(CWnd* owner);
    ~TabViewController();
    TabViewController(const TabViewController&) = delete;
    TabViewController& operator=(const TabViewController&) = delete;

    CWnd* GetOwner() const { return m_owner; }
    bool HasSource() const { return m_source != nullptr; }
    void SetSource(std::unique_ptr<CorvanTabsSourceBase> source) { m_source = std::move(source); }

    // With a source: the list, the active tab and the visibility rebuilt from it.
    void Refresh();
    // The strip's click: the active tab clicked again only takes the focus.
    void SelectTabByKey(const std::wstring& key);
    // The tab after the active one, the first after the last.
    void ActivateNextTab();
    // Hides the strip while another mode needs the view; false shows it as before.
    void SetSuppressed(bool suppressed);
    bool IsSuppressed() const { return m_suppressed; }
    void DeactivateActiveTab();
    // Does not activate the tab.
    void SetActiveTab(const CorvanTabPtr& tab);
    const CorvanTabPtr& GetActiveTab() const { return m_activeTab; }
    // The model's notifications, from the view's listener, while there is a source.
    void OnNotify(INotification* notification);

    // Without a source the view sets the list and the active key itself.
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
    std::unique_ptr<CorvanTabsSourceBase> m_source;
    std::vector<CorvanTabPtr> m_tabs;
    CorvanTabPtr m_activeTab;
    std::wstring m_active;
    bool m_visible = true;
    bool m_shown = false;
    bool m_suppressed = false;
};
