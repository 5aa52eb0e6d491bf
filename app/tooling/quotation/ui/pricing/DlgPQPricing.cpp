#include "tooling/quotation/ui/pricing/DlgPQPricing.h"

#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/ui/pricing/PricingPages.h"
#include "tooling/quotation/ui/costs/PricingPageCost.h"
#include "tooling/quotation/ui/costs/PricingPageInjPart.h"
#include "tooling/quotation/ui/costs/PricingPagesSummary.h"
#include "ui/controlkit/toolbars/SimpleToolbar.h"

namespace {

constexpr UINT kPartGeometryTitle = 36310, kConstructionTitle = 36311, kElectrodesTitle = 36315,
               kMouldingTitle = 36312, kRequirementsTitle = 36313;

CString Text(UINT id)
{
    return CString(quotation::ResourceText(id).c_str());
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgPQPricing, CDlgPreferences)
ON_BN_CLICKED(CDlgPQPricing::kHelpCommand, OnHelpButton)
END_MESSAGE_MAP()

template <class Arg>
void CDlgPQPricing::AddPages(Arg arg)
{
    auto* output = new CDlgPQPricingPageOutput(arg);
    output->SetDialog(this);
    const std::pair<UINT, CDlgPQPricingPage*> pages[] = {
        {CDlgPQPricingPageGeneral::kTitle, new CDlgPQPricingPageGeneral(arg)},
        {kPartGeometryTitle, new CDlgPQPricingPagePartGeometry(arg)},
        {kConstructionTitle, new CDlgPQPricingPageConstruction(arg)},
        {kElectrodesTitle, new CDlgPQPricingPageElectrodes(arg)},
        {kMouldingTitle, new CDlgPQPricingPageMoldingProcess(arg)},
        {kRequirementsTitle, new CDlgPQPricingPageRequirements(arg)},
        {CDlgPQPricingPageCost::kTitle, new CDlgPQPricingPageCost(arg)},
        {CDlgPQPricingPageInjPart::kTitle, new CDlgPQPricingPageInjPart(arg)},
        {CDlgPQPricingPageOutput::kTitle, output},
    };
    for (const auto& [title, page] : pages) {
        page->SetHelpSink(&m_helpContext);
        const CString text = Text(title);
        AddPage(text, page, text, L"");
        m_pageList.push_back(page);
    }
}

CDlgPQPricing::CDlgPQPricing(quotation::pricing::PricingSubject* subject, CWnd* parent)
    : CDlgPreferences(Text(kTitle), parent), m_technologyMode(false)
{
    AddPages(subject);
}

CDlgPQPricing::CDlgPQPricing(CPricoraTuningParameters* technology, CWnd* parent)
    : CDlgPreferences(Text(kTitle), parent), m_technologyMode(true)
{
    AddPages(technology);
}

BOOL CDlgPQPricing::OnInitDialog()
{
    ToolbarImages::LoadPngImageList(m_images, kTreeImages, 16, 16, 1);
    const BOOL result = CDlgPreferences::OnInitDialog();
    m_tree.ModifyStyle(0, TVS_SHOWSELALWAYS);
    return result;
}

CGridItem* CDlgPQPricing::_InitControlsCreate()
{
    ModifyStyleEx(0, WS_EX_TOOLWINDOW);
    MoveWindow(0, 0, 597, 510, FALSE);
    if (!m_technologyMode) {
        // No button row: the tree and the page take the whole window.
        CGridItem* root = m_layout.GetRoot();
        if (root->m_children.empty())
            root->m_row = true;
        CSize margin(4, 4);
        return root->AddSibling(true, 0, 100.0f, margin, nullptr);
    }
    CGridItem* main = CDlgPreferences::_InitControlsCreate();
    m_ok.SetWindowText(Text(33852));
    m_cancel.SetWindowText(Text(33853));
    for (CButton* button : {&m_ok, &m_cancel})
        button->SetWindowPos(nullptr, 0, 0, 60, 22, SWP_NOMOVE | SWP_NOZORDER);
    m_help.Create(Text(36453), WS_CHILD | WS_TABSTOP, CRect(0, 0, 60, 22), this, kHelpCommand);
    m_help.SetFont(GetFont(), FALSE);
    m_help.ShowWindow(SW_SHOW);
    return main;
}

void CDlgPQPricing::_InitControlsAdd(CGridItem*)
{
    CSize margin(4, 4);
    if (!m_technologyMode) {
        // An empty strip along the bottom for the size grip: the page would cover it (the
        // grip keeps below its siblings).
        m_layout.GetRoot()->AddSibling(true, 24, 0.0f, margin, nullptr);
        return;
    }
    CGridItem* row = m_layout.GetRoot()->AddSibling(true, 30, 0.0f, margin, nullptr);
    m_layout.AddColumn(row, 10, 0.0f, margin);
    m_layout.AddColumn(row, 65, 0.0f, margin)->AddControl(m_ok.GetSafeHwnd());
    m_layout.AddColumn(row, 65, 0.0f, margin)->AddControl(m_cancel.GetSafeHwnd());
    m_layout.AddColumn(row, 65, 0.0f, margin)->AddControl(m_help.GetSafeHwnd());
    m_layout.AddColumn(row, 10, 0.0f, margin);
}

CDlgPQPricingPage* CDlgPQPricing::ActivePage()
{
    return dynamic_cast<CDlgPQPricingPage*>(_GetActivePage());
}

void CDlgPQPricing::OnOK()
{
    if (m_technologyMode) {
        if (IPreferencesPage* page = _GetActivePage())
            page->Deactivate();
        CDlgPreferences::OnOK();
        return;
    }
    if (IPreferencesPage* page = _GetActivePage())
        page->Apply();
}

void CDlgPQPricing::OnCancel()
{
    if (m_technologyMode) {
        CDlgPreferences::OnCancel();
        return;
    }
    ShowWindow(SW_HIDE);
}

void CDlgPQPricing::RefreshPages()
{
    if (CDlgPQPricingPage* active = ActivePage())
        active->LoadFromData();
    for (CDlgPQPricingPage* page : m_pageList)
        if (page->GetSafeHwnd())
            page->Refresh();
}

bool CDlgPQPricing::SelectPage(UINT titleId)
{
    if (!m_tree.GetSafeHwnd())
        return false;
    HTREEITEM item = _FindItemByTextLabel(Text(titleId), nullptr);
    return item && m_tree.SelectItem(item);
}

void CDlgPQPricing::OnHelpButton()
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(m_helpContext);
}
