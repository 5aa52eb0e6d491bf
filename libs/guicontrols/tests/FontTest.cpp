// Fonts in settings files and the font viewer: the element written exactly, round trips,
// the readings of every child (colours in both forms, flags, bytes, face names), and the
// viewer's description and background as painted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "GuiTestSupport.h"
#include "guicontrols/drawing/MFontViewer.h"
#include "guicontrols/drawing/MLogFont.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/system/SystemFacts.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

// Hands the children of the document's one element to the font.
struct FontRoot : ISAXPersist {
    // Not owned, and it must be set before parsing starts, because HandleTag pushes it without a
    // check.
    ISAXPersist* font = nullptr;
    bool HandleTag(const std::wstring&, MSAXReader& reader) override
    {
        // The element's name is ignored, so "Font" and "LogFont" both lead to the same font, whose
        // own handler then gets the children.
        reader.PushTagHandler(font);
        return true;
    }
};

// Writing and reading share one file, font.xml, so each call replaces what the last one left.
// Nesting Write inside Read still works: Write has returned its text as a string before Read opens
// the file again.
class FontFiles {
public:
    // The document the writer makes of the font's element, without the declaration.
    std::string Write(const MLogFont& font, const wchar_t* tag)
    {
        MSAXWriter writer;
        writer.SetXMLEncoding(XML_ENCODING_UTF8);
        writer.SetProjectTag(L"");
        EXPECT_TRUE(writer.OpenXMLBase64(Path().c_str()));
        EXPECT_TRUE(font.WriteFont(tag, writer));
        // The writer is closed before the file is read back, so that the text compared is the
        // finished document.
        EXPECT_TRUE(writer.Close());
        std::ifstream in(m_folder.File("font.xml"), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The search finds the end of the XML declaration, and the 2 steps over the "?>" itself. A
        // text without a declaration is returned whole.
        const size_t end = text.find("?>");
        return end == std::string::npos ? text : text.substr(end + 2);
    }
    // Reads the document (UTF-8) into the font.
    void Read(const std::string& document, ISAXPersist& font)
    {
        {
            // The inner block ends the stream's life here. Its buffer must reach the file before
            // the reader opens it.
            std::ofstream out(m_folder.File("font.xml"), std::ios::binary);
            out << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>" << document;
        }
        FontRoot root;
        root.font = &font;
        MSAXReader reader;
        // The result of Parse is not looked at, so a document that cannot be parsed shows only in
        // the font's values.
        reader.Parse(Path().c_str(), &root);
    }
    // One child in a "Font" element.
    void ReadChild(const std::string& name, const std::string& text, ISAXPersist& font)
    {
        // Name and text are pasted in as they are, without escaping. A text with "<" or "&" would
        // have to be passed already escaped.
        Read("<Font><" + name + ">" + text + "</" + name + "></Font>", font);
    }

private:
    // The reader and writer take a wide path, while the standard streams above use the folder's
    // narrow one. Both name the same file.
    std::wstring Path() const { return hvn::win::Utf8ToWide(m_folder.File("font.xml")); }
    testsupport::TempFolder m_folder{"font-test-"};
};

// Nearly every field differs from zero, so a field lost on the way shows up against a default
// font. Underline alone stays 0 between two set flags, which catches flags that are swapped. The
// accented letter in the face name tests the encoding as well.
LOGFONTW Sample()
{
    LOGFONTW f{};
    f.lfHeight = -16;
    f.lfWidth = 7;
    f.lfEscapement = 900;
    f.lfOrientation = -900;
    f.lfWeight = 700;
    f.lfItalic = 1;
    f.lfStrikeOut = 1;
    f.lfCharSet = 204;
    f.lfOutPrecision = 3;
    f.lfClipPrecision = 2;
    f.lfQuality = 5;
    f.lfPitchAndFamily = 0x22;
    std::wcscpy(f.lfFaceName, L"DejaVu Sans \u00e9");
    return f;
}

// Fields are compared one by one and the face name only up to its terminator. A comparison of raw
// bytes would also see whatever stands behind the terminator in the name's array.
bool SameFont(const LOGFONTW& a, const LOGFONTW& b)
{
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           std::wstring(a.lfFaceName) == b.lfFaceName;
}

} // namespace

