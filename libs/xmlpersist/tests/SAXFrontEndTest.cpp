/*
 * Drives the writer and the reader through real files in a scratch folder. Writer tests set
 * options, open, write and close, then compare the text after the XML declaration. Reader tests
 * parse short hand-written documents with small handlers that record what they are given, and the
 * round trip feeds written parts back through the reader. Several failures are expected as typed
 * exceptions, whose fields are checked too.
 */
#include <gtest/gtest.h>

#include "ProjectModel.h"
#include "TestSupport.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXError.h"

using testsupport::ReadAll;
using testsupport::ScratchFolder;
using testsupport::WriteAll;

namespace {
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

// Strips the declaration only on an exact match at the start. With another encoding or no
// declaration the whole text comes back, so a comparison with the bare body fails visibly.
std::string Body(const ScratchFolder& dir, const std::string& name)
{
    const std::string all = ReadAll(dir.Path(name));
    return all.compare(0, kDecl.size(), kDecl) == 0 ? all.substr(kDecl.size()) : all;
}

struct Leaf : ISAXPersist {};

// Writes the text the handler sees for each element it is given.
struct Collector : ISAXPersist {
    std::vector<std::wstring> seen;
    std::vector<std::wstring> ends;
    // Left empty it matches no element name, so nothing is refused.
    std::wstring skip;
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        std::wstring v;
        r.ReadValue(v);
        seen.push_back(tag + L"=" + v);
        // Answering false still leaves the refused element in `seen`; what it changes is whether
        // its children are offered.
        return tag != skip;
    }
    void HandleEndTag(const std::wstring& tag) override { ends.push_back(tag); }
};
} // namespace

// The prefix is written only when both namespace name and value are set; if either is empty the
// root is plain. An empty project tag gives no root element at all.
TEST(SAXFrontEnd, ProjectRootForms)
{
    ScratchFolder dir;
    const struct {
        std::wstring tag, nsName, nsValue;
        const char* expected;
    } cases[] = {
        {L"ProjectFile", L"hvn", L"urn:harrowgrove", "<hvn:ProjectFile xmlns:hvn=\"urn:harrowgrove\"></hvn:ProjectFile>"},
        {L"ProjectFile", L"", L"urn:harrowgrove", "<ProjectFile></ProjectFile>"},
        {L"ProjectFile", L"hvn", L"", "<ProjectFile></ProjectFile>"},
        {L"", L"hvn", L"urn:harrowgrove", ""},
    };
    for (const auto& c : cases) {
        MSAXWriter w;
        w.SetXMLEncoding(XML_ENCODING_UTF8);
        w.SetProjectTag(c.tag);
        w.SetProjectNamespaceName(c.nsName);
        w.SetProjectNamespaceValue(c.nsValue);
        ASSERT_TRUE(w.OpenXMLBase64(dir.WPath("root.xml").c_str()));
        // The root is fixed once the file is open: a tag set now must not turn up in the closing
        // element.
        w.SetProjectTag(L"Ignored");
        EXPECT_TRUE(w.Close());
        EXPECT_EQ(Body(dir, "root.xml"), c.expected);
    }
}

TEST(SAXFrontEnd, ValuesAndReferenceIds)
{
    ScratchFolder dir;
    Leaf a, b;
    MSAXWriter w;
    w.SetXMLEncoding(XML_ENCODING_UTF8);
    w.SetProjectTag(L"P");
    w.SetProjectNamespaceName(L"");
    ASSERT_TRUE(w.OpenXMLBase64(dir.WPath("v.xml").c_str()));
    // Ids go out in order of first mention, not of registration. b gets 1 here, null is written as
    // 0 and uses up no id, a gets 2 when registered, and b keeps its 1 when registered last.
    w.WriteReference(L"r", &b);
    w.WriteReference(L"r", nullptr);
    w.WriteReference(L"r", &b);
    w.RegisterReference(&a);
    w.RegisterReference(&b);
    // The last argument picks the notation. False gives six significant digits, so 1.5 becomes
    // 1.50000; true gives six decimals, so 2.0 becomes 2.000000.
    w.WriteValue(L"f", 1.5f, 6, false);
    w.WriteValue(L"d", 2.0, 6, true);
    w.WriteValue(L"u", 42u);
    w.WriteValue(L"t", true);
    {
        // The inner block ends the tag writer's life before Close, so that </s> comes ahead of
        // </P>. The space at the end of the value is not kept.
        MSAXTagWriter tag(w, L"s");
        tag.WriteValue(L"trailing ");
    }
    // Setting the precision is expected to have no effect here: the getter still answers 6.
    w.SetPrecision(3);
    EXPECT_EQ(w.GetPrecision(), 6);
    EXPECT_TRUE(w.Close());
    EXPECT_EQ(Body(dir, "v.xml"),
              "<P><r>1</r><r>0</r><r>1</r><id>2</id><id>1</id><f>1.50000</f><d>2.000000</d><u>42</u><t>true</t>"
              "<s>trailing</s></P>");

    // Opening again restarts the ids.
    ASSERT_TRUE(w.OpenXMLBase64(dir.WPath("v2.xml").c_str()));
    w.RegisterReference(&b);
    EXPECT_TRUE(w.Close());
    // Root tag and empty namespace carry over from the first open without being set again.
    EXPECT_EQ(Body(dir, "v2.xml"), "<P><id>1</id></P>");
}

