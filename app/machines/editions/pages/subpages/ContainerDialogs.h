#pragma once
// The windows of the prepare-platform and tools containers (template 5485): the page list
// with its icons, the pages over the placeholder, Apply and Cancel. Each is a modeless
// dialog that ends itself with its window; its state sees it through a ContainerStateDialog,
// which goes with it.
#include <functional>
#include <memory>

#include "machines/editions/pages/subpages/SubPageContainer.h"
#include "machines/editions/states/FrontEndHost.h"
#include "platform/mfc/AfxControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace Corvan::Editions {

// Makes the page of an entry as a child of the container over the placeholder's rectangle;
// null when the page is not available in this program.
using SubPageFactory = std::function<std::unique_ptr<ISubPagePreparePlatform>(
    const SubPageEntry& entry, CWnd& container, const RECT& placeholder)>;
// Asked for the entries this library does not build itself; where it gives none either,
// the entry shows the unavailable page.
SubPageFactory& SubPages();

// Shown where a page of the list is not available: its text says so and Apply stays
// disabled on it.
inline constexpr unsigned kPageUnavailableText = 37295;

class ContainerStateDialog;

class SubPageContainerDialog : public CDialogCorvan, public IContainerWindow {
public:
    SubPageContainerDialog(ContainerKind kind, EditionFacts facts, CWnd* parent, ContainerStateDialog* side);
    ~SubPageContainerDialog() override;

    SubPageContainer& Container() { return m_container; }
    // The Kyvern module chooses the tray container's pages itself.
    void ShowPageAt(std::size_t index) { SelectPage(index); }

    // IContainerWindow
    void SetItemSelected(std::size_t item, bool selected) override;
    void ShowApplyButton(bool visible) override;
    bool AskLeavingUnloads() override;
    void PublishColourPage(ISubPagePreparePlatform* page) override;

    // The application's current colour page while the tools container shows it; null else.
    static ISubPagePreparePlatform* CurrentColourPage();

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}
    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SelectPage(std::size_t index);
    void EnableApplyForCurrent();
    void ApplyCurrent();

    // The tray container follows the document's and the model's news.
    class TrayListener;
    std::unique_ptr<TrayListener> m_trayListener;
    SubPageContainer m_container;
    EditionFacts m_facts;
    CListCtrl m_list;
    CImageList m_images;
    ContainerStateDialog* m_side;
    // Entries whose page is the unavailable page.
    std::vector<bool> m_unavailable;
    bool m_selecting = false;
    // Set while the current page applies: its questions and its part check pump messages,
    // and a Cancel then would destroy the page under its own Apply.
    bool m_applying = false;
};

class CDlgPreparePlatform final : public SubPageContainerDialog {
public:
    CDlgPreparePlatform(EditionFacts facts, CWnd* parent, ContainerStateDialog* side)
        : SubPageContainerDialog(ContainerKind::PreparePlatform, std::move(facts), parent, side)
    {
    }
};

class CDlgRepairPart final : public SubPageContainerDialog {
public:
    CDlgRepairPart(EditionFacts facts, CWnd* parent, ContainerStateDialog* side)
        : SubPageContainerDialog(ContainerKind::Tools, std::move(facts), parent, side)
    {
    }
};

// The Kyvern module's tray container: its pages are chosen by page kind.
class CDlgKyvernPreparePlatform final : public SubPageContainerDialog {
public:
    CDlgKyvernPreparePlatform(EditionFacts facts, CWnd* parent, ContainerStateDialog* side)
        : SubPageContainerDialog(ContainerKind::Kyvern, std::move(facts), parent, side)
    {
    }
};

// The state's side of a container: the window is made on CreateWindowModeless and both go
// together when it is destroyed; `closed` hears of it first (the state machine forgets the
// dialog, then returns from the state).
class ContainerStateDialog final : public IStateDialog {
public:
    ContainerStateDialog(ContainerKind kind, EditionFacts facts, CWnd* parent,
        std::function<void(ContainerStateDialog*)> closed);
    ~ContainerStateDialog() override;

    bool HasWindow() const override;
    void CreateWindowModeless() override;
    void ShowWindow() override;
    void HideWindow() override;
    void DestroyWindow() override;
    bool DeletesItselfWithWindow() const override { return true; }

    SubPageContainerDialog* Window() const { return m_dialog; }

private:
    friend class SubPageContainerDialog;
    void WindowDestroying();
    void WindowGone();

    ContainerKind m_kind;
    EditionFacts m_facts;
    CWnd* m_parent;
    std::function<void(ContainerStateDialog*)> m_closed;
    SubPageContainerDialog* m_dialog = nullptr;
};

} // namespace Corvan::Editions
