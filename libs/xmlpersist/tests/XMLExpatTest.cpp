/*
 * Tests the layer below the SAX reader: classes derived from MXMLExpat and MXMLExpatEx override
 * the protected handlers and log each call as a line of text. Tests parse a string or a file and
 * compare the log, so the order of calls, the text, the parent names and the depth are checked
 * together. Errors show up as a false result or as an exception, depending on their kind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "xmlpersist/xml/MXMLExpat.h"
#include "xmlpersist/SAXError.h"

using testsupport::ScratchFolder;
using testsupport::WriteAll;

namespace {
// Records every call; rejects the elements named in `reject`.
class Recorder : public MXMLExpat {
public:
    std::vector<std::wstring> log;
    std::wstring reject;
    std::wstring stopAt;

    using MXMLExpat::Parse;

protected:
    // Reads everything a handler can ask for while its element is current. Level 0 is the element
    // itself and level 1 its parent; the count leaves the element out, so the root has n=0. An
    // absent attribute reads as empty.
    bool _HandleTag(const std::wstring& tag) override
    {
        std::wstring value;
        ReadValue(value);
        log.push_back(L"tag " + tag + L" [" + value + L"] parent=" + GetParentTag(1) + L" self=" + GetParentTag(0) +
                      L" n=" + std::to_wstring(GetNumParentTags()) + L" missing=" + ReadAttribute(L"zz"));
        // Comes after the log entry, so the stopping element is still recorded.
        if (tag == stopAt)
            throw MSAXError::MStopParsing();
        return tag != reject;
    }
    bool _HandleAttribute(const std::wstring& name, const std::wstring& value) override
    {
        log.push_back(L"attr " + name + L"=" + value);
        return true;
    }
    void _HandleEndTag(const std::wstring& tag) override { log.push_back(L"end " + tag); }
};

class ExRecorder : public MXMLExpatEx {
public:
    std::vector<std::wstring> log;

protected:
    // Attributes arrive in one flat list, with names and values taking turns.
    bool _HandleTag(const std::wstring& tag, const std::vector<std::wstring>& attributes) override
    {
        std::wstring line = L"tag " + tag;
        for (const auto& a : attributes)
            line += L" " + a;
        log.push_back(line);
        return true;
    }
};
} // namespace

TEST(XMLExpat, DeliveryTiming)
{
    Recorder r;
    ASSERT_TRUE(r.ParseString(L"<root><a>x</a></root>"));
    // The text is complete when the tag handler runs: x is there before the end of a is reported.
    const std::vector<std::wstring> expected = {
        L"tag root [] parent= self=root n=0 missing=",
        L"tag a [x] parent=root self=a n=1 missing=",
        L"end a",
        L"end root",
    };
    EXPECT_EQ(r.log, expected);
}

TEST(XMLExpat, RejectedSubtreeStillEnds)
{
    Recorder r;
    r.reject = L"skip";
    ASSERT_TRUE(r.ParseString(L"<r><skip k='1'><c><d/></c></skip><next/></r>"));
    // Below the rejected element c and d get no tag call, but their ends are still reported,
    // unlike in MSAXReader. The attribute k is not delivered either. `next` has r as its parent
    // again, so the tag stack stays balanced.
    const std::vector<std::wstring> expected = {
        L"tag r [] parent= self=r n=0 missing=",
        L"tag skip [] parent=r self=skip n=1 missing=",
        L"end d",
        L"end c",
        L"end skip",
        L"tag next [] parent=r self=next n=1 missing=",
        L"end next",
        L"end r",
    };
    EXPECT_EQ(r.log, expected);
}

TEST(XMLExpat, AttributesInNameOrderAlsoForRejectedLeaf)
{
    Recorder r;
    r.reject = L"e";
    ASSERT_TRUE(r.ParseString(L"<e b='2' a='1'/>"));
    // A rejected element without children does get its attributes, sorted by name and not as
    // written.
    const std::vector<std::wstring> expected = {
        L"tag e [] parent= self=e n=0 missing=",
        L"attr a=1",
        L"attr b=2",
        L"end e",
    };
    EXPECT_EQ(r.log, expected);
}

TEST(XMLExpat, ExtendedFormGetsAttributesInDocumentOrder)
{
    ScratchFolder dir;
    WriteAll(dir.Path("ex.xml"), "<r b='2' a='1'><c/></r>");
    ExRecorder r;
    ASSERT_TRUE(r.Parse(dir.WPath("ex.xml").c_str()));
    // Here b stays ahead of a, as in the document.
    const std::vector<std::wstring> expected = {L"tag r b 2 a 1", L"tag c"};
    EXPECT_EQ(r.log, expected);
}

TEST(XMLExpat, FilesOfChunkSizeAndUtf16)
{
    ScratchFolder dir;
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>";
    const std::string tail = "</r>";
    // Pads the document to exactly 4096 bytes, so the input ends right on that boundary.
    while (doc.size() + tail.size() < 4096)
        doc += "y";
    doc += tail;
    ASSERT_EQ(doc.size(), 4096u);
    WriteAll(dir.Path("full.xml"), doc);
    Recorder r;
    ASSERT_TRUE(r.Parse(dir.WPath("full.xml").c_str()));
    // One tag and one end: the long text must arrive in a single call, even though expat may hand
    // it over in pieces.
    ASSERT_EQ(r.log.size(), 2u);
    // The first y stands at offset 41 and the closing tag takes 4 bytes, which leaves 4051.
    const size_t ys = 4096 - doc.find('y') - tail.size();
    EXPECT_EQ(r.log[0], L"tag r [" + std::wstring(ys, L'y') + L"] parent= self=r n=0 missing=");

    WriteAll(dir.Path("u16.xml"), "\xFF\xFE" + testsupport::Utf16(L"<r>\u00e9</r>"));
    Recorder u;
    ASSERT_TRUE(u.Parse(dir.WPath("u16.xml").c_str()));
    ASSERT_FALSE(u.log.empty());
    EXPECT_EQ(u.log[0], L"tag r [\u00e9] parent= self=r n=0 missing=");
}

TEST(XMLExpat, FailuresAndEdges)
{
    ScratchFolder dir;
    Recorder r;
    // A file that cannot be opened gives false, whereas malformed XML throws. An empty string
    // counts as success and triggers no call.
    EXPECT_FALSE(r.Parse(dir.WPath("none.xml").c_str()));
    EXPECT_TRUE(r.ParseString(L""));
    EXPECT_TRUE(r.log.empty());

    WriteAll(dir.Path("cut.xml"), "<r><a>text</a><b>");
    try {
        r.Parse(dir.WPath("cut.xml").c_str());
        FAIL() << "truncated input parsed";
    } catch (const MSAXError::MParse& e) {
        EXPECT_EQ(e.code, 528u);
    }
    EXPECT_THROW(r.ParseString(L"<a></b>"), MSAXError::MParse);
    // A level deeper than the stack gives an empty name, so handlers may ask without checking the
    // depth.
    EXPECT_EQ(r.GetParentTag(5), L"");
}

TEST(XMLExpat, StopParsingCarriesInnermostTag)
{
    Recorder r;
    r.stopAt = L"leaf";
    try {
        r.ParseString(L"<r><mid><leaf>1</leaf><after/></mid></r>");
        FAIL() << "no stop";
    } catch (const MSAXError::MStopParsing& stop) {
        // r and mid are open as well at this point; the exception names the innermost element.
        EXPECT_EQ(stop.tag, L"leaf");
    }
    // The reader is usable again afterwards.
    r.stopAt.clear();
    r.log.clear();
    EXPECT_TRUE(r.ParseString(L"<x/>"));
    // One tag and one end: nothing of the aborted parse is reported late.
    EXPECT_EQ(r.log.size(), 2u);
}

// Names and texts beyond ASCII, after ASCII runs and at their start, of two, three and four
// bytes in UTF-8; the end of an element whose name is not ASCII names it right.
TEST(XMLExpat, WideNamesAndTexts)
{
    ScratchFolder dir;
    // A hex escape swallows each hex digit that follows it, so the characters right after the
    // escapes here are ones that cannot be taken for digits.
    WriteAll(dir.Path("utf8.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><n\xC3\xA9\xE4\xB8\xAD a=\"\xF0\x9F\x98\x80!\">"
                                   "x\xC3\xA9y\xE2\x82\xAC\xF0\x9F\x98\x80z</n\xC3\xA9\xE4\xB8\xAD></r>");
    Recorder r;
    ASSERT_TRUE(r.Parse(dir.WPath("utf8.xml").c_str()));
    // The emoji is one wide character here, as wchar_t has 32 bits on Linux. The name of the
    // element must come out the same in the tag, self and end entries.
    const std::vector<std::wstring> expected = {
        L"tag r [] parent= self=r n=0 missing=",
        L"tag n\u00e9\u4e2d [x\u00e9y\u20ac\U0001F600z] parent=r self=n\u00e9\u4e2d n=1 missing=",
        L"attr a=\U0001F600!",
        L"end n\u00e9\u4e2d",
        L"end r",
    };
    EXPECT_EQ(r.log, expected);
}
