// The gradient pages: OK and Cancel handed to the host after the values are read, the
// colours their controls are given on their own gradient and over a host's.
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "ui/controlkit/dialogs/CGradientTabDialog.h"

using namespace kittest;

namespace {

// A host that paints the kit's gradient over its whole client area and answers its colours.
class GradientHost : public CDialog, public CCalculatorPointsColor {
public:
    // Draws the gradient anew at the current client size on each call, so an answer still fits
    // after the window was resized. The point is in client coordinates and is read from the
    // gradient's own memory picture, not from the screen.
    COLORREF GetColorOfPoint(CPoint& point) override
    {
        CRect client;
        GetClientRect(&client);
        // The screen context serves as the reference for preparing the picture, so it can be
        // released before the pixel is read.
        HDC screen = ::GetDC(nullptr);
        m_gradient.SetDimensions(client.Size());
        const COLORREF top = ::GetSysColor(COLOR_BTNHIGHLIGHT), bottom = ::GetSysColor(COLOR_BTNFACE);
        m_gradient.PrepareVertical(CDC::FromHandle(screen), GetRValue(top), GetGValue(top), GetBValue(top),
                                   GetRValue(bottom), GetGValue(bottom), GetBValue(bottom));
        ::ReleaseDC(nullptr, screen);
        return m_gradient.GetDC()->GetPixel(point.x, point.y);
    }
    // Takes a copy of the page's text at the moment the command arrives. Comparing the text after
    // the call would not show whether the page read its controls before or after it told the host.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.push_back(LOWORD(wParam));
        textWhenTold = pageText ? *pageText : CString();
        return CDialog::OnCommand(wParam, lParam);
    }
    // The empty overrides keep a forwarded IDOK or IDCANCEL from ending the host, which the test
    // still needs for the next command and for TearDown.
    void OnOK() override {}
    void OnCancel() override {}

    CGradient m_gradient;
    std::vector<UINT> commands;
    // Not owned: points at the page's text member once a test sets it. While it is null, OnCommand
    // records an empty text.
    const CString* pageText = nullptr;
    CString textWhenTold;
};

// A host that knows nothing of colours.
class PlainHost : public CDialog {};

class Page : public CGradientTabDialog {
public:
    // No template resource is named, because CreatePage builds the window from a template in
    // memory.
    Page() : CGradientTabDialog(0, nullptr) {}
    void DoDataExchange(CDataExchange* dx) override
    {
        // An exchange can run while the page is being created, when control 300 does not exist
        // yet, and DDX_Text needs an existing control.
        if (GetDlgItem(300)) // the tests add the edit after creation
            DDX_Text(dx, 300, text);
    }
    CString text;
};

class GradientPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flag is static and so shared by all tests. It is set here and again in TearDown,
        // because one test switches it off on the way.
        CDialogXPStyle::m_is_using_gradient = true;
        ASSERT_TRUE(m_host.CreateIndirect(Bytes(m_hostTemplate)));
        m_host.MoveWindow(0, 0, 500, 700);
    }
    void TearDown() override
    {
        // A test may already have destroyed the page. Otherwise the page goes before the host that
        // is its parent.
        if (m_page.m_hWnd)
            m_page.DestroyWindow();
        m_host.DestroyWindow();
        CDialogXPStyle::m_is_using_gradient = true;
    }
    void CreatePage(CWnd& parent, bool transparent)
    {
        // Set before the window exists, so that the page's initialisation already runs with the
        // chosen mode.
        m_page.SetTransparent(transparent);
        ASSERT_TRUE(m_page.CreateIndirect(Bytes(m_pageTemplate), &parent));
        // Puts the page 300 pixels down in the host, so page point (x, y) is host point (x, y +
        // 300). The tests below count on this offset.
        m_page.MoveWindow(0, 300, 400, 300);
    }
    // What the colour handler hands back for a control, drawn and read back: the pixel the
    // control's background shows at (x, y) of its own area.
    COLORREF Painted(HWND control, UINT message, int x, int y)
    {
        HDC screen = ::GetDC(nullptr);
        HDC memory = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 400, 300);
        HGDIOBJ previous = ::SelectObject(memory, bitmap);
        // Black is laid down first, so a pixel that neither the handler nor its brush paints reads
        // as black and not as whatever the bitmap held.
        RECT all{0, 0, 400, 300};
        ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        auto brush = HBRUSH(m_page.SendMessage(message, WPARAM(memory), LPARAM(control)));
        // With a hollow brush, or none, there is nothing to fill with: the pixel read below is
        // then what the handler itself drew into the context.
        if (brush && brush != ::GetStockObject(HOLLOW_BRUSH))
            ::FillRect(memory, &all, brush);
        const COLORREF pixel = ::GetPixel(memory, x, y);
        // Kept for the tests that must tell a background drawn by the handler from one left to a
        // brush. The next call overwrites it.
        lastBrush = brush;
        ::SelectObject(memory, previous);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::ReleaseDC(nullptr, screen);
        return pixel;
    }

    std::vector<WORD> m_hostTemplate = PlainTemplate();
    std::vector<WORD> m_pageTemplate = PlainTemplate(WS_CHILD | WS_VISIBLE);
    GradientHost m_host;
    Page m_page;
    HBRUSH lastBrush = nullptr;
};

} // namespace

