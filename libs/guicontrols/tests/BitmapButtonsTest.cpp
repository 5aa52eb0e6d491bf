// The bitmap and picture buttons: placement by layout, frames, focus and default marks,
// the flat-image style, and the conversion of a dialog's push buttons.
#include <gtest/gtest.h>

#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/buttons/MButtonBitmap.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Input.h"

namespace {

// Opens the two placement methods to the tests, which can then pass chosen sizes without drawing
// anything.
class Placed : public MButtonBitmap {
public:
    using MButtonBitmap::_PLACE_BITMAP;
    using MButtonBitmap::_PLACE_TEXT;
};

constexpr UINT kStrip = 7401;

class BitmapButtonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One red over the whole strip of two 16 x 16 cells: wherever a test reads this red, the
        // image was drawn. The bytes are kept in a member so that they last as long as the test
        // uses the resource.
        std::vector<COLORREF> pixels(32 * 16, RGB(200, 0, 0));
        m_strip = guitest::BitmapResource(32, 16, pixels);
        hvn::win::RegisterResource(m_resources.Handle(), RT_BITMAP, MAKEINTRESOURCEW(kStrip), m_strip.data(),
                                   m_strip.size());
        ASSERT_TRUE(m_parent.Make());
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        // Handles what the destroyed windows left in the queue, so that it does not reach the next
        // test.
        guitest::PumpMessages();
    }
    // The records of a draw with the item state on a recording context of the size.
    static std::vector<hvn::win::DrawRecord> Draw(MButtonBitmap& button, int w, int h, UINT state,
                                                  UINT action = ODA_DRAWENTIRE)
    {
        // DrawItem is called directly, so the button sees exactly the given state and action,
        // whatever its window's real focus or default state is.
        HDC dc = hvn::win::CreateRecordingDC(w, h);
        DRAWITEMSTRUCT dis{};
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, w, h};
        dis.itemState = state;
        dis.itemAction = action;
        button.DrawItem(&dis);
        // Copied before the context is deleted, so the caller can keep the records.
        auto records = hvn::win::RecordedPrimitives(dc);
        DeleteDC(dc);
        return records;
    }
    // Keeps the order of drawing, so index 0 is the first call of that kind.
    static std::vector<hvn::win::DrawRecord> Only(const std::vector<hvn::win::DrawRecord>& all, const char* op)
    {
        std::vector<hvn::win::DrawRecord> kept;
        for (const auto& r : all)
            if (r.op == op)
                kept.push_back(r);
        return kept;
    }
    // Expects a record with at least two points, the top left and the bottom right corner.
    static CRect Box(const hvn::win::DrawRecord& r) { return CRect(r.points[0].x, r.points[0].y, r.points[1].x, r.points[1].y); }
    // A failed ASSERT leaves this helper but not the test that called it. The buttons made here
    // share the id 601.
    void Make(MButtonBitmap& button, int w, int h, DWORD style = 0)
    {
        ASSERT_TRUE(button.Create(L"Go", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | style, CRect(0, 0, w, h), &m_parent,
                                  601));
    }

    guitest::ResourceModule m_resources;
    std::vector<uint8_t> m_strip;
    guitest::CommandParent m_parent;
};

} // namespace

TEST_F(BitmapButtonsTest, PlacementByLayoutWithTheMargin)
{
    // Centred values are half of the spare room: (60 - 16) / 2 = 22 and (30 - 16) / 2 = 7 for the
    // image, 20 and 10 for the caption. An image at an edge stands 4 inside R, as in 1 + 4 = 5 or
    // 61 - 16 - 4 = 41, and right on the edge when flat. The zero pairs of modes 0 and 1 are
    // fillers that are not compared.
    struct Case {
        UINT mode;
        bool flat;
        CPoint image, text;
    };
    // R = (1, 1, 61, 31): W 60, H 30; image 16 x 16, caption 20 x 10.
    const Case cases[] = {
        {0, false, {0, 0}, {20, 10}},  {1, false, {22, 7}, {0, 0}},   {2, false, {5, 7}, {26, 10}},
        {3, false, {41, 7}, {14, 10}}, {4, false, {22, 5}, {20, 17}}, {5, false, {22, 11}, {20, 5}},
        {2, true, {1, 7}, {28, 10}},   {4, true, {22, 1}, {20, 21}},
    };
    for (const Case& c : cases) {
        Placed button;
        Make(button, 62, 32, c.flat ? BS_FLAT : 0);
        button.SET_BUTTON_MODE(c.mode);
        // The 62 x 32 button less one pixel on each side.
        const CRect r(1, 1, 61, 31);
        if (c.mode != 0)
            EXPECT_EQ(button._PLACE_BITMAP(r, CSize(16, 16), CSize(20, 10)), c.image) << c.mode << " " << c.flat;
        if (c.mode != 1)
            EXPECT_EQ(button._PLACE_TEXT(r, CSize(16, 16), CSize(20, 10)), c.text) << c.mode << " " << c.flat;
        button.DestroyWindow();
    }
}

