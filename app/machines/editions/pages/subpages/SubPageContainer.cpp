/*
 * Runs a list of sub-pages of which one is current, and turns container events into Enter, Leave,
 * Show, Apply and Close calls on them. Events act on the page at current_, which SelectPage alone
 * changes. Pages are added first, then one is selected; Destroy closes and deletes them and may
 * run again from the destructor. The window is held by reference and must outlive this object.
 */
#include "machines/editions/pages/subpages/SubPageContainer.h"

namespace Corvan::Editions {

// Members are initialised in the order they are declared, so entries_ is built from the filled
// facts_ and not from the moved-from parameter.
SubPageContainer::SubPageContainer(ContainerKind kind, EditionFacts facts, IContainerWindow& window)
    : kind_(kind), facts_(std::move(facts)), window_(window), entries_(ContainerPages(kind, facts_))
{
}

SubPageContainer::~SubPageContainer()
{
    Destroy();
}

void SubPageContainer::AddPage(std::unique_ptr<ISubPagePreparePlatform> page)
{
    if (page)
        pages_.push_back(std::move(page));
}

ISubPagePreparePlatform* SubPageContainer::Page(std::size_t i) const
{
    return i < pages_.size() ? pages_[i].get() : nullptr;
}

bool SubPageContainer::IsColourPage(std::size_t index) const
{
    return kind_ == ContainerKind::Tools && index < entries_.size()
        && entries_[index].kind == SubPageKind::ColorPart;
}

void SubPageContainer::PublishIfColourPage()
{
    if (IsColourPage(current_))
        window_.PublishColourPage(Page(current_));
}

void SubPageContainer::SelectPage(std::size_t index)
{
    if (index >= pages_.size())
        return;
    // The current page is left too, so choosing it again makes its Enter run in full instead of
    // being ignored as a repeat.
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        pages_[i]->Show(false);
        pages_[i]->Leave();
        window_.SetItemSelected(i, i == index);
    }
    pages_[index]->Show(true);
    pages_[index]->Enter();
    // Set only after Enter, so Current() still gives the former page while the new one enters;
    // PublishIfColourPage below needs the new value.
    current_ = index;
    if (kind_ == ContainerKind::PreparePlatform && index <= 4)
        window_.ShowApplyButton(index != 0 && index != 3);
    if (kind_ == ContainerKind::Kyvern) {
        // The build parameters and pick and place work without Apply; add part and
        // duplicate leave it as it was.
        const int pageKind = KyvernPageKindAt(index, facts_);
        // Goes by page kind because positions differ: kind 5 is at index 5 in the Kyvern edition
        // and at index 3 in the others. An index beyond the list gives -1 and leaves the button
        // alone.
        if (pageKind >= 2)
            window_.ShowApplyButton(pageKind != 2 && pageKind != 5);
    }
    PublishIfColourPage();
}

void SubPageContainer::OnItemChanged(std::size_t item, bool previousStateEmpty)
{
    if (previousStateEmpty)
        SelectPage(item);
}

void SubPageContainer::Apply()
{
    if (ISubPagePreparePlatform* page = Page(current_))
        page->Apply();
}

void SubPageContainer::OnShowWindow(bool shown)
{
    ISubPagePreparePlatform* page = Page(current_);
    if (!page)
        return;
    // Hiding these two containers does not leave the page; Cancel does that. The snapshot is
    // renewed on each showing, so HasNewParts in Cancel compares with the latest one.
    if (kind_ == ContainerKind::PreparePlatform || kind_ == ContainerKind::Kyvern) {
        if (!shown)
            return;
        page->Enter();
        if (kind_ == ContainerKind::PreparePlatform && !facts_.jewelleryLine && unloadGuard_)
            unloadGuard_->TakeSnapshot();
        return;
    }
    if (shown) {
        page->Enter();
        PublishIfColourPage();
    } else {
        page->Leave();
    }
}

void SubPageContainer::OnActivate(bool active)
{
    if (kind_ != ContainerKind::Tools || facts_.edition != Edition::Kyvern)
        return;
    ISubPagePreparePlatform* page = Page(current_);
    if (!page || current_ >= entries_.size())
        return;
    const SubPageKind kind = entries_[current_].kind;
    if (kind == SubPageKind::TeethCut || kind == SubPageKind::PolylineCut)
        return;
    if (active)
        page->Enter();
    else
        page->Leave();
}

bool SubPageContainer::Cancel()
{
    // Asked before any page is left, so that a No returns with the pages still entered and the
    // dialog usable.
    if (kind_ == ContainerKind::PreparePlatform && !facts_.jewelleryLine && unloadGuard_
        && unloadGuard_->HasNewParts()) {
        if (!window_.AskLeavingUnloads())
            return false;
        unloadGuard_->UnloadNewParts();
    }
    for (auto& page : pages_)
        page->Leave();
    return true;
}

void SubPageContainer::RefreshCurrent()
{
    if (current_ < pages_.size() && pages_[current_])
        pages_[current_]->Refresh();
}

void SubPageContainer::PartsChanged()
{
    // Forgetting comes before the refresh, so an estimate page that is current does not fill
    // itself from the old figures.
    if (kind_ == ContainerKind::Kyvern)
        for (std::size_t i = 0; i < pages_.size(); ++i)
            if (KyvernPageKindAt(i, facts_) == kKyvernEstimatePageKind && pages_[i])
                pages_[i]->ForgetResult();
    RefreshCurrent();
}

void SubPageContainer::Destroy()
{
    if (pages_.empty())
        return;
    // The published colour page must not outlive its page.
    if (IsColourPage(current_))
        window_.PublishColourPage(nullptr);
    for (auto& page : pages_) {
        page->Close();
        page.reset();
    }
    pages_.clear();
    // The guard is not owned, and its pointer is dropped together with the pages.
    unloadGuard_ = nullptr;
}

} // namespace Corvan::Editions
