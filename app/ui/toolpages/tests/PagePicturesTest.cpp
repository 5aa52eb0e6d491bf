// The tool pages' strips as the language library holds them: every cell a page or its menu
// shows is a picture of the theme, not a flat square or an empty cell, and no two cells of a
// strip look alike. The same holds for the pictures the control kit, the mouse buttons
// dialog, the measuring and constraint menus and the fix wizard take from the whole library,
// and the cursors that show what a click does carry a picture of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/CursorPicture.h"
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

// The `width` x `height` cells of `bitmap`, which it deletes: each must be a picture and no
// two alike. A drawn square or an empty cell has a colour or three; a theme icon, shaded and
// smoothed, has many.
std::vector<Cell> ExpectPicturesOfTheirOwn(HBITMAP bitmap, int width, int height, int cells)
{
    std::vector<Cell> read = CellsOf(bitmap, width, height);
    if (bitmap)
        ::DeleteObject(bitmap);
    EXPECT_EQ(int(read.size()), cells) << "one cell per picture its user asks for";
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_GE(Colours(read[i]), 8u) << "cell " << i;
        for (size_t j = i + 1; j < read.size(); ++j)
            EXPECT_NE(read[i], read[j]) << "cells " << i << " and " << j;
    }
    return read;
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
        ExpectPicturesOfTheirOwn(bitmap, s.width, s.height, s.cells);
    }
}

// A bitmap's cells as its loader shows them: `see` is the colour it takes as see-through
// (CLR_NONE for an opaque picture), mapped onto the face.
struct LibraryStrip {
    const char* what;
    LPCWSTR name;
    enum Kind { kBitmap, kPng, kIcon } kind;
    COLORREF see;
    int width, height, cells;
};

const LibraryStrip kLibraryStrips[] = {
    {"dock bar pinned", MAKEINTRESOURCEW(1374), LibraryStrip::kBitmap, CLR_NONE, 20, 20, 1},
    {"dock bar unpinned", MAKEINTRESOURCEW(1377), LibraryStrip::kBitmap, CLR_NONE, 20, 20, 1},
    {"dock bar shown", MAKEINTRESOURCEW(1375), LibraryStrip::kBitmap, CLR_NONE, 20, 20, 1},
    {"dock bar hidden", MAKEINTRESOURCEW(1373), LibraryStrip::kBitmap, CLR_NONE, 20, 20, 1},
    {"drop container button", MAKEINTRESOURCEW(1253), LibraryStrip::kBitmap, RGB(255, 0, 255), 16, 16, 2},
    {"report tree glyphs", MAKEINTRESOURCEW(1666), LibraryStrip::kBitmap, RGB(192, 192, 192), 16, 16, 2},
    {"mouse commands", MAKEINTRESOURCEW(1295), LibraryStrip::kBitmap, RGB(192, 192, 192), 24, 24, 3},
    {"tree images", MAKEINTRESOURCEW(192), LibraryStrip::kPng, CLR_NONE, 16, 16, 4},
    {"customise dialog's page tree", MAKEINTRESOURCEW(2026), LibraryStrip::kBitmap, RGB(0, 128, 128), 16, 16, 4},
    {"measuring and constraint entities", L"POPUP::ALIGNMENT", LibraryStrip::kPng, CLR_NONE, 16, 16, 19},
    {"constraint operations", L"POPUP::ALIGN_OPERATION", LibraryStrip::kPng, CLR_NONE, 16, 16, 6},
    {"fix wizard icon", MAKEINTRESOURCEW(969), LibraryStrip::kIcon, CLR_NONE, 16, 16, 1},
    {"fix wizard large icon", MAKEINTRESOURCEW(969), LibraryStrip::kIcon, CLR_NONE, 32, 32, 1},
    {"closed shell", MAKEINTRESOURCEW(527), LibraryStrip::kIcon, CLR_NONE, 16, 16, 1},
    {"open shell", MAKEINTRESOURCEW(528), LibraryStrip::kIcon, CLR_NONE, 16, 16, 1},
};

