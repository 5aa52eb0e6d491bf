/*
 * Measures and draws text and compares the results with positions that follow from a font of fixed
 * metrics, then checks font data itself. The fixture selects that font into a canvas for each of
 * its tests, which makes cell arithmetic exact; drawn text is judged by its ink box and by single
 * pixels. Tahoma is held to bounds and comparisons instead. The last test removes a face from the
 * table that enumeration walks, and must restore it afterwards.
 */
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/GdiFixtures.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/Printing.h"

namespace {

using gdi_test::Canvas;

// The struct starts zeroed and at most 31 characters go into the 32-element name, so it stays
// terminated. A negative height asks for the em height, not the cell height, and escapement counts
// tenths of a degree. The caller owns the font and deletes it once it is selected out.
HFONT Font(const wchar_t* face, int height, int weight = FW_NORMAL, int escapement = 0)
{
    LOGFONTW f{};
    f.lfHeight = height;
    f.lfWeight = weight;
    f.lfEscapement = escapement;
    std::wcsncpy(f.lfFaceName, face, 31);
    return CreateFontIndirectW(&f);
}

// The fixed-metric face at -20: cells 10 wide, 20 high, ascent 16; ink boxes one pixel in.
struct Fixed : ::testing::Test {
    // Members are initialised in this order, and old depends on it: it needs both the canvas and
    // the font.
    Canvas c{200, 100};
    HFONT font = Font(L"Corvan Fixed Metrics", -20);
    HGDIOBJ old = SelectObject(c.dc, font);
    ~Fixed() override
    {
        SelectObject(c.dc, old);
        DeleteObject(font);
    }
};

TEST_F(Fixed, MetricsAndExtents)
{
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
    EXPECT_EQ(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmAscent, 16);
    EXPECT_EQ(tm.tmDescent, 4);
    EXPECT_EQ(tm.tmAveCharWidth, 10);
    SIZE s{};
    ASSERT_TRUE(GetTextExtentPoint32W(c.dc, L"Hello", 5, &s));
    EXPECT_EQ(s.cx, 50);
    EXPECT_EQ(s.cy, 20);
    LOGFONTW back{};
    ASSERT_EQ(GetObjectW(font, sizeof back, &back), int(sizeof back));
    EXPECT_EQ(back.lfHeight, -20);
    EXPECT_EQ(GetObjectType(font), DWORD(OBJ_FONT));
}

TEST_F(Fixed, CalcRectGivesPinnedRectangles)
{
    // right and bottom are measured from the rectangle's corner. An exact fit counts: "aaa bbb
    // ccc" stays on one line at 110, while 75 holds only "aaa bbb", 70. The end ellipsis takes 30
    // of 55, leaving two letters, 50 in all. The path is 19 cells; at 150 the dots and \file.txt
    // take 12, leaving three for its start. Default tab stops are eight characters apart, so b
    // ends at 90.
    struct Case {
        const wchar_t* text;
        int width;
        UINT format;
        LONG right, bottom;
    } cases[] = {
        {L"Hello", 300, DT_SINGLELINE, 50, 20},
        {L"a\nbb\r\nccc", 300, 0, 30, 60},
        {L"aaa bbb ccc", 75, DT_WORDBREAK, 70, 40},
        {L"aaa bbb ccc", 110, DT_WORDBREAK, 110, 20},
        {L"aaaaaaaa b", 40, DT_WORDBREAK, 80, 40}, // a long word stays whole
        {L"abcdefghij", 55, DT_SINGLELINE | DT_END_ELLIPSIS, 50, 20},
        {L"C:\\dir\\sub\\file.txt", 150, DT_SINGLELINE | DT_PATH_ELLIPSIS, 150, 20},
        {L"C:\\dir\\sub\\file.txt", 300, DT_SINGLELINE | DT_PATH_ELLIPSIS, 190, 20},
        {L"&File", 300, DT_SINGLELINE, 40, 20},
        {L"&&A", 300, DT_SINGLELINE, 20, 20},
        {L"&File", 300, DT_SINGLELINE | DT_NOPREFIX, 50, 20},
        {L"a\tb", 300, DT_SINGLELINE | DT_EXPANDTABS, 90, 20},
    };
    // A single & marks a prefix and has no width, && stands for one &, and DT_NOPREFIX counts the
    // & as a letter: 40, 20 and 50 above.
    for (const Case& k : cases) {
        // Starting at (5, 7) exposes a result measured from zero. DT_CALCRECT rewrites r, so each
        // case needs a new one.
        RECT r{5, 7, 5 + k.width, 7};
        const int height = DrawTextW(c.dc, k.text, -1, &r, k.format | DT_CALCRECT);
        EXPECT_EQ(r.right - 5, k.right) << std::hex << k.format;
        EXPECT_EQ(r.bottom - 7, k.bottom) << std::hex << k.format;
        EXPECT_EQ(height, k.bottom);
    }
}

TEST_F(Fixed, LongTextsAreCutAndWrappedInOnePass)
{
    // Measuring the rest again for each letter dropped would touch some 20 billion characters at
    // this length.
    const std::wstring longLine(200000, L'a');
    RECT r{0, 0, 55, 0};
    EXPECT_EQ(DrawTextW(c.dc, longLine.c_str(), -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT), 20);
    EXPECT_EQ(r.right, 50) << "two letters and the dots";
    std::wstring words;
    for (int i = 0; i < 20000; ++i)
        words += L"ab ";
    r = RECT{0, 0, 75, 0};
    // "ab ab" is 50 wide and a third word would make 80, over 75, so 20000 words fill 10000 lines
    // of 20. The space at the break is not counted, or the width would be 60.
    EXPECT_EQ(DrawTextW(c.dc, words.c_str(), -1, &r, DT_WORDBREAK | DT_CALCRECT), 20 * 10000);
    EXPECT_EQ(r.right, 50) << "two words a line";
}

TEST_F(Fixed, DrawnLinesAlignAndUnderlineTheirPrefix)
{
    // Two lines from word breaking: ink of "aaa bbb" then "ccc".
    RECT r{0, 0, 75, 100};
    EXPECT_EQ(DrawTextW(c.dc, L"aaa bbb ccc", -1, &r, DT_WORDBREAK), 40);
    // Seven cells end at 70 and two lines at 40; ink stops one pixel short, at 69 and 39.
    RECT ink = c.Ink();
    EXPECT_EQ(ink.left, 1);
    EXPECT_EQ(ink.right, 69);
    EXPECT_EQ(ink.top, 1);
    EXPECT_EQ(ink.bottom, 39);
    EXPECT_EQ(GetPixel(c.dc, 35, 10), RGB(255, 255, 255)) << "the space between words";
    EXPECT_EQ(GetPixel(c.dc, 35, 30), RGB(255, 255, 255)) << "the second line has three letters";

    // Right and centred, vertically centred on one line.
    c.Clear();
    r = RECT{0, 0, 200, 100};
    // With DT_VCENTER the result is the distance from the rectangle's top to the text's bottom:
    // the line starts at (100 - 20) / 2 = 40 and ends at 60.
    EXPECT_EQ(DrawTextW(c.dc, L"ab", -1, &r, DT_SINGLELINE | DT_RIGHT | DT_VCENTER), 60);
    ink = c.Ink();
    EXPECT_EQ(ink.left, 181);
    EXPECT_EQ(ink.top, 41);
    c.Clear();
    DrawTextW(c.dc, L"ab", -1, &r, DT_SINGLELINE | DT_CENTER | DT_BOTTOM);
    ink = c.Ink();
    EXPECT_EQ(ink.left, 91);
    EXPECT_EQ(ink.bottom, 99);

    // The prefix: "File" with F underlined at the row under the baseline.
    c.Clear();
    r = RECT{0, 0, 200, 100};
    DrawTextW(c.dc, L"&File", -1, &r, DT_SINGLELINE);
    // Columns 0 and 9 lie outside the letter's ink box, so only the underline can darken them;
    // column 10 starts the next cell.
    EXPECT_EQ(GetPixel(c.dc, 0, 17), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 9, 17), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 10, 17), RGB(255, 255, 255));
    c.Clear();
    DrawTextW(c.dc, L"&File", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
    EXPECT_EQ(GetPixel(c.dc, 0, 17), RGB(255, 255, 255));

    // A tab width of two characters (the second byte with DT_TABSTOP).
    c.Clear();
    DrawTextW(c.dc, L"a\tb", -1, &r, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (2 << 8));
    // Tab stops are 20 apart here, so b fills the cell from 20 to 30 and x = 15 falls in the gap.
    EXPECT_EQ(c.Ink().right, 29);
    EXPECT_EQ(GetPixel(c.dc, 15, 10), RGB(255, 255, 255));

    // Clipped to the rectangle unless DT_NOCLIP.
    c.Clear();
    r = RECT{0, 0, 25, 100};
    DrawTextW(c.dc, L"abcdef", -1, &r, DT_SINGLELINE);
    EXPECT_EQ(c.Ink().right, 25);
    c.Clear();
    DrawTextW(c.dc, L"abcdef", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_EQ(c.Ink().right, 59);
}

TEST_F(Fixed, TextOutAlignmentAndOpaqueBackground)
{
    SetBkColor(c.dc, RGB(0, 0, 255));
    TextOutW(c.dc, 10, 10, L"x", 1);
    EXPECT_EQ(GetPixel(c.dc, 10, 10), RGB(0, 0, 255)) << "opaque cell";
    EXPECT_EQ(GetPixel(c.dc, 11, 11), RGB(0, 0, 0)) << "ink";
    c.Clear();
    SetBkMode(c.dc, TRANSPARENT);
    SetTextAlign(c.dc, TA_RIGHT | TA_BASELINE);
    // The reference point is now the right end of the baseline. With an ascent of 16 the cells
    // span rows 34 to 54 and columns 80 to 100, and the ink lies one pixel inside.
    TextOutW(c.dc, 100, 50, L"xy", 2);
    const RECT ink = c.Ink();
    EXPECT_EQ(ink.right, 99);
    EXPECT_EQ(ink.top, 35);
    EXPECT_EQ(ink.bottom, 53);
}

TEST(LogFont, PacksToTheWindowsLayout)
{
    LOGFONTW f{};
    f.lfHeight = -13;
    f.lfWeight = FW_BOLD;
    f.lfItalic = 1;
    f.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::wcsncpy(f.lfFaceName, L"Tahoma \U0001F600", 31);
    uint8_t bytes[hvn::win::kLogFontBytes];
    hvn::win::PackLogFont(f, bytes);
    // Fields are little-endian: -13 is 0xFFFFFFF3 at offset 0 and 700 is 0x02BC at 16. The name
    // starts at 28 in two-byte units.
    EXPECT_EQ(bytes[0], 0xF3);
    EXPECT_EQ(bytes[3], 0xFF) << "-13, little-endian";
    EXPECT_EQ(bytes[16], 0xBC);
    EXPECT_EQ(bytes[17], 0x02) << "700";
    EXPECT_EQ(bytes[20], 1);
    EXPECT_EQ(bytes[27], FIXED_PITCH | FF_MODERN);
    EXPECT_EQ(bytes[28], 'T');
    EXPECT_EQ(bytes[29], 0);
    // "Tahoma " fills units 0 to 6, the emoji takes 7 and 8 as a surrogate pair, and the
    // terminator is unit 9.
    EXPECT_EQ(bytes[28 + 2 * 7] | bytes[29 + 2 * 7] << 8, 0xD83D) << "a surrogate pair";
    EXPECT_EQ(bytes[28 + 2 * 9] | bytes[29 + 2 * 9] << 8, 0) << "terminated";
    LOGFONTW back{};
    ASSERT_TRUE(hvn::win::UnpackLogFont(bytes, sizeof bytes, back));
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_EQ(std::wstring(back.lfFaceName), std::wstring(f.lfFaceName));
    // 28 bytes of fields and 32 two-byte name units make 92, so 91 is one short.
    EXPECT_FALSE(hvn::win::UnpackLogFont(bytes, 91, back));
}

TEST(ShippedFont, TahomaInksInsideItsExtentBoldIsWiderEscapementRunsUp)
{
    Canvas c(200, 200);
    HFONT normal = Font(L"Tahoma", -13), bold = Font(L"Tahoma", -13, FW_BOLD);
    HGDIOBJ old = SelectObject(c.dc, normal);
    SetBkMode(c.dc, TRANSPARENT);
    const wchar_t text[] = L"Hg Wy";
    SIZE plain{}, heavy{};
    ASSERT_TRUE(GetTextExtentPoint32W(c.dc, text, 5, &plain));
    EXPECT_GT(plain.cx, 20);
    EXPECT_GE(plain.cy, 13);
    TextOutW(c.dc, 10, 10, text, 5);
    RECT ink = c.Ink();
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.right, 10 + plain.cx);
    EXPECT_LE(ink.bottom, 10 + plain.cy);
    EXPECT_GT(ink.bottom - ink.top, 8) << "from the H's top to the g's descender";

    SelectObject(c.dc, bold);
    ASSERT_TRUE(GetTextExtentPoint32W(c.dc, text, 5, &heavy));
    EXPECT_GT(heavy.cx, plain.cx);

    // 900 tenths of a degree turn the baseline straight up. The cell's downward direction then
    // points right, so the ink lies above y = 150 and right of x = 100.
    HFONT up = Font(L"Tahoma", -13, FW_NORMAL, 900);
    SelectObject(c.dc, up);
    c.Clear();
    TextOutW(c.dc, 100, 150, L"Hello world", 11);
    ink = c.Ink();
    EXPECT_GT(ink.bottom - ink.top, 3 * (ink.right - ink.left)) << "a column, not a row";
    EXPECT_LE(ink.bottom, 151);
    EXPECT_LT(ink.top, 100) << "it runs upward from the reference point";
    EXPECT_GE(ink.left, 100) << "the cell turns about the reference point";
    SelectObject(c.dc, old);
    for (HFONT f : {normal, bold, up})
        DeleteObject(f);
}

