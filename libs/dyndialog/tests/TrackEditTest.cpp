// The edit box over a value: the characters each type takes, typed or pasted, live updates,
// commit, restore and focus loss, and the edit controls' display texts and notifications.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dyndialog/topics/CWndTrackSlider.h"
#include "dyndialog/topics/MControlTrackWnd.h"
#include "dyndialog/topics/WindowClasses.h"
#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/shell/Clipboard.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace {

using namespace MControls;

// Drives the in-place edit box by sending it window messages and checks the box's text, the
// control's value and the order of notices the page received. A host window holds the page, the
// page holds the controls, and starting to track a control opens a box that the tests fetch
// through the static GetTrackWnd. The fixture's Open clears the page's list last, so a test sees
// what its own input caused. Typing reports "changing" and ending the edit may report "changed".
// The slider test instead records callbacks in an owner object and reads pixels back from the
// host's picture.
class Page : public MTopicPageBase {
public:
    std::vector<std::string> heard;
    void OnControlValueChanging(ControlHandle) override { heard.push_back("changing"); }
    void OnControlValueChanged(ControlHandle) override { heard.push_back("changed"); }
    // The control is built with this page as its first argument and is added before it is
    // returned, so the caller can track it at once. The arguments are taken by value, which suits
    // the plain numbers passed here.
    template <class Control, class... Args>
    Control* Add(Args... args)
    {
        auto* control = new Control(this, args...);
        _AddControl(control, L"value");
        return control;
    }
    using MTopicPageBase::_StartTracking;
    void StopEditing() { _StopTracking(); }
};

// Replaces the clipboard's content with the text. The ASSERT leaves only this function when the
// clipboard can't be opened, so the calling test goes on with a recorded failure.
void PutOnClipboard(const wchar_t* text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The count includes the terminating null that CF_UNICODETEXT needs, so an empty text still
    // makes a block of one character.
    const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(block), text, bytes);
    GlobalUnlock(block);
    // From here the block belongs to the clipboard, so it is not freed here. It has to be unlocked
    // before this call.
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}

// Records what the slider reports. The slider is given a pointer to it, so declare the owner
// before the slider and let it live longer.
struct SliderOwner final : ITrackSliderControl {
    std::vector<double> positions;
    int releases = 0;
    int wheels = 0;
    void OnSliderPosChanged(double position) override { positions.push_back(position); }
    void OnSliderReleaseButton() override { ++releases; }
    void OnSliderMouseWheel(UINT, short, CPoint) override { ++wheels; }
};

class TrackEditTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test's body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(m_page.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 380, 280), &m_host, 7));
        m_page.AddTopic(L"t", true);
    }
    void TearDown() override
    {
        // The child goes before its parent, while the host's window still exists.
        m_page.DestroyWindow();
        m_host.DestroyWindow();
    }
    // Opens the control's box; its text and selection set, what the page heard forgotten.
    CWnd* Open(IControl* control, const wchar_t* text = nullptr, int from = -1, int to = -1)
    {
        // EXPECT is used because the ASSERT macros return without a value and can't stand in a
        // function that returns a pointer. Callers therefore check the result for null themselves.
        EXPECT_TRUE(m_page._StartTracking(control, WM_LBUTTONDOWN, CPoint(), false));
        CWnd* box = MControlTrackWnd::GetTrackWnd();
        if (box && text)
            box->SetWindowText(text);
        // The selection is set after the text, because replacing an edit's text resets its
        // selection. A negative start leaves the selection as the box opened it.
        if (box && from >= 0)
            box->SendMessage(EM_SETSEL, WPARAM(from), LPARAM(to));
        // Cleared last, so that notices from opening the box or from setting its start text don't
        // count in the test.
        m_page.heard.clear();
        return box;
    }
    static std::wstring Text(CWnd* box)
    {
        CString text;
        box->GetWindowText(text);
        return static_cast<LPCWSTR>(text);
    }

    CWnd m_host;
    Page m_page;
};

} // namespace