TEST(SAXFrontEnd, MissingReferenceAfterCompleteFile)
{
    ScratchFolder dir;
    Leaf a;
    MSAXWriter w;
    w.SetXMLEncoding(XML_ENCODING_UTF8);
    ASSERT_TRUE(w.OpenXMLBase64(dir.WPath("m.xml").c_str()));
    // a is referenced but never registered, so id 1 points at nothing in the file. Close reports
    // that by throwing.
    w.WriteReference(L"r", &a);
    try {
        w.Close();
        FAIL() << "no missing reference reported";
    } catch (const MSAXError::MMissingReference& e) {
        // The inner cast comes first because a base subobject may lie at another address than the
        // whole object, and a void pointer can no longer be adjusted.
        EXPECT_EQ(e.object, static_cast<const void*>(static_cast<const ISAXReference*>(&a)));
        EXPECT_EQ(e.code, 536u);
    }
    // The file was finished before the throw, closing root tag included. It also shows the root
    // used when no project tag is set.
    EXPECT_EQ(Body(dir, "m.xml"), "<hvn:ProjectFile xmlns:hvn=\"urn:harrowgrove\"><r>1</r></hvn:ProjectFile>");
}

TEST(SAXFrontEnd, DispatchSkipsAndEnds)
{
    ScratchFolder dir;
    WriteAll(dir.Path("d.xml"),
             "<hvn:ProjectFile xmlns:hvn='urn:harrowgrove'><a>1</a><skip><x>2</x><y><z/></y></skip><b>3</b>"
             "<id>4</id></hvn:ProjectFile>");
    Collector c;
    c.skip = L"skip";
    MSAXReader reader;
    reader.Parse(dir.WPath("d.xml").c_str(), &c);
    // The refused element is itself offered, but x, y and z below it are not. The id element is
    // taken by the reader and missing from both lists.
    const std::vector<std::wstring> seen = {L"hvn:ProjectFile=", L"a=1", L"skip=", L"b=3"};
    EXPECT_EQ(c.seen, seen);
    // Ends follow the same rule as starts: the refused element gets one, its descendants none.
    const std::vector<std::wstring> ends = {L"a", L"skip", L"b", L"hvn:ProjectFile"};
    EXPECT_EQ(c.ends, ends);
    // The id stands directly under the root, so 4 names the handler passed to Parse. Index 0 and
    // an index not in the document both give null.
    EXPECT_EQ(reader.GetReferenceForIndex(4), static_cast<ISAXReference*>(&c));
    EXPECT_EQ(reader.GetReferenceForIndex(0), nullptr);
    EXPECT_EQ(reader.GetReferenceForIndex(9), nullptr);
    EXPECT_EQ(reader.GetArchiveFileName(), L"");
}

// The handler answers false for the root, yet its child a is still delivered.
TEST(SAXFrontEnd, RootIsNeverSkipped)
{
    ScratchFolder dir;
    WriteAll(dir.Path("r.xml"), "<Other><a>1</a></Other>");
    Collector c;
    c.skip = L"Other";
    MSAXReader reader;
    reader.Parse(dir.WPath("r.xml").c_str(), &c);
    const std::vector<std::wstring> seen = {L"Other=", L"a=1"};
    EXPECT_EQ(c.seen, seen);
}

TEST(SAXFrontEnd, TypedReads)
{
    ScratchFolder dir;
    WriteAll(dir.Path("t.xml"), "<P><e></e><two>7 9</two><word>abc</word><b> TRUE </b><n>no</n></P>");
    struct Typed : ISAXPersist {
        std::vector<std::pair<bool, unsigned>> results;
        std::vector<bool> flags;
        bool HandleTag(const std::wstring& tag, MSAXReader& r) override
        {
            if (tag == L"b" || tag == L"n") {
                // Starts as the opposite of the expected result, so a read that left the flag
                // alone would be noticed.
                bool v = tag == L"n";
                r.ReadValue(v);
                flags.push_back(v);
                return true;
            }
            // The 5 shows whether a failed read touches its target: the empty element returns
            // false and leaves 5. From "7 9" the first number is taken, and "abc" still counts as
            // a successful read.
            unsigned v = 5;
            const bool ok = r.ReadValue(v);
            if (tag != L"P")
                results.emplace_back(ok, v);
            return true;
        }
    } typed;
    MSAXReader reader;
    reader.Parse(dir.WPath("t.xml").c_str(), &typed);
    ASSERT_EQ(typed.results.size(), 3u);
    EXPECT_EQ(typed.results[0], std::make_pair(false, 5u));
    EXPECT_EQ(typed.results[1], std::make_pair(true, 7u));
    EXPECT_TRUE(typed.results[2].first);
    EXPECT_EQ(typed.flags, (std::vector<bool>{true, false}));
}

