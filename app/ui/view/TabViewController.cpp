/*
 * Holds the tab list and the active tab and announces changes through signals. It is driven in one
 * of two ways: with a source, Refresh, clicks and notifications move m_activeTab and tell the tabs
 * concerned; without one, SetTabs and ActivateTab change only m_tabs and m_active. In both,
 * m_active is the key last announced. Handlers run inside the signal call and may call back, so
 * the state is set before the signal goes out.
 */
#include "ui/view/TabViewController.h"

#include <algorithm>
#include <sstream>

namespace {
TabViewController::SourceFactory& Factory()
{
    // Built on first use, so a factory can be installed even during static initialisation. A
    // controller asks for it only in its constructor, so a later factory does not reach existing
    // controllers.
    static TabViewController::SourceFactory factory;
    return factory;
}
} // namespace

std::wstring TabKey(const CorvanTabBase* tab)
{
    std::wostringstream text;
    // The key identifies the object only while the tab lives; a later tab may get the same
    // address.
    text << static_cast<const void*>(tab);
    return text.str();
}

void TabViewController::SetSourceFactory(SourceFactory factory)
{
    Factory() = std::move(factory);
}

TabViewController::TabViewController(CWnd* owner) : m_owner(owner)
{
    if (Factory())
        m_source = Factory()(owner);
}

TabViewController::~TabViewController() = default;

void TabViewController::Refresh()
{
    if (!m_source)
        return;
    // The old tab is told before its list goes. The list is announced before the active key, since
    // the strip builds a new container that must hold the tab before it can mark it.
    DeactivateActiveTab();
    // The source may look at the list it replaces; the old tabs go after.
    std::vector<CorvanTabPtr> list = m_source->GetTabs();
    m_tabs.swap(list);
    list.clear();
    tabListChanged(m_tabs);
    SetActiveTab(m_source->ChooseActiveTab(m_tabs));
    // The source's wish is kept apart from the suppression, so that lifting the suppression
    // restores it.
    m_shown = m_source->ShouldShowTabs(m_tabs);
    m_visible = m_shown && !m_suppressed;
    visibilityChanged(m_visible);
}

void TabViewController::SelectTabByKey(const std::wstring& key)
{
    if (key == TabKey(m_activeTab.get())) {
        // With no active tab, the key of a null tab also matches, and there is nothing to focus.
        if (m_activeTab)
            m_activeTab->Focus();
        return;
    }
    const auto found =
        std::find_if(m_tabs.begin(), m_tabs.end(), [&key](const CorvanTabPtr& tab) { return TabKey(tab.get()) == key; });
    if (found == m_tabs.end())
        return;
    // A copy, not a reference: the calls below may lead to a new list, and the tab must survive
    // until Activate returns.
    const CorvanTabPtr tab = *found;
    DeactivateActiveTab();
    SetActiveTab(tab);
    tab->Activate();
}

void TabViewController::ActivateNextTab()
{
    if (m_tabs.size() < 2)
        return;
    auto at = std::find(m_tabs.begin(), m_tabs.end(), m_activeTab);
    // With the last tab active, or none, this takes the first.
    const CorvanTabPtr next = at == m_tabs.end() || at + 1 == m_tabs.end() ? m_tabs.front() : *(at + 1);
    DeactivateActiveTab();
    SetActiveTab(next);
    next->Activate();
}

void TabViewController::SetSuppressed(bool suppressed)
{
    m_suppressed = suppressed;
    m_visible = m_shown && !suppressed;
    visibilityChanged(m_visible);
}

void TabViewController::DeactivateActiveTab()
{
    if (!m_activeTab)
        return;
    // The slot is empty before the tab is told, so a tab that rebuilds meets no stale slot.
    const CorvanTabPtr tab = std::move(m_activeTab);
    m_activeTab.reset();
    tab->Deactivate();
}

void TabViewController::SetActiveTab(const CorvanTabPtr& tab)
{
    m_activeTab = tab;
    m_active = TabKey(tab.get());
    activeTabChanged(m_active);
}

void TabViewController::OnNotify(INotification* notification)
{
    if (!m_source)
        return;
    if (m_source->NeedsRebuild(notification)) {
        Refresh();
        return;
    }
    // Another subsystem activated the data set: the tab follows without activating it again.
    const CorvanTabPtr tab = m_source->ActiveTabOf(notification, m_tabs);
    // A notification for the tab that is already active changes nothing, so no signal is repeated.
    if (tab && tab != m_activeTab) {
        DeactivateActiveTab();
        SetActiveTab(tab);
    }
}

void TabViewController::SetTabs(std::vector<CorvanTabPtr> tabs)
{
    m_tabs = std::move(tabs);
    tabListChanged(m_tabs);
}

bool TabViewController::ActivateTab(const std::wstring& key)
{
    for (const CorvanTabPtr& tab : m_tabs)
        if (TabKey(tab.get()) == key) {
            // Stored before the signal, so a handler that compares with GetActiveKey sees the new
            // key and does not activate it again. The return follows at once, as a handler may
            // have replaced the list being walked.
            m_active = key;
            activeTabChanged(key);
            return true;
        }
    return false;
}

void TabViewController::TabRenamed(const CorvanTabBase* tab)
{
    for (const CorvanTabPtr& listed : m_tabs)
        if (listed.get() == tab) {
            tabCaptionChanged(TabKey(tab));
            return;
        }
}

void TabViewController::SetVisible(bool visible)
{
    // Sets the visibility directly; the next Refresh or SetSuppressed works it out anew from
    // m_shown and m_suppressed.
    m_visible = visible;
    visibilityChanged(visible);
}