TEST_F(GradientPages, OkAndCancelReadTheControlsBeforeTheHostIsTold)
{
    CreatePage(m_host, false);
    HWND edit = AddChild(m_page, WC_EDITW, 300, CRect(10, 10, 100, 30));
    m_host.pageText = &m_page.text;
    // The two rounds type different texts, so a value left over from Cancel cannot pass for the
    // one OK should have read.
    for (UINT id : {UINT(IDCANCEL), UINT(IDOK)}) {
        const wchar_t* typed = id == IDOK ? L"ok value" : L"cancel value";
        ::SetWindowTextW(edit, typed);
        // SendMessage returns after the handling is done, so the host's record can be checked
        // straight away.
        m_page.SendMessage(WM_COMMAND, id, 0);
        ASSERT_FALSE(m_host.commands.empty());
        EXPECT_EQ(m_host.commands.back(), id);
        EXPECT_EQ(std::wstring(m_host.textWhenTold), typed);
    }
}

TEST_F(GradientPages, OwnGradientIsSampledBelowTheTopOfTallControlsAndAtTheCentreOfShortOnes)
{
    CreatePage(m_host, false);
    struct Case {
        const wchar_t* cls;
        DWORD style;
        CRect rect;
        CPoint sample;
    };
    // The two controls 200 pixels high are sampled at their left edge, 10 below the top: (20, 0 +
    // 10). The one 20 pixels high is sampled at its centre: ((20 + 120) / 2, (180 + 200) / 2) =
    // (70, 190).
    const Case cases[] = {
        {WC_STATICW, SS_LEFT, CRect(20, 0, 120, 200), CPoint(20, 10)},
        {WC_BUTTONW, BS_AUTOCHECKBOX, CRect(20, 0, 120, 200), CPoint(20, 10)},
        {WC_BUTTONW, BS_AUTORADIOBUTTON, CRect(20, 180, 120, 200), CPoint(70, 190)},
    };
    UINT id = 400;
    for (const Case& c : cases) {
        HWND control = AddChild(m_page, c.cls, ++id, c.rect, WS_VISIBLE | c.style);
        // GetColorOfPoint takes its point by non-const reference, hence the named copies.
        CPoint sample = c.sample, centre = c.rect.CenterPoint();
        const COLORREF expected = m_page.GetColorOfPoint(sample);
        // For a tall control the centre lies at y = 100 and the sample at y = 10. If both had the
        // same colour, the check below could not show which point was used.
        if (c.rect.Height() >= 30)
            ASSERT_NE(expected, m_page.GetColorOfPoint(centre)) << "the two points must tell apart";
        const UINT message = std::wstring(c.cls) == WC_STATICW ? WM_CTLCOLORSTATIC : WM_CTLCOLORBTN;
        EXPECT_EQ(Painted(control, message, 0, 0), expected);
    }
    const COLORREF top = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    CPoint origin(0, 0);
    // One step of red is allowed for rounding in the gradient's first row.
    EXPECT_LE(std::abs(int(GetRValue(m_page.GetColorOfPoint(origin))) - int(GetRValue(top))), 1);
}

