#pragma once
// A read-only description of what the calling thread shows, for programs that look at this
// one from outside (the screen tests): one line per visible window, toolbar button, item of
// a list, combo, list-view, tree or tab control, and entry of an open menu, in the order
// they are found (children indented under their parent). Each line is a kind word followed
// by key=value fields; text values are quoted with \" \\ \n \t escaped:
//
//   window hwnd=0x2a parent=0x1 class="Button" id=1 text="OK" rect=10,20,75,23 state="focused"
//   button of=0x2b index=0 id=41516 text="" rect=4,60,72,88 state="checked"
//   item of=0x2c class="ListBox" index=0 text="cube.stl" rect=12,40,180,16 state="selected"
//   menu-item level=0 index=4 id=32925 text="Import part" keys="" rect=2,30,160,22 state="hot"
//
// Rectangles are x,y,width,height on the screen. States are words: disabled, focused,
// active, checked, selected, hot, grayed, expanded, popup (empty when none applies).
#include <string>
#include <vector>

#include "platform/win/Export.h"
#include "platform/win/Geometry.h"
#include "platform/win/Types.h"

namespace hvn::win {

// The description as UTF-8 text, one line per thing, each ended by a newline.
HVN_PLATFORM_API std::string DescribeWindows();

namespace detail {

// An entry of a menu open on the screen (the tracking loop's levels, outermost first).
struct OpenMenuEntry {
    int level = 0;
    int index = 0;
    UINT id = 0;
    std::wstring label;
    std::wstring keys;
    RECT screen{0, 0, 0, 0};
    bool separator = false;
    bool grayed = false;
    bool checked = false;
    bool hot = false;
    bool popup = false;
};
// Empty when the thread tracks no menu on the screen (MenuTracking.cpp).
HVN_PLATFORM_API std::vector<OpenMenuEntry> OpenMenuEntries();

} // namespace detail
} // namespace hvn::win
