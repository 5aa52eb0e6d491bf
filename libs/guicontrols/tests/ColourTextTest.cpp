// Colours as element text: both forms read, unreadable texts refused, and the written
// element read back unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "guicontrols/drawing/ColourText.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

// Reads colours from text in two forms, four channel numbers or one packed number, and writes the
// four-channel form. The first test calls the parser and formatter directly; the second sends a
// colour through a file, from the XML writer to a reader that hands each child element to a
// handler. Both start from channels of -1, which shows whether a refused text left the colour
// alone.
TEST(ColourText, BothFormsAndUnreadableTexts)
{
    const MColor kept(-1, -1, -1, -1);
    struct Case {
        const wchar_t* text;
        bool read;
        MColor expected;
    };
    // The packed form holds one byte per channel: 4278190335 is 0xFF0000FF, so red and alpha are
    // full, and 65280 is 0xFF00, so green is.
    const Case cases[] = {
        {L"1 0.5 0 1 ", true, MColor(1, 0.5f, 0, 1)},
        {L"  0.25 0.5 0.75 0", true, MColor(0.25f, 0.5f, 0.75f, 0)},
        {L"4278190335", true, MColor(1, 0, 0, 1)}, // red low, alpha high
        {L"255", true, MColor(1, 0, 0, 0)},
        {L"65280 7", true, MColor(0, 1, 0, 0)},    // one separator: still the packed form
        {L"", false, kept},
        {L"red", false, kept},
        {L"0.5 0.25 x", false, kept},
    };
    for (const Case& c : cases) {
        // Starts afresh from the marker, so a text that fails halfway, such as "0.5 0.25 x", must
        // not leave 0.5 in red.
        MColor colour = kept;
        EXPECT_EQ(ParseColourText(c.text, colour), c.read) << c.text;
        EXPECT_EQ(colour.red, c.expected.red) << c.text;
        EXPECT_EQ(colour.green, c.expected.green) << c.text;
        EXPECT_EQ(colour.blue, c.expected.blue) << c.text;
        EXPECT_EQ(colour.alpha, c.expected.alpha) << c.text;
    }
    EXPECT_EQ(FormatColourText(MColor(1, 0.5f, 0, 1)), L"1 0.5 0 1 ") << "every channel followed by a blank";
}

// Reads the children of the one element as colours, by name.
struct ColourTextRoot : ISAXPersist {
    MColor brush{-1, -1, -1, -1}, empty{-1, -1, -1, -1};
    // Starts as true, so the test can only see false if the empty element really was handed over
    // and refused.
    bool emptyRead = true;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag == L"BrushColor")
            return ReadColourText(reader, brush);
        // The result goes into the flag and not to the reader, since a refusal is what is expected
        // here.
        if (tag == L"Empty")
            emptyRead = ReadColourText(reader, empty);
        return true;
    }
};

// Channels are compared exactly: the short text "0.1" has to read back as the same float as 0.1f.
TEST(ColourText, AWrittenElementReadsBackUnchanged)
{
    testsupport::TempFolder folder{"colour-text-"};
    const std::wstring path = hvn::win::Utf8ToWide(folder.File("c.xml"));
    const MColor colour(0.1f, 0.2f, 0.3f, 0.4f);
    {
        MSAXWriter writer;
        writer.SetXMLEncoding(XML_ENCODING_UTF8);
        writer.SetProjectTag(L"");
        ASSERT_TRUE(writer.OpenXMLBase64(path.c_str()));
        writer.WriteStartTag(L"C");
        EXPECT_TRUE(WriteColourElement(writer, L"BrushColor", colour));
        writer.WriteValue(L"Empty", L"");
        writer.WriteEndTag(L"C");
        // The file has to be complete before the stream and the reader open it.
        ASSERT_TRUE(writer.Close());
    }
    std::ifstream in(folder.File("c.xml"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<BrushColor>0.1 0.2 0.3 0.4 </BrushColor>"), std::string::npos) << text;
    ColourTextRoot root;
    MSAXReader reader;
    reader.Parse(path.c_str(), &root);
    EXPECT_EQ(root.brush.red, colour.red);
    EXPECT_EQ(root.brush.green, colour.green);
    EXPECT_EQ(root.brush.blue, colour.blue);
    EXPECT_EQ(root.brush.alpha, colour.alpha);
    EXPECT_FALSE(root.emptyRead);
    EXPECT_EQ(root.empty.red, -1.0f) << "an empty element leaves the colour";
}

} // namespace