TEST(SAXFrontEnd, ObjectsAndForwardReferencesRoundTrip)
{
    ScratchFolder dir;
    auto parts = model::MakeParts(3);
    // The first part refers back to the last: a forward reference when read.
    parts[2]->ref = parts[0].get();
    MSAXWriter w;
    ASSERT_TRUE(w.OpenXMLBase64(dir.WPath("o.xml").c_str()));
    for (const auto& p : parts)
        p->Write(w);
    ASSERT_TRUE(w.Close());

    model::Root root;
    MSAXReader reader;
    reader.Parse(dir.WPath("o.xml").c_str(), &root);
    ASSERT_EQ(root.parts.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(root.parts[i]->name, parts[i]->name);
        EXPECT_EQ(root.parts[i]->value, parts[i]->value);
        // A blob must be found exactly for those parts that were written with one.
        EXPECT_EQ(root.parts[i]->blobRead, parts[i]->hasBlob);
        if (parts[i]->hasBlob) {
            EXPECT_EQ(root.parts[i]->data, parts[i]->data);
        }
    }
    // The references form a ring. Parts 0 and 1 each name a part that comes later in the file, so
    // those pointers can be set only after that part has been read; part 2 points back to part 0.
    EXPECT_EQ(root.parts[0]->ref, root.parts[1].get());
    EXPECT_EQ(root.parts[1]->ref, root.parts[2].get());
    EXPECT_EQ(root.parts[2]->ref, root.parts[0].get());
    // "id" elements never reach a handler; a part's end goes to the handler that installed it.
    for (const auto& tag : root.tags)
        EXPECT_NE(tag, L"id");
    EXPECT_NE(std::find(root.endTags.begin(), root.endTags.end(), L"root:Part"), root.endTags.end());
    for (const auto& end : root.endTags)
        EXPECT_EQ(end.find(L":id"), std::wstring::npos);
    std::wstring name;
    EXPECT_TRUE(reader.GetFileInfoEncryption(name));
    EXPECT_EQ(name, L"No Encryption");
    EXPECT_EQ(reader.GetFileInfoEncryption(), SAX_ENCRYPTION_NONE);
}

// The first bytes decide how a file is opened, not its extension. "PK" and "KX" lead to container
// handling, which fails on these contents, while other content is parsed as plain XML. One reader
// serves all the attempts, so it has to stay usable after each failure.
TEST(SAXFrontEnd, ContainerRecognition)
{
    ScratchFolder dir;
    Collector c;
    MSAXReader reader;
    try {
        reader.Parse(dir.WPath("missing.corvan").c_str(), &c);
        FAIL();
    } catch (const MSAXError::MFileOpenRead& e) {
        EXPECT_EQ(e.message, L"Failed to open file for reading " + dir.WPath("missing.corvan"));
    }
    WriteAll(dir.Path("pk.corvan"), "PK not really a zip archive at all");
    EXPECT_THROW(reader.Parse(dir.WPath("pk.corvan").c_str(), &c), MSAXError::MFileOpenRead);
    WriteAll(dir.Path("kx.corvan"), "KX");
    EXPECT_THROW(reader.Parse(dir.WPath("kx.corvan").c_str(), &c), MSAXError::MFileOpenRead);
    WriteAll(dir.Path("other.corvan"), "<P><a>1</a></P>");
    reader.Parse(dir.WPath("other.corvan").c_str(), &c);
    // The collector is shared and keeps growing, so only the last entry is looked at.
    EXPECT_EQ(c.seen.back(), L"a=1");
    WriteAll(dir.Path("bad.corvan"), "<P><a>1</a>");
    EXPECT_THROW(reader.Parse(dir.WPath("bad.corvan").c_str(), &c), MSAXError::MParse);
}

TEST(SAXFrontEnd, StopParsingResolvesWhatWasRead)
{
    ScratchFolder dir;
    WriteAll(dir.Path("s.xml"), "<P><Part><id>1</id><Ref>1</Ref></Part><Stop>x</Stop><Part><id>2</id></Part></P>");
    struct Stopper : model::Root {
        bool HandleTag(const std::wstring& tag, MSAXReader& r) override
        {
            // Thrown without a tag; the reader fills in the name of the current element before the
            // exception gets to the caller.
            if (tag == L"Stop")
                throw MSAXError::MStopParsing();
            return model::Root::HandleTag(tag, r);
        }
    } root;
    MSAXReader reader;
    try {
        reader.Parse(dir.WPath("s.xml").c_str(), &root);
        FAIL();
    } catch (const MSAXError::MStopParsing& stop) {
        EXPECT_EQ(stop.tag, L"Stop");
    }
    ASSERT_EQ(root.parts.size(), 1u);
    // Part 1 refers to itself, and the pointer is set although parsing was cut short. The second
    // Part lies after the stop and is never created.
    EXPECT_EQ(root.parts[0]->ref, root.parts[0].get());
}
