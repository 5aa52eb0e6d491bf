/*
 * Shows one colour bar in a resizable pop-up. The constructor picks the bar's class and gives it a
 * first scale, OnInitDialog creates its window, and OnSize keeps it inset by kMargin on each side.
 * The bar object exists from construction on, so its fields can be set before there is a window; a
 * changed field reaches the screen once Refresh rebuilds the bitmap.
 */
#include "tooling/quotation/ui/analysis/ColorLegend.h"

#include <cmath>

#include "platform/mfc/AfxControls.h"
#include "tooling/quotation/TextRules.h"
#include "ui/controlkit/controls/ColorMapControls.h"

namespace {
constexpr UINT kDefaultTitle = 34277;
}

BEGIN_MESSAGE_MAP(CDlgColorLegend, CDialogDynamic)
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CDlgColorLegend::CDlgColorLegend(const wchar_t* caption, int kind, CWnd* parent)
    : CDialogDynamic(caption ? caption : L"", parent), m_kind(kind == 1 ? 1 : 0)
{
    SetDialogStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT);
    if (m_kind == 1)
        m_bar = std::make_unique<CStaticColorMapHue>();
    else
        m_bar = std::make_unique<CStaticColorMap>();
    // Yellow at the bottom up to red at the top, 0 to 2.
    m_bar->bottomColour = RGB(255, 255, 0);
    m_bar->topColour = RGB(255, 0, 0);
    m_bar->symmetric = false;
    m_bar->minimum = 0.0f;
    m_bar->maximum = 2.0f;
    m_bar->labelStep = 0.25f;
    m_bar->valueRange = 2.0f;
    m_bar->unitText = CString(quotation::ResourceText(kDefaultTitle).c_str());
}

CDlgColorLegend::~CDlgColorLegend()
{
    // Destroyed here while m_bar still exists: members go before the base class destructor runs.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CDlgColorLegend::OnInitDialog()
{
    CDialogDynamic::OnInitDialog();
    SetWindowText(m_title);
    m_bar->Create(L"", WS_CHILD | WS_VISIBLE, CRect(kMargin, kMargin, kStartWidth - kMargin, kStartHeight - kMargin),
                  this, kBar);
    MoveWindow(kStartX, kStartY, kStartWidth, kStartHeight, FALSE);
    CRect client;
    GetClientRect(&client);
    // Fits the bar to the real client area, which is smaller than kStartWidth by kStartHeight
    // because of caption and frame.
    OnSize(0, client.Width(), client.Height());
    return TRUE;
}

void CDlgColorLegend::OnSize(UINT, int cx, int cy)
{
    // WM_SIZE can come before OnInitDialog has created the bar. A client width of 15 gives 15 - 20
    // = -5, which is raised to 0.
    if (m_bar->GetSafeHwnd())
        m_bar->MoveWindow(kMargin, kMargin, std::max(cx - 2 * kMargin, 0), std::max(cy - 2 * kMargin, 0), TRUE);
}

void CDlgColorLegend::OnGetMinMaxInfo(MINMAXINFO* info)
{
    info->ptMinTrackSize.x = kMinWidth;
    info->ptMinTrackSize.y = kMinHeight;
    info->ptMaxTrackSize.x = kMaxWidth;
}

void CDlgColorLegend::SetScale(float minimum, float maximum)
{
    m_bar->symmetric = false;
    m_bar->minimum = minimum;
    m_bar->maximum = maximum;
    // For 0 to 5 the step is 0.5 and the range 5.
    m_bar->labelStep = (maximum - minimum) / 10.0f;
    m_bar->valueRange = maximum - minimum;
}

void CDlgColorLegend::Refresh()
{
    if (!m_bar->GetSafeHwnd())
        return;
    m_bar->RebuildBitmap();
    m_bar->Invalidate(FALSE);
    if (IsWindowVisible())
        m_bar->UpdateWindow();
}
