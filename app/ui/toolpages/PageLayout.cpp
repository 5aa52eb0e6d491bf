#include "ui/toolpages/PageLayout.h"

#include "dyndialog/layout/GridLayout.h"
#include "ui/controlkit/docking/CDialogBarEx.h"
#include "ui/controlkit/docking/CDockToolBox.h"

void FitLayoutToPage(CDockToolPage& page, CGridLayout& layout)
{
    if (!page.m_hWnd)
        return;
    CRect client;
    page.GetClientRect(&client);
    // The box may not have moved the page yet: its height less what the box keeps around it.
    const CDockToolBox* box = page.GetParentToolBox();
    client.bottom = client.top + page.GetHeight() -
                    (box ? box->GetPageMargins().cy : CDialogBarEx::ConvertDialogHeightToPixels(35));
    client.DeflateRect(1, 1);
    layout.GetRoot()->Resize(client, true);
    layout.PositionControls();
}