TEST_F(BitmapButtonsTest, DefaultBorderFocusInsetAndFlatFrame)
{
    MButtonBitmap button;
    Make(button, 20, 40);
    button.INIT(kStrip, 16, RGB(255, 0, 255), 0, 2);
    auto records = Draw(button, 20, 40, ODS_DEFAULT | ODS_FOCUS);
    const auto rectangles = Only(records, "Rectangle");
    ASSERT_EQ(rectangles.size(), 1u);
    EXPECT_EQ(Box(rectangles[0]), CRect(0, 0, 20, 40)) << "the black default border over the whole item";
    EXPECT_EQ(rectangles[0].pen, RGB(0, 0, 0));
    const auto frames = Only(records, "DrawFrameControl");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Box(frames[0]), CRect(1, 1, 19, 39)) << "laid out one pixel inside";
    // The low word is compared because it holds the DFCS state; the rest of the value is left out.
    EXPECT_EQ(frames[0].rop & 0xFFFF, DWORD(DFCS_BUTTONPUSH));
    auto focus = Only(records, "DrawFocusRect");
    ASSERT_EQ(focus.size(), 1u);
    // Counted from the frame, not from the item: 1 + 3 = 4 and 19 - 3 = 16 across, 39 - 3 = 36
    // down.
    EXPECT_EQ(Box(focus[0]), CRect(4, 4, 16, 36)) << "18 x 38 inside: inset 3";

    // This one gets no image and is drawn without ODS_DEFAULT, so its frame starts at 0 and the
    // focus box at 0 + 2, ending at 8 - 2 = 6.
    MButtonBitmap narrow;
    ASSERT_TRUE(narrow.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | BS_FLAT, CRect(0, 50, 8, 90), &m_parent, 602));
    records = Draw(narrow, 8, 40, ODS_FOCUS);
    focus = Only(records, "DrawFocusRect");
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(Box(focus[0]), CRect(2, 2, 6, 38)) << "8 x 40: inset 2";
    ASSERT_EQ(Only(records, "DrawFrameControl").size(), 1u);
    EXPECT_EQ(Only(records, "DrawFrameControl")[0].rop & 0xFFFF, DWORD(DFCS_BUTTONPUSH | DFCS_FLAT)) << "BS_FLAT: a flat push face";
    button.DestroyWindow();
    narrow.DestroyWindow();
}

TEST_F(BitmapButtonsTest, CheckedCheckButtonPushedOffsetAndPushButtonIgnoresChecks)
{
    MButtonBitmap push, check;
    Make(push, 40, 30);
    Make(check, 40, 30);
    push.SetCheck(true);
    EXPECT_FALSE(push.GetCheck()) << "style 0 ignores SetCheck";
    // The style comes before SetCheck, because a button still at style 0 would drop the check.
    check.SetStyle(1);
    check.INIT(kStrip, 16, RGB(255, 0, 255), 0, 1);
    check.SetCheck(true);
    EXPECT_TRUE(check.GetCheck());
    // The item state is 0, so the pushed frame can come from the check alone.
    const auto records = Draw(check, 40, 30, 0);
    const auto frames = Only(records, "DrawFrameControl");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].rop & 0xFFFF, DWORD(DFCS_PUSHED | DFCS_BUTTONPUSH));
    // Draw deletes its context, so a second one is made here to read pixels from.
    HDC dc = hvn::win::CreateRecordingDC(40, 30);
    DRAWITEMSTRUCT dis{};
    dis.hDC = dc;
    dis.rcItem = RECT{0, 0, 40, 30};
    dis.itemAction = ODA_DRAWENTIRE;
    check.DrawItem(&dis);
    // Centred, the image would start at (40 - 16) / 2 = 12 and (30 - 16) / 2 = 7; the pushed look
    // adds one to both.
    EXPECT_EQ(GetPixel(dc, 12 + 1, 7 + 1), RGB(200, 0, 0)) << "the image one pixel down and right";
    // The unshifted corner must not be red, which proves that the image moved.
    EXPECT_NE(GetPixel(dc, 12, 7), RGB(200, 0, 0));
    DeleteDC(dc);
    push.DestroyWindow();
    check.DestroyWindow();
}