TEST(PagePictures, TheLibrarysKitMenuAndWizardPicturesAreTheThemes)
{
    const HMODULE english = ::LoadLibraryW(L"Corvan_English.dll");
    ASSERT_NE(english, nullptr);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    std::vector<Cell> lone; // the dock bar's four buttons, which must differ from one another too
    for (const LibraryStrip& s : kLibraryStrips) {
        SCOPED_TRACE(s.what);
        HBITMAP bitmap = nullptr;
        const UINT id = UINT(reinterpret_cast<uintptr_t>(s.name));
        if (s.kind == LibraryStrip::kBitmap && s.see != CLR_NONE) {
            COLORMAP see{s.see, face};
            bitmap = ::CreateMappedBitmap(english, id, 0, &see, 1);
        } else if (s.kind == LibraryStrip::kBitmap) {
            bitmap = ::LoadBitmapW(english, s.name);
        } else if (s.kind == LibraryStrip::kPng) {
            int count = 0, height = 0;
            bitmap = ToolbarImages::FlattenPngStrip(english, s.name, s.width, face, false, count, height);
        } else if (HICON icon = HICON(::LoadImageW(english, s.name, IMAGE_ICON, s.width, s.height, 0))) {
            ICONINFO info{};
            if (::GetIconInfo(icon, &info)) {
                bitmap = info.hbmColor;
                ::DeleteObject(info.hbmMask);
            }
            ::DestroyIcon(icon);
        }
        const std::vector<Cell> cells = ExpectPicturesOfTheirOwn(bitmap, s.width, s.height, s.cells);
        if (cells.size() == 1 && s.width == 20) {
            for (const Cell& other : lone)
                EXPECT_NE(cells[0], other) << "looks like another of the dock bar's buttons";
            lone.push_back(cells[0]);
        }
    }
    ::FreeLibrary(english);
}

// The marking, constraint picking, fixture and texture modes', the trees' copy and the fix
// wizard's hand cursors: each one loads with a picture (a group naming a missing image gives
// none), points with the arrow's tip, and has a badge of both colours that no other cursor of
// its family has (a plane is picked with the same picture in the marking and picking modes).
TEST(PagePictures, TheActsCursorsShowTheArrowAndABadgeOfTheirOwn)
{
    const HMODULE english = ::LoadLibraryW(L"Corvan_English.dll");
    ASSERT_NE(english, nullptr);
    const std::vector<std::vector<WORD>> families = {
        {192, 193, 194, 195, 196, 198, 199, 230, 629, 630, 658, 662, 672, 1052},
        {566, 567, 571, 569, 568, 570},
        {186, 189, 957, 958, 959},
        {1054, 1335, 1051},
    };
    for (const std::vector<WORD>& family : families) {
        std::vector<std::vector<uint8_t>> badges;
        for (WORD id : family) {
            SCOPED_TRACE(id);
            const HCURSOR cursor = ::LoadCursorW(english, MAKEINTRESOURCEW(id));
            ASSERT_NE(cursor, nullptr);
            const hvn::win::CursorPicture picture = hvn::win::CursorPictureOf(cursor);
            ASSERT_FALSE(picture.Empty()) << "no picture behind the cursor's group";
            ASSERT_EQ(picture.width, 32);
            EXPECT_EQ(picture.hotSpot.x, 1);
            EXPECT_EQ(picture.hotSpot.y, 1);
            EXPECT_NE(picture.pixels[size_t(1 * picture.width + 1)], hvn::win::CursorPicture::kTransparent)
                << "the hot spot is on the arrow";
            std::vector<uint8_t> badge;
            for (int y = picture.height / 2; y < picture.height; ++y)
                for (int x = picture.width / 2; x < picture.width; ++x)
                    badge.push_back(picture.pixels[size_t(y * picture.width + x)]);
            EXPECT_NE(std::count(badge.begin(), badge.end(), uint8_t(hvn::win::CursorPicture::kBlack)), 0);
            EXPECT_NE(std::count(badge.begin(), badge.end(), uint8_t(hvn::win::CursorPicture::kWhite)), 0);
            for (const auto& other : badges)
                EXPECT_NE(badge, other) << "the badge of another cursor";
            badges.push_back(std::move(badge));
            ::DestroyCursor(cursor);
        }
    }
    ::FreeLibrary(english);
}

} // namespace
