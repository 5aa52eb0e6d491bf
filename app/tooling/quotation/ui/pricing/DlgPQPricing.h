#pragma once
// The pricing dialog: the page tree on the left, the active page on the right. In document
// mode it is the main frame's modeless window over the open quotation, without OK, Cancel or
// help (Enter applies the active page and the dialog stays, Escape hides it); in technology
// mode a modal dialog over one technology's captions, with OK, Cancel and help.
#include <vector>

#include "dyndialog/preferences/CDlgPreferences.h"
#include "tooling/quotation/ui/pricing/PricingPage.h"

class CDlgPQPricing : public CDlgPreferences {
public:
    static constexpr UINT kTitle = 36308, kTreeImages = 192, kHelpCommand = 0xE146;

    CDlgPQPricing(quotation::pricing::PricingSubject* subject, CWnd* parent);
    CDlgPQPricing(CPricoraTuningParameters* technology, CWnd* parent);

    bool TechnologyMode() const { return m_technologyMode; }
    // The pages in tree order (the dialog owns them).
    const std::vector<CDlgPQPricingPage*>& Pages() const { return m_pageList; }
    CDlgPQPricingPage* ActivePage();
    // Every page whose window exists refreshes; the active page loads again first.
    void RefreshPages();
    // The help topic of the page that loaded last.
    UINT HelpContext() const { return m_helpContext; }
    // Makes the page of that title active, as a click in the tree does.
    bool SelectPage(UINT titleId);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // Document mode: Escape and the caption's close button hide the window (the frame's
    // command shows it again); there is no modal loop for the base's ending to end.
    void OnCancel() override;

protected:
    CGridItem* _InitControlsCreate() override;
    void _InitControlsAdd(CGridItem* main) override;
    void OnHelpButton();
    DECLARE_MESSAGE_MAP()

private:
    template <class Arg>
    void AddPages(Arg arg);
    bool m_technologyMode;
    CButton m_help;
    std::vector<CDlgPQPricingPage*> m_pageList;
    UINT m_helpContext = 0;
};
