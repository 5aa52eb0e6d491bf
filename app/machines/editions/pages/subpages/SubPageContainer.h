#pragma once
// The work of the prepare-platform and tools containers, apart from their windows: the
// pages in list order, the current page, what selecting, applying, showing, activating,
// cancelling and destroying do to the pages. The dialog forwards its messages here and
// serves the container through IContainerWindow.
#include <cstddef>
#include <memory>
#include <vector>

#include "machines/editions/EditionFacts.h"
#include "machines/editions/pages/subpages/SubPage.h"
#include "machines/editions/pages/subpages/SubPageTables.h"

namespace Corvan::Editions {

class IContainerWindow {
public:
    virtual ~IContainerWindow() = default;
    virtual void SetItemSelected(std::size_t item, bool selected) = 0;
    virtual void ShowApplyButton(bool visible) = 0;
    // "You're leaving the Prepare Platform Dialog box..." (Yes and No); true for Yes.
    virtual bool AskLeavingUnloads() = 0;
    // The tools container's colour page as the application's current one (null: none).
    virtual void PublishColourPage(ISubPagePreparePlatform* page) = 0;
};

// The save-and-unload page's record of the parts present when the container was shown.
class IUnloadGuard {
public:
    virtual ~IUnloadGuard() = default;
    virtual void TakeSnapshot() = 0;
    virtual bool HasNewParts() const = 0;
    virtual void UnloadNewParts() = 0;
};

class SubPageContainer {
public:
    SubPageContainer(ContainerKind kind, EditionFacts facts, IContainerWindow& window);
    SubPageContainer(const SubPageContainer&) = delete;
    SubPageContainer& operator=(const SubPageContainer&) = delete;
    ~SubPageContainer();

    ContainerKind Kind() const { return kind_; }
    const std::vector<SubPageEntry>& Entries() const { return entries_; }

    // Pages arrive in list order, one per entry; the container owns them.
    void AddPage(std::unique_ptr<ISubPagePreparePlatform> page);
    void SetUnloadGuard(IUnloadGuard* guard) { unloadGuard_ = guard; }

    std::size_t PageCount() const { return pages_.size(); }
    ISubPagePreparePlatform* Page(std::size_t i) const;
    std::size_t Current() const { return current_; }

    // Leaves every page, then shows and enters the chosen one (again if it was current).
    void SelectPage(std::size_t index);
    // The list's item-changed notification: only a change from an empty state selects.
    void OnItemChanged(std::size_t item, bool previousStateEmpty);
    void Apply();
    void OnShowWindow(bool shown);
    // Kyvern edition only; the cutting pages keep their modes while the dialog is inactive.
    void OnActivate(bool active);
    // False when the user keeps the dialog open; true once every page was left and the
    // window may go.
    bool Cancel();
    // The window is being destroyed: close and delete every page.
    void Destroy();
    // The model changed while the page is shown: the current page fills itself again (the
    // others fill themselves when they are entered).
    void RefreshCurrent();
    // Parts were added or removed or the data sets changed: the tray's consumption estimate
    // is forgotten wherever it is shown, then the current page fills itself again.
    void PartsChanged();

private:
    bool IsColourPage(std::size_t index) const;
    void PublishIfColourPage();

    ContainerKind kind_;
    EditionFacts facts_;
    IContainerWindow& window_;
    std::vector<SubPageEntry> entries_;
    std::vector<std::unique_ptr<ISubPagePreparePlatform>> pages_;
    IUnloadGuard* unloadGuard_ = nullptr;
    std::size_t current_ = 0;
};

} // namespace Corvan::Editions
