/*
 * Writes small documents through the XML writer and compares the bytes that reach the disk, where
 * declaration, escaping and encoding can be seen. WriteUtf8 opens a file, lets a test body write,
 * closes it and returns what follows the declaration. The tests keep three kinds of refusal apart:
 * calls without an open file and forbidden control characters return false, while broken
 * surrogates throw std::range_error. The last two tests cover texts longer than the buffers and a
 * device that refuses data.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "TestSupport.h"
#include "xmlpersist/xml/MXMLWriter.h"

using testsupport::ReadAll;
using testsupport::ScratchFolder;

namespace {
// No newline follows the declaration in the file, so the first tag or text starts at byte 39.
const std::string kUtf8Decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

// Close comes before the read because text may still sit in the writer until then. Each call in
// one folder writes the same doc.xml, so the cases also rely on Open replacing the older content.
template <typename F>
std::string WriteUtf8(const ScratchFolder& dir, F body)
{
    MXMLWriter w(XML_ENCODING_UTF8);
    EXPECT_TRUE(w.Open(dir.WPath("doc.xml").c_str()));
    body(w);
    EXPECT_TRUE(w.Close());
    const std::string all = ReadAll(dir.Path("doc.xml"));
    EXPECT_EQ(all.compare(0, kUtf8Decl.size(), kUtf8Decl), 0);
    return all.substr(kUtf8Decl.size());
}
} // namespace

TEST(XMLWriter, Declarations)
{
    ScratchFolder dir;
    {
        // No Close here: the end of the block destroys the writer, and the file must be complete
        // by then.
        MXMLWriter w(XML_ENCODING_UTF8);
        ASSERT_TRUE(w.Open(dir.WPath("a.xml").c_str()));
    }
    EXPECT_EQ(ReadAll(dir.Path("a.xml")), kUtf8Decl);
    EXPECT_EQ(kUtf8Decl.size(), 39u);
    {
        // A writer made without an encoding writes UTF-16, low byte first, behind the byte order
        // mark FF FE.
        MXMLWriter w;
        ASSERT_TRUE(w.Open(dir.WPath("b.xml").c_str()));
    }
    EXPECT_EQ(ReadAll(dir.Path("b.xml")),
              std::string("\xFF\xFE") + testsupport::Utf16(L"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>"));
}

TEST(XMLWriter, ElementsAndEscaping)
{
    ScratchFolder dir;
    // Lambdas without captures convert to the plain function pointer. Quotes are escaped in
    // attributes but stay as they are in text, and comments are escaped like text. The case with
    // an empty text expects just <a>: the tag gets its closing bracket, and Close adds no missing
    // end tag.
    const struct {
        void (*body)(MXMLWriter&);
        const char* expected;
    } cases[] = {
        {[](MXMLWriter& w) { w.WriteStartTag(L"a"); w.WriteEndTag(L"a"); }, "<a></a>"},
        {[](MXMLWriter& w) {
             w.WriteStartTag(L"a");
             w.WriteAttribute(L"x", L"1 & 2");
             w.WriteCharacterData(L"b < c > \"q\" 'a'");
             w.WriteEndTag(L"a");
         },
         "<a x=\"1 &amp; 2\">b &lt; c &gt; \"q\" 'a'</a>"},
        {[](MXMLWriter& w) { w.WriteStartTag(L"a"); w.WriteStartTag(L"b"); w.WriteEndTag(L"b"); w.WriteEndTag(L"a"); },
         "<a><b></b></a>"},
        {[](MXMLWriter& w) { w.WriteStartTag(L"a"); w.WriteCharacterData(L""); }, "<a>"},
        {[](MXMLWriter& w) { w.WriteStartTag(L"a"); w.WriteAttribute(L"q", L"say \"hi\""); w.WriteEndTag(L"a"); },
         "<a q=\"say &quot;hi&quot;\"></a>"},
        {[](MXMLWriter& w) { w.WriteStartTag(L"a"); w.WriteComment(L"x<y"); w.WriteEndTag(L"a"); },
         "<a><!--x&lt;y--></a>"},
        {[](MXMLWriter& w) { w.WriteStartTag(L"r"); w.WriteTaggedCharacterData(L"t", L"v&"); w.WriteEndTag(L"r"); },
         "<r><t>v&amp;</t></r>"},
        {[](MXMLWriter& w) { w.WriteDirect(L"<raw&>"); }, "<raw&>"},
        {[](MXMLWriter& w) { w.WriteCharacterData(L"tab\tlf\ncr\r\u00e9"); }, "tab\tlf\ncr\r\xC3\xA9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WriteUtf8(dir, c.body), c.expected);
}

TEST(XMLWriter, Utf16Units)
{
    ScratchFolder dir;
    MXMLWriter w;
    ASSERT_TRUE(w.Open(dir.WPath("u.xml").c_str()));
    // One wide character above U+FFFF becomes two units: 0x1F600 - 0x10000 = 0xF600, which splits
    // into D83D and DE00.
    EXPECT_TRUE(w.WriteCharacterData(L"\u00e9\U0001F600"));
    w.Close();
    const std::string all = ReadAll(dir.Path("u.xml"));
    // The length 6 is needed because the literal holds zero bytes; without it the string would end
    // after E9.
    EXPECT_EQ(all.substr(all.size() - 6), std::string("\xE9\x00\x3D\xD8\x00\xDE", 6));
}

TEST(XMLWriter, RefusesWhatXmlCannotHold)
{
    ScratchFolder dir;
    MXMLWriter w(XML_ENCODING_UTF8);
    ASSERT_TRUE(w.Open(dir.WPath("c.xml").c_str()));
    // Below U+0020, XML 1.0 allows only tab, line feed and carriage return. The good letters
    // before the bad character must not reach the file either, as the final comparison shows.
    EXPECT_FALSE(w.WriteCharacterData(L"bell\x07"));
    EXPECT_FALSE(w.WriteAttribute(L"a", L"nul\x01"));
    EXPECT_FALSE(w.WriteComment(L"\x1b"));
    // The closing 0 ends the text, since this overload gets no length.
    const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), 0};
    EXPECT_THROW(w.WriteCharacterData(lone), std::range_error);
    w.Close();
    EXPECT_EQ(ReadAll(dir.Path("c.xml")), kUtf8Decl);
}

TEST(XMLWriter, BothEncodingsRefuseUnpairedSurrogatesAndNonCodePoints)
{
    const wchar_t high = static_cast<wchar_t>(0xD800), low = static_cast<wchar_t>(0xDC00);
    // In order: a high surrogate at the end, a low one without its high, two high ones, and a
    // value just past the last code point, 0x10FFFF.
    const std::wstring bad[] = {{L'a', high}, {low, L'a'}, {high, high}, {static_cast<wchar_t>(0x110000)}};
    for (EXMLEncoding encoding : {XML_ENCODING_UTF8, XML_ENCODING_UTF16}) {
        ScratchFolder dir;
        MXMLWriter w(encoding);
        ASSERT_TRUE(w.Open(dir.WPath("s.xml").c_str()));
        for (const std::wstring& text : bad)
            EXPECT_THROW(w.WriteCharacterData(text.c_str()), std::range_error) << int(encoding);
        // The same halves in the right order form U+10000 and are accepted, which also shows that
        // the writer still works after the throws.
        EXPECT_TRUE(w.WriteCharacterData(std::wstring{high, low}.c_str())) << int(encoding);
    }
}

TEST(XMLWriter, NothingWithoutFile)
{
    ScratchFolder dir;
    MXMLWriter w(XML_ENCODING_UTF8);
    EXPECT_FALSE(w.WriteStartTag(L"a"));
    ASSERT_TRUE(w.Open(dir.WPath("d.xml").c_str()));
    EXPECT_TRUE(w.Close());
    // Closing twice is no error, though every write after it is refused.
    EXPECT_TRUE(w.Close());
    EXPECT_FALSE(w.WriteStartTag(L"a"));
    EXPECT_FALSE(w.WriteEndTag(L"a"));
    EXPECT_FALSE(w.WriteCharacterData(L"x"));
    EXPECT_FALSE(w.WriteAttribute(L"a", L"b"));
    EXPECT_FALSE(w.WriteComment(L"c"));
    EXPECT_FALSE(w.Open(dir.WPath("missing/dir/x.xml").c_str()));
    // An encoding outside the enumeration is refused by Open, not by the constructor.
    MXMLWriter bad(static_cast<EXMLEncoding>(7));
    EXPECT_FALSE(bad.Open(dir.WPath("e.xml").c_str()));
    EXPECT_FALSE(bad.WriteStartTag(L"a"));
}

// Texts longer than the writer's pieces and buffer: escapes, a surrogate pair on a piece
// boundary and the order of everything survive; in UTF-16 as in UTF-8.
TEST(XMLWriter, LongTextsAcrossPieces)
{
    ScratchFolder dir;
    std::wstring text;
    // An ampersand stands at 0, 97, 194 and so on, so the escapes fall at shifting places in any
    // piece of even length.
    for (int i = 0; i < 70000; ++i)
        text.push_back(i % 97 == 0 ? L'&' : static_cast<wchar_t>(L'a' + i % 26));
    text[4095] = static_cast<wchar_t>(0xD83D);
    text[4096] = static_cast<wchar_t>(0xDE00);
    std::string utf8;
    for (size_t i = 0; i < text.size(); ++i) {
        // The pair is one code point of four UTF-8 bytes. This step and the loop's own together
        // pass over index 4096.
        if (i == 4095) {
            utf8 += "\xF0\x9F\x98\x80";
            ++i;
        } else {
            utf8 += text[i] == L'&' ? std::string("&amp;") : std::string(1, static_cast<char>(text[i]));
        }
    }
    // Compared whole but reported briefly: the texts are long.
    const std::string written = WriteUtf8(dir, [&](MXMLWriter& w) {
        w.WriteStartTag(L"t");
        EXPECT_TRUE(w.WriteCharacterData(text.data(), text.size()));
        w.WriteEndTag(L"t");
    });
    EXPECT_TRUE(written == "<t>" + utf8 + "</t>") << "UTF-8 text differs";
    MXMLWriter w;
    ASSERT_TRUE(w.Open(dir.WPath("long16.xml").c_str()));
    EXPECT_TRUE(w.WriteCharacterData(text.data(), text.size()));
    EXPECT_TRUE(w.Close());
    std::string utf16;
    // Surrogates are already UTF-16 units, so the pair needs no special case here.
    for (wchar_t c : text)
        for (wchar_t u : c == L'&' ? std::wstring(L"&amp;") : std::wstring(1, c)) {
            utf16.push_back(static_cast<char>(u & 0xFF));
            utf16.push_back(static_cast<char>((u >> 8) & 0xFF));
        }
    const std::string all = ReadAll(dir.Path("long16.xml"));
    // Without this check a short file would make the unsigned subtraction wrap and substr throw.
    ASSERT_GE(all.size(), utf16.size());
    EXPECT_TRUE(all.substr(all.size() - utf16.size()) == utf16) << "UTF-16 text differs";
}

// A document that cannot be written fails, at the latest when it is closed, and every
// call after the failure fails too.
TEST(XMLWriter, WriteFailureIsReported)
{
    // This Linux device opens normally but answers every write with "no space left".
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    MXMLWriter w(XML_ENCODING_UTF8);
    ASSERT_TRUE(w.Open(L"/dev/full"));
    const std::wstring text(1000, L'x');
    bool failed = false;
    // Each call adds 1000 + 7 bytes with its tags, up to 201400 in all, so the failure must show
    // in this loop and not wait for Close.
    for (int i = 0; i < 200 && !failed; ++i)
        failed = !w.WriteTaggedCharacterData(L"v", text.c_str());
    EXPECT_TRUE(failed);
    EXPECT_FALSE(w.WriteStartTag(L"after"));
    EXPECT_FALSE(w.Close());
}
