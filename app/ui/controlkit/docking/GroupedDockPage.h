#pragma once
// Docked tool pages that form a group: each group (named by its own class) keeps one pointer
// to the page of the group that was activated last, so that the tool-sheet manager and the
// group's pages reach it without searching the tool boxes. The pointer survives the page's
// deactivation; the manager clears every group's pointer when it tears the pages down.
#include <cstdint>
#include <functional>
#include <string>

#include "ui/controlkit/docking/CDockToolBox.h"

namespace groupeddock {
// Called with the clearing function of a group the first time the group's page is set.
void RegisterGroup(void (*clear)());
} // namespace groupeddock

// Every group's last activated page back to none (the tool-sheet manager, before it deletes
// the pages).
void ClearGroupedDockActivePages();

template <class Group>
class CGroupedDockPropertyPage : public CDockToolPage {
public:
    CGroupedDockPropertyPage(const std::wstring& name, UINT templateId) : CDockToolPage(name, templateId) {}
    // A page deleted some other way than through the manager must not stay behind as the
    // group's page.
    ~CGroupedDockPropertyPage() override
    {
        if (s_activePage == this)
            s_activePage = nullptr;
    }

    static CGroupedDockPropertyPage* GetActivePage() { return s_activePage; }
    static void SetActivePage(CGroupedDockPropertyPage* page)
    {
        static const bool registered = (groupeddock::RegisterGroup(&ClearActivePage), true);
        (void)registered;
        s_activePage = page;
    }
    static void ClearActivePage() { s_activePage = nullptr; }

private:
    static inline CGroupedDockPropertyPage* s_activePage = nullptr;
};

// A group whose pages each become the group's page when activated.
template <class Group>
class CActivatingGroupedDockPage : public CGroupedDockPropertyPage<Group> {
public:
    using CGroupedDockPropertyPage<Group>::CGroupedDockPropertyPage;
    BOOL OnSetActive() override
    {
        CGroupedDockPropertyPage<Group>::SetActivePage(this);
        return CDockToolPage::OnSetActive();
    }
};

// The base of the fix tool pages.
class CFixGroupedDockPropertyPage : public CActivatingGroupedDockPage<CFixGroupedDockPropertyPage> {
public:
    using CActivatingGroupedDockPage::CActivatingGroupedDockPage;
};

// What the buttons every measurement page shares do; the measurement pages' module fills
// them at start-up (empty: the button does nothing).
struct MeasurementPageHooks {
    // Deletes the measurement items of the active data set that the filter names (2 the
    // measurements, 4 the annotations) after asking; true when they went.
    std::function<bool(int32_t filter)> deleteAllMeasurements;
    // Leaves the measuring mode.
    std::function<void()> endMeasuring;
    // Opens the measurement preferences.
    std::function<void()> showPreferences;
};
MeasurementPageHooks& GetMeasurementPageHooks();

// The base of the measurement tool pages: the page activated last is the current
// measurement page; it shows the current measurement's information text and handles the
// common buttons.
class CMeasurementGroupedDockPropertyPage : public CActivatingGroupedDockPage<CMeasurementGroupedDockPropertyPage> {
public:
    static constexpr UINT kInfoText = 4242;
    static constexpr UINT kDeleteAllButton = 1065, kEndButton = 189, kPreferencesButton = 190;
    // What the delete button of a page removes.
    static constexpr int32_t kDeleteMeasurements = 2, kDeleteAnnotations = 4;
    // Enables the end button and takes the controls' values.
    static constexpr UINT kTakeValuesCommand = 1025;

    using CActivatingGroupedDockPage::CActivatingGroupedDockPage;

    BOOL OnInitDialog() override;
    // The text shown in the information control (kept while the page has no window).
    void SetInfoText(const std::wstring& text);
    const std::wstring& GetInfoText() const { return m_infoText; }

    // The items the page's delete button removes: the measurements, unless the page is
    // about annotations.
    virtual int32_t DeleteFilter() const { return kDeleteMeasurements; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A common command; false for any other.
    bool OnMeasurementCommand(UINT id);

private:
    std::wstring m_infoText;
};
