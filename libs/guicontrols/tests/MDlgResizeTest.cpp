// The fixed-width dialog whose extra height is shared by its resizable controls.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "guicontrols/resize/MDlgResize.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Window.h"

namespace {

// Builds a dialog template in memory: the 18-byte header is nine words, and three zero words
// follow. The item count is zero too, so the dialog creates no controls itself.
std::vector<WORD> SharingTemplate()
{
    DLGTEMPLATE head{};
    head.style = WS_POPUP | WS_CAPTION | WS_THICKFRAME;
    head.cx = 120;
    head.cy = 80;
    std::vector<WORD> words(sizeof head / 2 + 3, 0); // no menu, default class, no title
    std::memcpy(words.data(), &head, sizeof head);
    return words;
}

// One test control. The same list is used to create the controls and to look them up again by id.
struct Control {
    int id;
    RECT rect; // client coordinates at the start
    bool resizable;
};

// Children are made when the dialog initialises, as a template's would be.
class SharingDialog : public MDlgResize {
public:
    explicit SharingDialog(std::vector<Control> controls) : MDlgResize(100u), m_controls(std::move(controls))
    {
        // The ids are registered in the constructor, before a window or control exists.
        for (const Control& c : m_controls)
            if (c.resizable)
                ADD_RESIZABLE_ID(c.id);
    }
    BOOL OnInitDialog() override
    {
        // The 300 x 300 client area is the starting size from which the tests count extra height.
        // It is set before the base class initialises.
        hvn::win::SetClientSize(m_hWnd, 300, 300);
        for (const Control& c : m_controls)
            CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, c.rect.left, c.rect.top,
                            c.rect.right - c.rect.left, c.rect.bottom - c.rect.top, m_hWnd,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), nullptr, nullptr);
        // Called last, so that the base finds the client size and the controls already in place.
        return MDlgResize::OnInitDialog();
    }
    // GetWindowRect answers in screen coordinates; mapping both corners to the dialog makes the
    // result comparable with the starting rectangles, wherever the dialog stands.
    CRect ControlRect(int id)
    {
        CRect r;
        ::GetWindowRect(::GetDlgItem(m_hWnd, id), &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // Caption and frame keep their height, so making the window taller by an amount makes the
    // client area taller by the same amount.
    void GrowClient(int by)
    {
        CRect window;
        GetWindowRect(&window);
        SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + by, SWP_NOMOVE | SWP_NOZORDER);
    }

private:
    std::vector<Control> m_controls;
};

} // namespace

TEST(HeightSharing, ResizableControlsShareTheExtraHeight)
{
    struct Case {
        const char* what;
        std::vector<Control> controls;
        int grow;
        std::vector<RECT> expected; // per control, in order
    };
    // Sharing 25 between two gives 12 each with the remainder dropped: the second control moves by
    // 12 and ends at 120 + 24 = 144, but the third moves by the full 25, from 130 to 155. For -7
    // the share is -3, rounded towards zero, and the third moves to 123. In the overlap case
    // control 2 starts at 50, before the first one ends at 60, so it stays, and control 3 at 60
    // stays as well.
    const Case cases[] = {
        {"two share 25: 12 and 12, below them 25",
         {{1, {10, 10, 200, 60}, true}, {2, {10, 70, 200, 120}, true}, {3, {10, 130, 200, 150}, false}},
         25,
         {{10, 10, 200, 72}, {10, 82, 200, 144}, {10, 155, 200, 175}}},
        {"one takes all",
         {{1, {10, 10, 200, 60}, true}, {2, {10, 70, 200, 90}, false}},
         25,
         {{10, 10, 200, 85}, {10, 95, 200, 115}}},
        {"an overlapping control does not count it as above",
         {{1, {10, 10, 100, 60}, true}, {2, {110, 50, 200, 80}, false}, {3, {110, 60, 200, 80}, false}},
         30,
         {{10, 10, 100, 90}, {110, 50, 200, 80}, {110, 60, 200, 80}}},
        {"smaller than at the start",
         {{1, {10, 10, 200, 60}, true}, {2, {10, 70, 200, 120}, true}, {3, {10, 130, 200, 150}, false}},
         -7,
         {{10, 10, 200, 57}, {10, 67, 200, 114}, {10, 123, 200, 143}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharingDialog dialog(c.controls);
        const std::vector<WORD> bytes = SharingTemplate();
        ASSERT_TRUE(dialog.CreateIndirect(reinterpret_cast<const DLGTEMPLATE*>(bytes.data())));
        // Kept to show that resizing does not change the minimum.
        const int minimum = dialog.GET_MIN_VSIZE();
        // The message carries a client height of 293 while the real window keeps its size; the
        // handler works from the numbers in the message.
        if (c.grow < 0) // the dialog cannot be dragged below its created height: the handler is told directly
            dialog.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 300 + c.grow));
        else
            dialog.GrowClient(c.grow);
        for (size_t i = 0; i < c.controls.size(); ++i)
            EXPECT_EQ(dialog.ControlRect(c.controls[i].id), CRect(c.expected[i])) << i;
        EXPECT_EQ(dialog.GET_MIN_VSIZE(), minimum);
        dialog.DestroyWindow();
    }
}