TEST_F(BitmapButtonsTest, FlatImageStyleDrawsOnlyItsCellAndFadesWhenDisabled)
{
    guitest::PngResources pngs(m_resources.Handle());
    ASSERT_TRUE(pngs.Add(L"CELLS", 32, 16, 0xFF0000FFu)); // opaque blue
    MButtonBitmap button;
    Make(button, 16, 16);
    button.SetStyle(3);
    ASSERT_TRUE(button.INIT_PNG(L"CELLS", 16, 16, 1, 1));
    HDC dc = hvn::win::CreateRecordingDC(16, 16);
    RECT all{0, 0, 16, 16};
    // The ground has to be a known colour, since the faded image is mixed with it.
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
    // The white fill was recorded too and would otherwise be among the records checked below.
    hvn::win::ClearRecordedPrimitives(dc);
    DRAWITEMSTRUCT dis{};
    dis.hDC = dc;
    dis.rcItem = all;
    dis.itemAction = ODA_DRAWENTIRE;
    // ODS_FOCUS is set on purpose: the missing focus rectangle then comes from the style and not
    // from a button without focus.
    dis.itemState = ODS_DISABLED | ODS_FOCUS;
    button.DrawItem(&dis);
    const auto records = hvn::win::RecordedPrimitives(dc);
    EXPECT_TRUE(Only(records, "DrawFrameControl").empty());
    EXPECT_TRUE(Only(records, "DrawState").empty()) << "no caption";
    EXPECT_TRUE(Only(records, "DrawFocusRect").empty());
    // Blue is 255 in both the image and the ground, so it stays; red is 0 in the image and shows
    // the mix: 255 * (255 - 100) / 255 = 155. The tolerances allow for rounding.
    const COLORREF faded = GetPixel(dc, 8, 8);
    EXPECT_NEAR(GetBValue(faded), 255, 1);
    EXPECT_NEAR(GetRValue(faded), 255 - 100, 2) << "alpha 100 over white";
    DeleteDC(dc);
    button.DestroyWindow();
}

TEST_F(BitmapButtonsTest, PictureButtonArrayConvertsListedPushButtonsOnly)
{
    const uint8_t toolbar[] = {1, 0, 16, 0, 16, 0, 2, 0, 11, 0, 13, 0}; // ids 11 and 13
    hvn::win::RegisterResource(m_resources.Handle(), RT_TOOLBAR, MAKEINTRESOURCEW(kStrip), toolbar, sizeof toolbar);
    struct Child {
        UINT id;
        const wchar_t* cls;
        DWORD style;
    };
    // Each child but the first has one reason to be left alone: 12 is not listed, 13 is listed but
    // a check box, 14 is no button at all.
    const Child children[] = {
        {11, L"Button", BS_PUSHBUTTON}, {12, L"Button", BS_DEFPUSHBUTTON}, {13, L"Button", BS_AUTOCHECKBOX},
        {14, L"Static", 0}};
    for (const Child& c : children)
        CreateWindowExW(0, c.cls, L"x", WS_CHILD | WS_VISIBLE | c.style, 0, 0, 40, 20, m_parent.m_hWnd,
                        reinterpret_cast<HMENU>(INT_PTR(c.id)), nullptr, nullptr);
    // FromHandlePermanent makes no temporary wrapper, so null means that no object is attached to
    // the window; the cast passes null through.
    auto converted = [&](UINT id) {
        return dynamic_cast<CPicButton*>(CWnd::FromHandlePermanent(::GetDlgItem(m_parent.m_hWnd, int(id)))) != nullptr;
    };
    {
        // The inner block ends the array's life before the test looks at control 11 again.
        CPicBtnArray listed;
        listed.Create(&m_parent, kStrip, false, RGB(255, 0, 255), 0);
        EXPECT_TRUE(converted(11));
        EXPECT_FALSE(converted(12)) << "not in the resource";
        EXPECT_FALSE(converted(13)) << "check boxes never";
        EXPECT_EQ(listed.GetSize(), 1);
        EXPECT_EQ(::GetWindowLongW(::GetDlgItem(m_parent.m_hWnd, 11), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
        // Both listed ids have an image, although one button alone was converted.
        EXPECT_EQ(listed.Images().GetImageCount(), 2);

        auto* button = static_cast<CPicButton*>(listed.GetAt(0));
        button->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
        EXPECT_TRUE(button->SendMessage(BM_GETSTATE) & BST_PUSHED) << "a double click presses again";
        // Releases the button so that it is no longer pressed when the array goes.
        button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    }
    EXPECT_FALSE(converted(11)) << "given back with the array";
    CPicBtnArray everything;
    // Here the flag is true and the resource id 0, so the choice rests on the kind of control and
    // not on a list.
    everything.Create(&m_parent, 0, true, RGB(255, 0, 255), 1);
    EXPECT_FALSE(converted(11)) << "owner-drawn since the first array: no push button any more";
    EXPECT_TRUE(converted(12)) << "all: without an id in a list too";
    EXPECT_FALSE(converted(13));
    EXPECT_FALSE(converted(14));
}

TEST_F(BitmapButtonsTest, ToggleFlipsOnReleaseInside)
{
    MButtonBitmap toggle;
    Make(toggle, 40, 20);
    toggle.SetStyle(2);
    toggle.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    toggle.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(toggle.GetCheck());
    toggle.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // x = 80 is beyond the 40 wide button. The check is still on from the first click, so a wrong
    // flip would show as off.
    toggle.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(80, 5));
    EXPECT_TRUE(toggle.GetCheck()) << "released outside: unchanged";
    toggle.DestroyWindow();
}