TEST_F(TrackEditTest, EachTypeTakesItsCharactersTypedOrPasted)
{
    auto* whole = m_page.Add<MControlInteger>();
    auto* count = m_page.Add<MControlUnsignedInteger>();
    auto* real = m_page.Add<MControlReal>();
    auto* length = m_page.Add<MControlUnsignedReal>();
    auto* text = m_page.Add<MControlString>();
    struct Case {
        IControl* control;
        const wchar_t* start;
        // The selection before the input. Equal numbers place the caret there without selecting
        // anything.
        int from, to;
        const wchar_t* typed; // one character, or a pasted text when longer
        bool paste;
        // Refused input leaves the start text whole. A paste is taken or refused as one piece:
        // "12-3" into an unsigned box gives an empty text, not "123". With "17" and the 7
        // selected, pasting "2.5" gives "12.5", and pasting an empty text just removes the 7.
        const wchar_t* result;
    } cases[] = {
        {count, L"", 0, 0, L"-", false, L""},
        {count, L"12", 2, 2, L"+", false, L"12"},
        {count, L"", 0, 0, L"12-3", true, L""},
        {count, L"4", 1, 1, L"2", false, L"42"},
        {whole, L"", 0, 0, L"-", false, L"-"},
        {whole, L"12", 0, 0, L"-", false, L"-12"},
        {whole, L"12", 1, 1, L"-", false, L"12"},
        {whole, L"-12", 0, 0, L"+", false, L"-12"},
        {whole, L"5", 1, 1, L"x", false, L"5"},
        {real, L"1.5", 3, 3, L".", false, L"1.5"},
        {real, L"15", 1, 1, L".", false, L"1.5"},
        {real, L"17", 1, 2, L"2.5", true, L"12.5"},
        {real, L"1", 1, 1, L"2.3.4", true, L"1"},
        {real, L"17", 1, 2, L"", true, L"1"},
        {length, L"", 0, 0, L"-", false, L""},
        {length, L"3", 1, 1, L".", false, L"3."},
        {text, L"ab", 2, 2, L"-", false, L"ab-"},
    };
    for (const Case& c : cases) {
        CWnd* box = Open(c.control, c.start, c.from, c.to);
        ASSERT_NE(box, nullptr);
        if (c.paste) {
            PutOnClipboard(c.typed);
            box->SendMessage(WM_PASTE);
        } else {
            box->SendMessage(WM_CHAR, c.typed[0], 0);
        }
        EXPECT_EQ(Text(box), c.result) << "case " << (&c - cases);
        // Ends the edit so that the next case, often on another control, opens its own box.
        m_page.StopEditing();
    }
}

TEST_F(TrackEditTest, EnterEscapeAndFocusLossCommitOnlyWhatChanged)
{
    // One control serves the whole table, so each case starts from the value the case before it
    // left: 4, 4, 4, 7.5, 9, 9. Reordering the rows changes the expected values.
    auto* real = m_page.Add<MControlReal>(4.0);
    struct Case {
        const char* what;
        std::vector<const wchar_t*> typed; // texts set one after another, as typing does
        UINT key;                          // 13, 27, or 0: the box loses the focus
        double value;
        // What the page hears after the box is open. A text that is no number, or one too large
        // such as 1e999, adds no "changing" and leaves the last value that parsed. Going from 9 to
        // 8 and back to 9 still ends with "changed", since the value moved on the way.
        std::vector<std::string> heard;
    } cases[] = {
        {"escape after a new number", {L"7"}, 27, 4.0, {"changing", "changed"}},
        {"escape unchanged", {}, 27, 4.0, {}},
        {"enter", {L"7.5"}, 13, 7.5, {"changing", "changed"}},
        {"enter with an empty box", {L"9", L""}, 13, 9.0, {"changing"}},
        {"back to the start and leave", {L"8", L"9"}, 0, 9.0, {"changing", "changing", "changed"}},
        {"a number beyond the type", {L"1e999"}, 13, 9.0, {}},
    };
    for (const Case& c : cases) {
        CWnd* box = Open(real);
        ASSERT_NE(box, nullptr) << c.what;
        for (const wchar_t* t : c.typed) {
            box->SetWindowText(t);
            // The box gets both a text change and a key release for each text, yet a new number is
            // expected to be told once.
            box->SendMessage(WM_KEYUP, '1', 0);
        }
        if (c.key)
            box->SendMessage(WM_CHAR, c.key, 0);
        else
            m_host.SetFocus();
        EXPECT_EQ(MControlTrackWnd::GetTrackWnd(), nullptr) << c.what << ": the box ends the edit";
        EXPECT_FALSE(m_page.IsActive(real)) << c.what;
        EXPECT_DOUBLE_EQ(real->GetValue(), c.value) << c.what;
        EXPECT_EQ(m_page.heard, c.heard) << c.what;
    }
}

