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
    client.bottom = client.top + page.GetHeight() - CDialogBarEx::ConvertDialogHeightToPixels(35);
    client.DeflateRect(1, 1);
    layout.GetRoot()->Resize(client, true);
    layout.PositionControls();
}