TEST(LogFont, ADefaultFontWritesTheExactElement)
{
    FontFiles files;
    // The children stand in the order of the LOGFONT fields, flags as words and bytes as numbers,
    // followed by the colour. A colour that was not set is written as four times -1.
    const std::string zeros = "<Height>0</Height><Width>0</Width><Escapement>0</Escapement>"
                              "<Orientation>0</Orientation><Weight>0</Weight><Italic>false</Italic>"
                              "<Underline>false</Underline><StrikeOut>false</StrikeOut><CharSet>0</CharSet>"
                              "<OutPrecision>0</OutPrecision><ClipPrecision>0</ClipPrecision>"
                              "<Quality>0</Quality><PitchAndFamily>0</PitchAndFamily><FaceName></FaceName>"
                              "<Color>-1 -1 -1 -1</Color>";
    std::string written = files.Write(MLogFont(), L"LogFont");
    // Line breaks and tabs are taken out so that the layout may change without failing the test.
    // Blanks stay, because the colour's four numbers are separated by them.
    written.erase(std::remove_if(written.begin(), written.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }),
                  written.end());
    EXPECT_EQ(written, "<LogFont>" + zeros + "</LogFont>");
    MFontMillimeters sized;
    sized.SetSize(2.5f);
    std::string withSize = files.Write(sized, L"Font");
    // Only the tail is checked here: the size follows the colour as the last child. 2.5 is written
    // with seven decimals, which makes eight significant digits.
    EXPECT_NE(withSize.find("<Color>-1 -1 -1 -1</Color><Size>2.5000000</Size></Font>"), std::string::npos) << withSize;
}

TEST(LogFont, FontColourAndSizeSurviveARoundTrip)
{
    FontFiles files;
    MFontMillimeters font;
    font.SetLogFont(Sample());
    // These fractions are sums of powers of two and short in decimal, so they can come back
    // exactly, and the checks below use plain equality.
    font.SetColor(MColor(0.25f, 0.5f, 0.125f, 1.0f));
    font.SetSize(3.14159274f);
    MFontMillimeters back;
    // The inner Write finishes with the shared file before Read fills it again with the same
    // element.
    files.Read(files.Write(font, L"Font"), back);
    EXPECT_TRUE(SameFont(back.GetLogFont(), Sample()));
    EXPECT_EQ(back.GetColor().red, 0.25f);
    EXPECT_EQ(back.GetColor().green, 0.5f);
    EXPECT_EQ(back.GetColor().blue, 0.125f);
    EXPECT_EQ(back.GetColor().alpha, 1.0f);
    EXPECT_FLOAT_EQ(back.GetSize(), 3.14159274f) << "eight digits keep the float";

    // A plain font's own element reaches it as "LogFont"; copies and clones carry everything.
    MLogFont plain;
    plain.SetLogFont(Sample());
    MLogFont read;
    files.Read(files.Write(plain, L"LogFont"), read);
    EXPECT_TRUE(SameFont(read.GetLogFont(), Sample()));
    std::unique_ptr<MLogFont> clone(font.Clone());
    // Clone returns a base pointer, which the unique_ptr owns. The cast succeeds only if the copy
    // is a sized font again; a copy made as a plain MLogFont would have lost its size.
    auto* sized = dynamic_cast<MFontMillimeters*>(clone.get());
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->GetSize(), font.GetSize());
    EXPECT_TRUE(SameFont(sized->GetLogFont(), Sample()));
}