TEST_F(TrackEditTest, DisplayTextsAndTheOpenBox)
{
    struct Shown {
        double value;
        const wchar_t* text;
    } shown[] = {{2, L"2.0000"}, {1.23456, L"1.2346"}, {-0.5, L"-0.5000"}};
    // The texts have four decimals and are rounded, not cut: 1.23456 gives 1.2346.
    for (const Shown& s : shown) {
        CString text;
        MControlReal::_GetValueAsString(text, s.value);
        EXPECT_EQ(text, s.text);
    }
    CString text;
    // The number lies above the signed 32-bit range. Formatted as signed it would read -294967296.
    MControlUnsignedInteger::_GetValueAsString(text, 4000000000u);
    EXPECT_EQ(text, L"4000000000");
    MControlInteger::_GetValueAsString(text, -7);
    EXPECT_EQ(text, L"-7");

    // A value the display rounds: opening shows 0.0000, which the box reports as typed.
    auto* tiny = m_page.Add<MControlReal>(0.00004);
    m_page.heard.clear();
    // Tracking is started directly, because Open would clear the "changing" that this step checks.
    ASSERT_TRUE(m_page._StartTracking(tiny, WM_LBUTTONDOWN, CPoint(), false));
    CWnd* box = MControlTrackWnd::GetTrackWnd();
    EXPECT_EQ(Text(box), L"0.0000");
    EXPECT_EQ(m_page.heard, std::vector<std::string>{"changing"});
    // The rounded text has replaced the stored 0.00004, so merely opening the box changed the
    // value.
    EXPECT_EQ(tiny->GetValue(), 0.0);
    // The cast is unchecked and relies on the box of a real control being an edit of double.
    auto* typed = static_cast<CWndTrackEdit<double>*>(box);
    box->SetWindowText(L"1.50001");
    // 1.5 differs from the typed 1.50001 by 0.00001, too little to show in four decimals, so the
    // text is not rewritten. The 1.6 below differs by about 0.1 and does replace it.
    typed->SetValue(1.5);
    EXPECT_EQ(Text(box), L"1.50001") << "close enough: the user's text stays";
    tiny->SetValue(1.6);
    typed->SetValue(1.6);
    EXPECT_EQ(Text(box), L"1.6000");
    m_page.heard.clear();
    m_host.SetFocus();
    EXPECT_EQ(m_page.heard, std::vector<std::string>{"changed"});

    m_page.heard.clear();
    // Both calls pass the value the control already holds, so any notice comes from the call
    // itself and not from a difference.
    tiny->OnValueChanged(tiny->GetValue());
    tiny->OnValueChanging(tiny->GetValue());
    EXPECT_EQ(m_page.heard, std::vector<std::string>{"changed"}) << "a commit always tells, typing only a change";
}

TEST_F(TrackEditTest, TabCommitsAndMovesWhileArrowsStayInTheBox)
{
    auto* first = m_page.Add<MControlInteger>(1);
    auto* second = m_page.Add<MControlInteger>(2);
    CWnd* box = Open(first);
    ASSERT_NE(box, nullptr);
    box->SetWindowText(L"5");
    // False means the control did not use the key, and the edit stays open.
    EXPECT_FALSE(first->TraverseControl(VK_DOWN, false, false)) << "the caret moves, not the selection";
    EXPECT_FALSE(first->TraverseControl(VK_NEXT, false, false));
    EXPECT_TRUE(m_page.IsActive(first));
    // Tab stores the typed 5, selects the next control and opens its box, which shows that
    // control's own 2.
    EXPECT_TRUE(first->TraverseControl(VK_TAB, false, false));
    EXPECT_EQ(first->GetValue(), 5);
    EXPECT_TRUE(m_page.IsSelected(second));
    EXPECT_TRUE(m_page.IsActive(second));
    EXPECT_EQ(Text(MControlTrackWnd::GetTrackWnd()), L"2");
    EXPECT_TRUE(second->TraverseControl(VK_TAB, true, false));
    EXPECT_TRUE(m_page.IsSelected(first)) << "Shift+Tab moves back";
    struct Range {
        const wchar_t* text;
        bool parses;
    } ranges[] = {{L"2147483647", true}, {L"2147483648", false}, {L"-2147483648", true}, {L"-2147483649", false}};
    // The ends of the 32-bit signed range parse and the next number beyond each is refused rather
    // than wrapped or clamped.
    for (const Range& r : ranges) {
        LONG v = 0;
        EXPECT_EQ(CWndTrackEdit<LONG>::_GetValue(r.text, v), r.parses) << r.text;
    }
    ULONG u = 0;
    EXPECT_TRUE(CWndTrackEdit<ULONG>::_GetValue(L"4294967295", u));
    EXPECT_FALSE(CWndTrackEdit<ULONG>::_GetValue(L"4294967296", u));
    // A minus sign is refused, not wrapped round to 4294967295.
    EXPECT_FALSE(CWndTrackEdit<ULONG>::_GetValue(L"-1", u));
    double d = 0;
    // Parsing succeeds but stops at the comma, so the part after it is dropped and 2 remains.
    EXPECT_TRUE(CWndTrackEdit<double>::_GetValue(L"2,5", d));
    EXPECT_EQ(d, 2.0) << "the point is the only separator";
}

