#include "ui/view/TabViewController.h"

#include <sstream>

std::wstring TabKey(const CorvanTabBase* tab)
{
    std::wostringstream text;
    text << static_cast<const void*>(tab);
    return text.str();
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
    m_visible = visible;
    visibilityChanged(visible);
}