TEST(LogFont, ChildrenAreReadByTheirOwnRules)
{
    FontFiles files;
    // Each case names the expected value of four fields, not only the one it sets, so a child that
    // writes into the wrong field is noticed too. A byte keeps the low eight bits: 300 is 256 + 44
    // and gives 44, -1 gives 255, and 290 is 256 + 34 and gives 34. 70000 is not cut that way,
    // which would give 112, but leaves 0.
    struct Case {
        const char* name;
        const char* text;
        LONG height;
        BYTE italic, charSet, pitch;
    } cases[] = {
        {"Height", "-13", -13, 0, 0, 0},      {"Height", "", 0, 0, 0, 0},        {"Height", "tall", 0, 0, 0, 0},
        {"Italic", "Yes", 0, 1, 0, 0},        {"Italic", "yES", 0, 1, 0, 0},     {"Italic", "1", 0, 1, 0, 0},
        {"Italic", "TRUE", 0, 1, 0, 0},       {"Italic", "on", 0, 0, 0, 0},      {"CharSet", "300", 0, 0, 44, 0},
        {"CharSet", "-1", 0, 0, 255, 0},      {"PitchAndFamily", "290", 0, 0, 0, 34},
        {"PitchAndFamily", "70000", 0, 0, 0, 0}, {"Unknown", "5", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A new font for each case starts with zeros, so nothing is left over from the case
        // before.
        MLogFont font;
        files.ReadChild(c.name, c.text, font);
        const LOGFONTW f = font.GetLogFont();
        EXPECT_EQ(f.lfHeight, c.height) << c.name << " " << c.text;
        EXPECT_EQ(f.lfItalic, c.italic) << c.name << " " << c.text;
        EXPECT_EQ(f.lfCharSet, c.charSet) << c.name << " " << c.text;
        EXPECT_EQ(f.lfPitchAndFamily, c.pitch) << c.name << " " << c.text;
    }
    // An Italic already set and then read as "on" is cleared: the word is read, as false.
    MLogFont flagged;
    // The loop cannot tell "read as false" from "not read", since its fonts start with 0. This one
    // starts with Italic set.
    LOGFONTW f{};
    f.lfItalic = 1;
    flagged.SetLogFont(f);
    files.ReadChild("Italic", "on", flagged);
    EXPECT_EQ(flagged.GetLogFont().lfItalic, 0);
}

TEST(LogFont, ColourTextsInBothForms)
{
    FontFiles files;
    // A single number is a packed colour with red in the lowest byte and alpha in the highest. 255
    // is therefore full red with alpha 0, and 4278255360 is 0xFF00FF00, green and alpha full. That
    // value is beyond a signed 32-bit integer. Four numbers are the channels themselves.
    struct Case {
        const char* text;
        MColor expected;
    } cases[] = {
        {"255", MColor(1, 0, 0, 0)},
        {"0.5 0.25 0 1", MColor(0.5f, 0.25f, 0, 1)},
        {"  0.5 0.25 0 1 ", MColor(0.5f, 0.25f, 0, 1)},
        {"0.5 0.25", MColor(0, 0, 0, 0)}, // one packed number: 0
        {"4278255360", MColor(0, 1, 0, 1)},
        {"", MColor(-1, -1, -1, -1)},      // unchanged
        {"red", MColor(-1, -1, -1, -1)},   // no number: unchanged
        {"0.5 0.25 x", MColor(-1, -1, -1, -1)},
    };
    for (const Case& c : cases) {
        // A new font's colour is -1 in all four channels, so a case that expects -1 shows that the
        // text changed nothing, while 0 shows that it was read.
        MLogFont font;
        files.ReadChild("Color", c.text, font);
        const MColor got = font.GetColor();
        // Exact equality holds because each expected channel is 0, 1, -1 or a binary fraction.
        EXPECT_EQ(got.red, c.expected.red) << c.text;
        EXPECT_EQ(got.green, c.expected.green) << c.text;
        EXPECT_EQ(got.blue, c.expected.blue) << c.text;
        EXPECT_EQ(got.alpha, c.expected.alpha) << c.text;
    }
}

TEST(LogFont, FaceNamesAreCutToWhatTheRecordHolds)
{
    FontFiles files;
    // The record has room for 32 units including the terminator, so 31 can be used. 30 letters and
    // a pair would need 32, and the pair is dropped whole rather than split. 29 letters and a pair
    // make exactly 31 and stay.
    struct Case {
        std::string text;
        std::wstring expected;
    } cases[] = {
        {"Arial", L"Arial"},
        {std::string(40, 'x'), std::wstring(31, L'x')},
        // Characters beyond the 16-bit plane take two units: 15 of them and one more unit.
        {std::string(30, 'a') + "\xF0\x9F\x98\x80", std::wstring(30, L'a')},
        {std::string(29, 'a') + "\xF0\x9F\x98\x80", std::wstring(29, L'a') + L"\U0001F600"},
    };
    for (const Case& c : cases) {
        MLogFont font;
        files.ReadChild("FaceName", c.text, font);
        EXPECT_EQ(std::wstring(font.GetLogFont().lfFaceName), c.expected) << c.text;
    }
    MLogFont named;
    // The font begins with a name, since with an empty one "unchanged" and "cleared" would look
    // the same.
    LOGFONTW f{};
    std::wcscpy(f.lfFaceName, L"Kept");
    named.SetLogFont(f);
    files.ReadChild("FaceName", "", named);
    EXPECT_EQ(std::wstring(named.GetLogFont().lfFaceName), L"Kept") << "an empty text changes nothing";
}

TEST(LogFont, TheEnclosingElementIsTheirs)
{
    FontFiles files;
    MLogFont plain;
    plain.SetLogFont(Sample());
    files.Read("<LogFont><Height>5</Height></LogFont>", plain); // the root hands "LogFont" over
    EXPECT_EQ(plain.GetLogFont().lfHeight, 5);
    // The sized font refuses "LogFont" and takes "Size"; an empty size changes nothing.
    MFontMillimeters sized;
    sized.SetSize(7);
    // The root has already consumed "Font", so here "LogFont" arrives at the sized font as a
    // child. Its Height must not slip through, and the height stays 0.
    files.Read("<Font><LogFont><Height>5</Height></LogFont><Size></Size></Font>", sized);
    EXPECT_EQ(sized.GetLogFont().lfHeight, 0) << "the refused element's children are skipped";
    EXPECT_EQ(sized.GetSize(), 7.0f);
    files.ReadChild("Size", "1.25", sized);
    EXPECT_EQ(sized.GetSize(), 1.25f);
}

TEST(FontViewer, DescribesTheFontByItsForm)
{
    // Points are worked out from the height and the screen's resolution, so the resolution is
    // fixed. At 96 dpi a height of -16 gives 16 * 72 / 96 = 12 points, and -15 gives 11.25, shown
    // as 11. A positive height turns the sign round.
    hvn::win::SetScreenDpiForTesting(96);
    struct Case {
        LONG height;
        // For a LOGFONT, 600 already counts as bold and 500 does not; the dialog below draws the
        // line elsewhere.
        LONG weight;
        BYTE italic, underline, strike;
        const wchar_t* described;
    } cases[] = {
        {-16, 400, 0, 0, 0, L"Sans, 12"},
        {-15, 400, 0, 0, 0, L"Sans, 11"},
        {16, 400, 0, 0, 0, L"Sans, -12"},
        {-16, 600, 0, 0, 0, L"Sans, 12, Bold"},
        {-16, 500, 1, 1, 1, L"Sans, 12, Italic, UnderLine, StrikeOut"},
    };
    for (const Case& c : cases) {
        MFontViewer viewer;
        LOGFONTW f{};
        f.lfHeight = c.height;
        f.lfWeight = c.weight;
        f.lfItalic = c.italic;
        f.lfUnderline = c.underline;
        f.lfStrikeOut = c.strike;
        std::wcscpy(f.lfFaceName, L"Sans");
        viewer.SET_FONT(&f, RGB(1, 2, 3));
        EXPECT_EQ(viewer.GetString(), c.described);
        EXPECT_EQ(viewer.GetColor(), RGB(1, 2, 3));
        // The record comes back with the height as it was given, sign included, not with the
        // points from the description.
        LOGFONTW back{};
        viewer.GET_LOG_FONT(&back);
        EXPECT_EQ(back.lfHeight, c.height);
    }
    // The dialog's form: tenths of points, bold only at 700, the dialog's colour.
    CFontDialog dialog;
    dialog.m_lf.lfWeight = 600;
    std::wcscpy(dialog.m_lf.lfFaceName, L"Serif");
    // 125 tenths are 12.5 points, and the fraction is dropped in the text. The size comes from
    // here, so the dialog's font needs no height.
    dialog.m_cf.iPointSize = 125;
    dialog.m_cf.rgbColors = RGB(9, 8, 7);
    MFontViewer viewer;
    viewer.SET_FONT(dialog);
    EXPECT_EQ(viewer.GetString(), L"Serif, 12");
    EXPECT_EQ(viewer.GetColor(), RGB(9, 8, 7));
    dialog.m_lf.lfWeight = 700;
    // The same viewer is used again: a second SET_FONT replaces the whole description.
    viewer.SET_FONT(dialog);
    EXPECT_EQ(viewer.GetString(), L"Serif, 12, Bold");
    // Without describe the string stays.
    MFontViewer quiet(false);
    quiet.SetString(L"kept");
    quiet.SET_FONT(dialog);
    EXPECT_EQ(quiet.GetString(), L"kept");
    // A viewer that was given no font leaves the caller's record alone. The 77 is there to show an
    // overwrite.
    LOGFONTW untouched{};
    untouched.lfHeight = 77;
    MFontViewer(true).GET_LOG_FONT(&untouched);
    EXPECT_EQ(untouched.lfHeight, 77);
}

TEST(FontViewer, PaintsALightTextOnBlack)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 200, 60), nullptr, 0));
    // What counts is how light the text is. Channels up to 70 keep the background that was set,
    // while one channel of 101 is enough for black, even with the other two at 0.
    struct Case {
        COLORREF text, back, expected;
    } cases[] = {
        {RGB(200, 200, 200), RGB(100, 255, 255), RGB(0, 0, 0)},
        {RGB(50, 60, 70), RGB(100, 255, 255), RGB(100, 255, 255)},
        {RGB(0, 0, 101), RGB(100, 0, 0), RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        MFontViewer viewer;
        ASSERT_TRUE(viewer.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 190, 50), &parent));
        EXPECT_FALSE(viewer.INIT()) << "the control has no font yet";
        // INIT depends on the control having a font, hence the check on both sides of this
        // message. A stock font is not deleted by its user.
        viewer.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        EXPECT_TRUE(viewer.INIT());
        viewer.SetColor(c.text);
        viewer.SetBackColor(c.back);
        viewer.SetString(L"Ab");
        viewer.Invalidate();
        // Waiting messages are handled and the parent is updated before the picture is taken;
        // otherwise it could show the window before the new colours and text.
        guitest::PumpMessages();
        parent.UpdateWindow();
        HBITMAP picture = hvn::win::CaptureWindowPicture(parent.m_hWnd);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HGDIOBJ old = dc.SelectObject(picture);
        // The picture shows the parent, so the positions are the parent's. The viewer begins at
        // (10, 10), which puts this pixel two in from its corner, on the background and clear of
        // the text.
        EXPECT_EQ(dc.GetPixel(12, 12), c.expected);
        bool ink = false;
        // The scan keeps two pixels inside the viewer and stops at the first hit. One pixel of the
        // exact colour is enough, as smoothed letter edges may be blends.
        for (int y = 12; y < 48 && !ink; ++y)
            for (int x = 12; x < 188 && !ink; ++x)
                ink = dc.GetPixel(x, y) == c.text;
        EXPECT_TRUE(ink) << "the text in its colour";
        // The bitmap must leave the device context before it is deleted; GDI does not delete a
        // bitmap that is still selected.
        dc.SelectObject(old);
        DeleteObject(picture);
        // Each case creates its viewer in the same place, so the old one goes first.
        viewer.DestroyWindow();
    }
    parent.DestroyWindow();
}