TEST_F(TrackEditTest, TheSliderStripSetsFractionsOfItsBar)
{
    SliderOwner owner;
    CWndTrackSlider slider(&owner);
    ASSERT_TRUE(slider.Create(&m_page, 1001));
    WNDCLASSW info{};
    EXPECT_TRUE(GetClassInfoW(TopicsModule(), CWndTrackSlider::kClassName, &info)) << "registered in the library";
    EXPECT_FALSE(slider.IsWindowVisible()) << "its owner shows it";
    // Sends a mouse message at the given x in the strip's client coordinates. The height of 10 is
    // the middle of the 20-pixel strip set up below.
    auto press = [&](int x, UINT message) { slider.SendMessage(message, MK_LBUTTON, MAKELPARAM(x, 10)); };
    press(60, WM_LBUTTONDOWN);
    EXPECT_EQ(::GetCapture(), slider.m_hWnd);
    EXPECT_TRUE(owner.positions.empty()) << "before the first paint a press only captures";
    press(60, WM_LBUTTONUP);
    EXPECT_EQ(owner.releases, 1);

    slider.m_position = 0.5;
    slider.m_accentColour = RGB(200, 0, 0);
    slider.m_barColour = RGB(0, 0, 200);
    slider.m_frameFillColour = RGB(0, 200, 0);
    slider.m_lineColour = RGB(0, 0, 0);
    slider.MoveWindow(0, 0, 206, 20, FALSE);
    slider.ShowWindow(SW_SHOW);
    // Paints at once instead of waiting for the message loop. The bar's rectangle is read only
    // after this, as the pixel positions below are derived from it.
    slider.UpdateWindow();
    const RECT bar = slider.GetBarRect();
    ASSERT_GT(bar.right - bar.left, 0);
    EXPECT_EQ(bar.left, 3 + 3) << "no texts: the bar starts inside the frame";
    // The thumb's centre, rounded to the nearest pixel. For a bar from 6 to 200 it would be 194 *
    // 0.5 + 6 + 0.5, cut to 103.
    const int thumb = int((bar.right - bar.left) * 0.5 + bar.left + 0.5);
    {
        // Page and slider both sit at the top left of a host without a border, so the slider's
        // coordinates are also the picture's.
        HBITMAP picture = hvn::win::CaptureWindowPicture(m_host.m_hWnd);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, picture);
        const int mid = (bar.top + bar.bottom) / 2;
        EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 200, 0)) << "the frame's fill";
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(200, 0, 0)) << "the frame's line";
        EXPECT_EQ(GetPixel(dc, bar.left + 4, mid), RGB(200, 0, 0)) << "the bar up to the thumb";
        EXPECT_EQ(GetPixel(dc, bar.right - 4, mid), RGB(0, 0, 200)) << "the bar after it";
        // The picture must leave the device context before it is deleted, since a selected bitmap
        // can't be deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(picture);
    }
    press(thumb + 1, WM_LBUTTONDOWN);
    EXPECT_TRUE(owner.positions.empty()) << "a press on the thumb does not move it";
    press(bar.left - 4, WM_MOUSEMOVE);
    // The position stays clamped at 0, so this second move reports nothing: the owner hears
    // changes, not mouse moves.
    press(bar.left - 5, WM_MOUSEMOVE);
    EXPECT_EQ(owner.positions, std::vector<double>{0.0}) << "left of the bar: 0, once";
    press(bar.right + 10, WM_MOUSEMOVE);
    press(bar.right + 30, WM_MOUSEMOVE);
    EXPECT_EQ(owner.positions, (std::vector<double>{0.0, 1.0})) << "past the end stays 1";
    press(bar.right + 30, WM_LBUTTONUP);
    // A quarter of the bar would be a new position, about 0.25 instead of 1, so the silence shows
    // that the drag has ended and not that the position was the same.
    press(bar.left + (bar.right - bar.left) / 4, WM_MOUSEMOVE);
    EXPECT_EQ(owner.positions.size(), 2u) << "no drag without the capture";
    // The high word holds the wheel's turn, and 120 is one notch.
    slider.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(owner.wheels, 1);
    slider.DestroyWindow();
}
