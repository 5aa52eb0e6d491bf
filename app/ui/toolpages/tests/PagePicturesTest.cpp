// The tool pages' strips as the language library holds them: every cell a page or its menu
// shows is a picture of the theme, not a flat square or an empty cell, and no two cells of a
// strip look alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "ui/controlkit/toolbars/SimpleToolbar.h"

namespace {

using Cell = std::vector<COLORREF>;

// The bitmap's cells of `width` x `height`, read from its top left.
std::vector<Cell> CellsOf(HBITMAP bitmap, int width, int height)
{
    std::vector<Cell> cells;
    BITMAP info{};
    if (!bitmap || !::GetObjectW(bitmap, sizeof info, &info) || width <= 0)
        return cells;
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ old = ::SelectObject(dc, bitmap);
    for (int c = 0; (c + 1) * width <= info.bmWidth; ++c) {
        Cell cell;
        for (int y = 0; y < std::min(height, int(info.bmHeight)); ++y)
            for (int x = 0; x < width; ++x)
                cell.push_back(::GetPixel(dc, c * width + x, y));
        cells.push_back(std::move(cell));
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return cells;
}

size_t Colours(Cell cell)
{
    std::sort(cell.begin(), cell.end());
    return size_t(std::unique(cell.begin(), cell.end()) - cell.begin());
}

struct Strip {
    const char* what;
    LPCWSTR name;
    bool bitmap; // a 24-bit bitmap on magenta, else a PNG with alpha
    int width, height, cells;
};

// The part list's small pictures serve the section list too (its directions and clip
// choices); the section page's buttons are a bitmap; the rest are the pages' menus and bars.
const Strip kStrips[] = {
    {"part list pictures", MAKEINTRESOURCEW(452), false, 16, 16, 11},
    {"section buttons", MAKEINTRESOURCEW(1081), true, 31, 22, 5},
    {"section directions", MAKEINTRESOURCEW(1083), false, 24, 16, 7},
    {"section clip menu", L"POPUP::SECTION_CLIP", false, 16, 16, 5},
    {"assembly commands", MAKEINTRESOURCEW(1667), false, 24, 24, 8},
    {"view cube menu", L"TOOLBAR_SMALL::ALL_ISO_VIEW", false, 16, 16, 15},
};

TEST(PagePictures, EveryCellOfThePagesStripsIsAPictureOfItsOwn)
{
    const HMODULE module = AfxGetResourceHandle();
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    for (const Strip& s : kStrips) {
        SCOPED_TRACE(s.what);
        HBITMAP bitmap = nullptr;
        if (s.bitmap) {
            COLORMAP see{RGB(255, 0, 255), face};
            bitmap = ::CreateMappedBitmap(module, UINT(reinterpret_cast<uintptr_t>(s.name)), 0, &see, 1);
        } else {
            int count = 0, height = 0;
            bitmap = ToolbarImages::FlattenPngStrip(module, s.name, s.width, face, false, count, height);
        }
        const std::vector<Cell> cells = CellsOf(bitmap, s.width, s.height);
        if (bitmap)
            ::DeleteObject(bitmap);
        ASSERT_EQ(int(cells.size()), s.cells) << "one cell per picture the page asks for";
        for (size_t i = 0; i < cells.size(); ++i) {
            // A drawn square or an empty cell has a colour or three; a theme icon, shaded and
            // smoothed, has many.
            EXPECT_GE(Colours(cells[i]), 8u) << "cell " << i;
            for (size_t j = i + 1; j < cells.size(); ++j)
                EXPECT_NE(cells[i], cells[j]) << "cells " << i << " and " << j;
        }
    }
}

} // namespace