// Each enumerated face is collected; the walk goes on while the stop face is not met.
struct FaceWalk {
    std::vector<std::wstring> faces;
    std::wstring stopAt;
};

// lParam must point to a FaceWalk, as it is used without a check. The face is added before the
// comparison, so the stop face ends the list; returning 0 ends the walk.
int CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM lParam)
{
    auto& walk = *reinterpret_cast<FaceWalk*>(lParam);
    EXPECT_EQ(type, DWORD(TRUETYPE_FONTTYPE));
    walk.faces.emplace_back(font->lfFaceName);
    return walk.faces.back() == walk.stopAt ? 0 : 1;
}

TEST(FontTable, DisplayEnumeratesTheTableAndTestsRemoveFaces)
{
    HDC dc = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // The enumeration returns the callback's last answer, so the first value tells a stopped walk
    // (0) from a full one (1). It is also 1 when no face matches and the callback never runs.
    const auto enumerate = [dc](const wchar_t* face, const wchar_t* stopAt = L"") {
        LOGFONTW wanted{};
        wcsncpy(wanted.lfFaceName, face, 31);
        FaceWalk walk{{}, stopAt};
        const int answer = EnumFontFamiliesExW(dc, &wanted, CollectFace, reinterpret_cast<LPARAM>(&walk), 0);
        return std::make_pair(answer, walk.faces);
    };
    EXPECT_EQ(enumerate(L"tImes new ROMAN"), std::make_pair(1, std::vector<std::wstring>{L"Times New Roman"}));
    EXPECT_EQ(enumerate(L"Times"), std::make_pair(1, std::vector<std::wstring>{}));
    const auto all = enumerate(L"");
    EXPECT_GT(all.second.size(), 10u);
    EXPECT_EQ(enumerate(L"", L"Arial Black"), std::make_pair(0, std::vector<std::wstring>{L"Arial", L"Arial Black"}));

    // Removal ignores case and takes the whole name, so one face goes and Arial Black stays. It is
    // not tied to this DC: without the restore, later enumerations would miss Arial.
    hvn::win::RemoveFontFaceForTesting(L"ARIAL");
    EXPECT_TRUE(enumerate(L"Arial").second.empty());
    EXPECT_EQ(enumerate(L"").second.size(), all.second.size() - 1);
    hvn::win::RestoreFontFacesForTesting();
    EXPECT_EQ(enumerate(L"Arial").second, std::vector<std::wstring>{L"Arial"});

    LOGFONTW any{};
    // These calls pass 0 where the callback expects a FaceWalk, so they must answer 0 before
    // visiting any face.
    EXPECT_EQ(EnumFontFamiliesExW(nullptr, &any, CollectFace, 0, 0), 0);
    EXPECT_EQ(EnumFontFamiliesExW(dc, nullptr, CollectFace, 0, 0), 0);
    DeleteDC(dc);
}

} // namespace