TEST(HeightSharing, WidthIsFixedAndTheLockStopsGrowth)
{
    SharingDialog dialog({{1, {10, 10, 200, 60}, true}});
    const std::vector<WORD> bytes = SharingTemplate();
    ASSERT_TRUE(dialog.CreateIndirect(reinterpret_cast<const DLGTEMPLATE*>(bytes.data())));
    CRect created;
    dialog.GetWindowRect(&created);
    // Until it is resized, the dialog's largest height equals its smallest, the created one.
    EXPECT_EQ(dialog.GET_MIN_VSIZE(), dialog.GET_MAX_VSIZE());

    // Asks for two refused things at once, 80 pixels more width and 30 less height.
    dialog.SetWindowPos(nullptr, 0, 0, created.Width() + 80, created.Height() - 30, SWP_NOMOVE | SWP_NOZORDER);
    CRect now;
    dialog.GetWindowRect(&now);
    EXPECT_EQ(now.Width(), created.Width()) << "the width is the created one";
    EXPECT_GE(now.Height(), dialog.GET_MIN_VSIZE()) << "never below the created height";
    // 300 is the starting client height, so the extra height is zero.
    dialog.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 300));
    EXPECT_EQ(dialog.ControlRect(1), CRect(10, 10, 200, 60)) << "back at the start";

    dialog.SET_VLOCK(true);
    EXPECT_TRUE(dialog.GET_VLOCK());
    dialog.SetWindowPos(nullptr, 0, 0, created.Width(), created.Height() + 50, SWP_NOMOVE | SWP_NOZORDER);
    dialog.GetWindowRect(&now);
    EXPECT_EQ(now.Height(), dialog.GET_MAX_VSIZE()) << "locked: not taller than created";
    // The window itself refuses to grow, so the handler is told a height of 340 directly to show
    // that the lock holds there too.
    dialog.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 340));
    EXPECT_EQ(dialog.ControlRect(1), CRect(10, 10, 200, 60)) << "locked: nothing moves";

    dialog.SET_VLOCK(false);
    // A minimised window reports 0 x 0. Taken as a real size, that would shrink the control by 300
    // pixels.
    dialog.SendMessage(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
    EXPECT_EQ(dialog.ControlRect(1), CRect(10, 10, 200, 60)) << "0 x 0 changes nothing";
    dialog.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 340));
    // 340 - 300 = 40 extra, and the one resizable control takes it: its bottom goes from 60 to
    // 100.
    EXPECT_EQ(dialog.ControlRect(1), CRect(10, 10, 200, 100));
    // The 10 extra pixels count from the starting rectangle, giving 70; added to the previous size
    // they would give 110.
    dialog.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 310));
    EXPECT_EQ(dialog.ControlRect(1), CRect(10, 10, 200, 70)) << "only the current height counts";
    dialog.DestroyWindow();
}