TEST_F(GradientPages, StaticOnATransparentPageShowsTheHostsGradient)
{
    CreatePage(m_host, true);
    HWND label = AddChild(m_page, WC_STATICW, 410, CRect(10, 100, 200, 150), WS_VISIBLE | SS_LEFT);
    HWND check = AddChild(m_page, WC_BUTTONW, 411, CRect(10, 200, 200, 220), WS_VISIBLE | BS_AUTOCHECKBOX);
    // Rows 0 and 49 are the first and last of the label, which is 50 pixels high, so the picture
    // has to follow the host's gradient down the label.
    for (int y : {0, 49}) {
        // Row y of the label is host row 300 + 100 + y: the page's offset, the label's top in the
        // page, then the row. Row 49 is host row 449.
        CPoint inHost(10, 300 + 100 + y);
        EXPECT_EQ(Painted(label, WM_CTLCOLORSTATIC, 0, y), m_host.GetColorOfPoint(inHost)) << "row " << y;
    }
    // Has to be checked before the check box is painted, because that call replaces lastBrush.
    EXPECT_EQ(lastBrush, ::GetStockObject(HOLLOW_BRUSH));
    EXPECT_TRUE(::GetWindowLongW(label, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    // The check box gets one colour, taken at its centre: x = (10 + 200) / 2 = 105 and y = (200 +
    // 220) / 2 = 210 in the page, 510 in the host.
    CPoint centreInHost(105, 300 + 210);
    EXPECT_EQ(Painted(check, WM_CTLCOLORBTN, 0, 0), m_host.GetColorOfPoint(centreInHost));
    CPoint onPage(5, 5), onHost(5, 305);
    EXPECT_EQ(m_page.GetColorOfPoint(onPage), m_host.GetColorOfPoint(onHost));
}

TEST_F(GradientPages, TransparentPageOnAHostWithoutColoursAnswersRedAndKeepsDefaultBrushes)
{
    PlainHost plain;
    ASSERT_TRUE(plain.CreateIndirect(Bytes(m_hostTemplate)));
    CreatePage(plain, true);
    HWND check = AddChild(m_page, WC_BUTTONW, 412, CRect(10, 10, 200, 30), WS_VISIBLE | BS_AUTOCHECKBOX);
    CPoint any(5, 5);
    EXPECT_EQ(m_page.GetColorOfPoint(any), RGB(255, 0, 0));
    // With gradients off, the control's ordinary colour and brush are taken as the measure. With
    // gradients on again the answers must be the same, since this host has no colours to offer.
    CDialogXPStyle::m_is_using_gradient = false;
    const COLORREF plainColour = Painted(check, WM_CTLCOLORBTN, 0, 0);
    const HBRUSH plainBrush = lastBrush;
    CDialogXPStyle::m_is_using_gradient = true;
    EXPECT_EQ(Painted(check, WM_CTLCOLORBTN, 0, 0), plainColour);
    EXPECT_EQ(lastBrush, plainBrush);
    // The page is a child of the local host, so it goes first. TearDown then finds no page window
    // and skips it.
    m_page.DestroyWindow();
    plain.DestroyWindow();
}

TEST_F(GradientPages, InitialisationFlattensCheckAndRadioTypesOfAnyClass)
{
    struct Case {
        const wchar_t* cls;
        DWORD style;
        bool flat;
    };
    // The static with type 0x0C shows that the type bits count and not the window class. The last
    // row shows that a check box with the push-like style is left alone.
    const Case cases[] = {
        {WC_BUTTONW, BS_AUTOCHECKBOX, true},   {WC_BUTTONW, BS_RADIOBUTTON, true},
        {WC_BUTTONW, BS_AUTO3STATE, true},     {WC_STATICW, 0x0C, true},
        {WC_BUTTONW, BS_PUSHBUTTON, false},    {WC_BUTTONW, BS_GROUPBOX, false},
        {WC_BUTTONW, BS_OWNERDRAW, false},     {WC_BUTTONW, BS_AUTOCHECKBOX | BS_PUSHLIKE, false},
    };
    // Children of the template exist before initialisation; add them to a page that
    // initialises again to see the rule on each.
    CreatePage(m_host, false);
    std::vector<HWND> children;
    UINT id = 500;
    for (const Case& c : cases)
        children.push_back(AddChild(m_page, c.cls, ++id, CRect(0, 0, 10, 10), WS_VISIBLE | WS_TABSTOP | c.style));
    // Runs the initialisation a second time by hand, now that the children exist.
    m_page.OnInitDialog();
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ((::GetWindowLongW(children[i], GWL_STYLE) & 0x8000) != 0, cases[i].flat) << "case " << i;
    // All the children carry WS_TABSTOP, so the first one created is the expected first control.
    EXPECT_EQ(m_page.GetFirstControl(), children.front());
}
