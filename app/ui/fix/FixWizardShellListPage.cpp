/*
 * Builds, arranges and destroys the controls that the two shell pages have in common.
 * CreateShellControls makes the list, the group and the buttons without a size; LayoutShellGroup
 * then hands their windows to the grid, so it has to come second. m_buttons and m_buttonCount
 * carry the page's own buttons between creation, layout and destruction.
 */
#include "ui/fix/FixWizardShellListPage.h"

#include "dyndialog/layout/GridLayout.h"

using namespace Corvan::Fix;

void CDlgFixWizardShellListPage::RefreshShellList()
{
    // The selection is synchronised after the refresh so that it applies to the current rows;
    // OnRefreshList does the refresh alone.
    m_shellList.RefreshShells();
    m_shellList.SyncSelectionFromShells();
}

bool CDlgFixWizardShellListPage::CreateShellControls(const ShellControlIds& ids, const PageButton* buttons,
                                                     size_t count)
{
    // The list gets a function, not a part, so each call asks the page for the part current at
    // that moment.
    if (!m_shellList.CreateShellList(this, [this] { return GetCurrentPart(); }))
        return false;
    const CRect none(0, 0, 0, 0);
    const DWORD push = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    if (!m_group.Create(FixWizardText(36476), WS_CHILD | WS_VISIBLE | BS_GROUPBOX, none, this, ids.group) ||
        !m_selectAll.Create(FixWizardText(36582), push, none, this, ids.selectAll) ||
        !m_invert.Create(FixWizardText(36565), push, none, this, ids.invert) ||
        !m_onlySelected.Create(FixWizardText(36566), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, none, this,
                               ids.onlySelected))
        return false;
    // Windows made with Create start in the system font; CreateBitmapButtons takes care of the
    // bitmap buttons.
    for (CWnd* w : {static_cast<CWnd*>(&m_shellList), static_cast<CWnd*>(&m_group), static_cast<CWnd*>(&m_selectAll),
                    static_cast<CWnd*>(&m_invert), static_cast<CWnd*>(&m_onlySelected)})
        w->SetFont(m_font.get());
    m_buttons = std::make_unique<MButtonBitmap[]>(count);
    // Stored before the buttons are made, so DestroyShellControls also reaches those created
    // before a failure.
    m_buttonCount = count;
    return CreateBitmapButtons(m_buttons.get(), buttons, count);
}

void CDlgFixWizardShellListPage::LayoutShellGroup()
{
    // The count test also protects m_buttons[0] below, which needs at least one button.
    if (!m_contentRow || !m_group.m_hWnd || m_buttonCount == 0)
        return;
    CGridItem* column = m_layout->AddColumn(m_contentRow, 0, 100);
    column->AddControl(m_group.m_hWnd);
    CGridItem* inside = m_layout->AddInsets(column, 10);
    m_layout->AddRow(inside, 28, 0);
    m_layout->AddRow(inside, 0, 100)->AddControl(m_shellList.m_hWnd);
    // Rows needed after the leading button, rounded up: 4 buttons give 2 rows, holding buttons 1
    // and 2, then 3 alone. The block is then 28 * 3 = 84 high.
    const size_t pairs = m_buttonCount / 2;
    CGridItem* block = m_layout->AddRow(inside, long(28 * (1 + pairs)), 0);
    CGridItem* first = m_layout->AddRow(block, 28, 0);
    // The four weights add up to 100.
    const std::pair<CWnd*, float> firstRow[4] = {
        {&m_buttons[0], 30}, {&m_selectAll, 25}, {&m_invert, 20}, {&m_onlySelected, 25}};
    for (const auto& [w, weight] : firstRow)
        m_layout->AddColumn(first, 0, weight)->AddControl(w->m_hWnd);
    for (size_t row = 0; row < pairs; ++row) {
        CGridItem* line = m_layout->AddRow(block, 28, 0);
        for (size_t i = 1 + 2 * row; i < 3 + 2 * row && i < m_buttonCount; ++i)
            m_layout->AddColumn(line, 125, 50)->AddControl(m_buttons[i].m_hWnd);
    }
}

void CDlgFixWizardShellListPage::DestroyShellControls()
{
    // Handles are tested one by one because creation may have stopped midway; the button objects
    // themselves stay allocated.
    for (size_t i = 0; i < m_buttonCount; ++i)
        if (m_buttons[i].m_hWnd)
            m_buttons[i].DestroyWindow();
    for (CWnd* w : {static_cast<CWnd*>(&m_shellList), static_cast<CWnd*>(&m_group), static_cast<CWnd*>(&m_selectAll),
                    static_cast<CWnd*>(&m_invert), static_cast<CWnd*>(&m_onlySelected)})
        if (w->m_hWnd)
            w->DestroyWindow();
}

void CDlgFixWizardShellListPage::OnOnlySelected()
{
    // An auto check box has already toggled when its click arrives, so GetCheck gives the new
    // state.
    ShowSelectedShellsOnly(m_shellList, m_onlySelected.GetCheck() == BST_CHECKED);
}
