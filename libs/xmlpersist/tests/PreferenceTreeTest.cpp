/*
 * Saves a tree of chapters, collections, composites and plain text elements as XML and loads it
 * back. The element types defined here record or simply hold what the tree passes to them, and
 * Tree wires them into one fixed hierarchy shared by most of the tests. A typical test changes
 * some values, saves into a scratch folder, then compares the text or loads it into a second tree.
 * State outside a test's own objects is limited to g_loads, which a test points at a local vector
 * and resets itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "xmlpersist/xml/MXMLWriter.h"
#include "xmlpersist/xml/PreferenceTree.h"

using testsupport::ReadAll;
using testsupport::ScratchFolder;
using testsupport::WriteAll;

namespace {

// Null switches the recording off. It is set to a test's local vector, so it must be null again
// before that vector goes out of scope.
std::vector<std::wstring>* g_loads = nullptr; // every Load call, "tag=text"

struct TextElement : CPreferenceElementSimpleBase {
    explicit TextElement(const wchar_t* tag, std::wstring v = L"") : CPreferenceElementSimpleBase(tag), value(v) {}
    // Writes nothing and reports success; the text these tests check comes from the MXMLWriter
    // overload below.
    bool Save(MSAXWriter&) override { return true; }
    bool Save(MXMLWriter& w) override
    {
        w.WriteStartTag(m_tag.c_str());
        w.WriteCharacterData(value.c_str());
        w.WriteEndTag(m_tag.c_str());
        return true;
    }
    bool Load(const std::wstring& text) override
    {
        if (g_loads)
            g_loads->push_back(m_tag + L"=" + text);
        value = text;
        return true;
    }
    std::wstring value;
};

struct Items : CPreferenceElementCollection {
    explicit Items(const wchar_t* tag) : CPreferenceElementCollection(tag) {}
    CPreferenceItem* CreateItem() override
    {
        events.push_back(L"new");
        return Append(std::make_unique<TextElement>(L"item"));
    }
    void OnStartXmlParsing() override
    {
        // Recorded along with "new" so that a test can check that the start comes once and before
        // the first item is created.
        events.push_back(L"start");
        // Emptying the collection here makes a load replace the items already held instead of
        // adding to them.
        Clear();
    }
    // Appends without going through CreateItem, so events lists only what a load caused.
    void Add(const std::wstring& v)
    {
        Append(std::make_unique<TextElement>(L"item", v));
    }
    // The cast holds because CreateItem and Add append nothing but TextElement. An index past the
    // end throws from at().
    const TextElement& At(size_t i) const { return static_cast<const TextElement&>(*GetItems().at(i)); }
    std::vector<std::wstring> events;
};

struct Point : CPreferenceElementComposite {
    Point() : CPreferenceElementComposite(L"point"), x(L"x", L"1"), y(L"y", L"2")
    {
        // Inserted against tag order, so the saved sequence x, y can only come from sorting.
        _Insert(&y);
        _Insert(&x);
    }
    TextElement x, y;
};

struct Chapter : CPreferenceChapter {
    explicit Chapter(const wchar_t* tag) : CPreferenceChapter(tag) {}
    using CPreferenceChapter::_Insert;
};

// preferences { b { x }, a { y, sub { z }, items, point } }
struct Tree {
    CPreferenceRoot root{L"preferences"};
    // The tag zsub sorts behind items, point and y. Finding it first in the saved file therefore
    // shows that sub-chapters go before other elements.
    Chapter a{L"a"}, b{L"b"}, sub{L"zsub"};
    TextElement x{L"x", L"ex"}, y{L"y", L"why"}, z{L"z", L"zed"};
    Items items{L"items"};
    Point point;
    Tree()
    {
        // The local subclass only makes the name _Insert reachable. The declared type of the
        // pointer then picks the overload that takes a chapter.
        struct Access : CPreferenceRoot {
            using CPreferenceChapter::_Insert;
        };
        // Taken where it is public, the pointer to the member calls it on the root itself
        // (the root is no Access).
        bool (CPreferenceChapter::*insert)(CPreferenceChapter*) = &Access::_Insert;
        b._Insert(&x);
        (root.*insert)(&b);
        (root.*insert)(&a);
        a._Insert(&y);
        a._Insert(&items);
        a._Insert(&point);
        sub._Insert(&z);
        a._Insert(&sub);
    }
};

// The file needs at least two bytes, since substr(2) throws on a shorter one; callers check the
// size first.
std::wstring Body(const std::string& file)
{
    // UTF-16 with its byte-order mark; the declaration ends at "?>".
    const std::wstring text = hvn::win::Utf16LEToWide(file.substr(2));
    return text.substr(text.find(L"?>") + 2);
}

TEST(PreferenceTree, SaveOrdersByTagSubChaptersFirst)
{
    ScratchFolder dir;
    Tree t;
    t.items.Add(L"one");
    t.items.Add(L"two");
    ASSERT_TRUE(t.root.Save(dir.WPath("p.xml")));
    const std::string file = ReadAll(dir.Path("p.xml"));
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file.substr(0, 2), "\xFF\xFE");
    // Chapter a precedes b although b was inserted first, while collection items keep the order in
    // which they were added.
    EXPECT_EQ(Body(file), L"<preferences><a><zsub><z>zed</z></zsub><items><item>one</item><item>two</item></items>"
                          L"<point><x>1</x><y>2</y></point><y>why</y></a><b><x>ex</x></b></preferences>");
    // A folder that does not exist makes Save return false rather than throw.
    EXPECT_FALSE(t.root.Save(dir.WPath("no/such/folder/p.xml")));
    t.root.Dump();
}

TEST(PreferenceTree, LoadRoundTrip)
{
    ScratchFolder dir;
    Tree t;
    t.items.Add(L"one");
    t.items.Add(L"two");
    t.items.Add(L"three");
    // The characters & and < cannot stand bare in XML text, so this value survives only if Save
    // escapes it and Load undoes that.
    t.x.value = L"changed & <escaped>";
    ASSERT_TRUE(t.root.Save(dir.WPath("p.xml")));
    Tree u;
    ASSERT_TRUE(u.root.Load(dir.WPath("p.xml")));
    EXPECT_EQ(u.x.value, L"changed & <escaped>");
    EXPECT_EQ(u.z.value, L"zed");
    ASSERT_EQ(u.items.GetItems().size(), 3u);
    EXPECT_EQ(u.items.At(2).value, L"three");
    EXPECT_EQ(u.items.events, (std::vector<std::wstring>{L"start", L"new", L"new", L"new"}));
}

TEST(PreferenceTree, LoadMatchesThroughWrappersAndAnyRoot)
{
    ScratchFolder dir;
    std::vector<std::wstring> loads;
    g_loads = &loads;
    // The root tag differs from the tree's, x sits inside an unknown wrap element, and w and
    // nothing match no element. Inside point, x and y go to the point's own members, so t.x keeps
    // "inside" and four loads are recorded.
    WriteAll(dir.Path("w.xml"), "<?xml version=\"1.0\"?><settings><b><wrap><x>inside</x></wrap></b>"
                                "<a><y></y><point><x>7</x><w>9</w><y>8</y></point><nothing/></a></settings>");
    Tree t;
    EXPECT_TRUE(t.root.Load(dir.WPath("w.xml")));
    g_loads = nullptr;
    EXPECT_EQ(t.x.value, L"inside");
    // An empty element still counts as a load and overwrites the default "why".
    EXPECT_EQ(t.y.value, L"");
    EXPECT_EQ(t.point.x.value, L"7");
    EXPECT_EQ(t.point.y.value, L"8");
    EXPECT_EQ(t.z.value, L"zed"); // not in the file
    EXPECT_EQ(loads, (std::vector<std::wstring>{L"x=inside", L"y=", L"x=7", L"y=8"}));
}

TEST(PreferenceTree, BrokenFiles)
{
    ScratchFolder dir;
    Tree t;
    EXPECT_FALSE(t.root.Load(dir.WPath("missing.xml")));
    WriteAll(dir.Path("empty.xml"), "");
    EXPECT_FALSE(t.root.Load(dir.WPath("empty.xml")));
    EXPECT_EQ(t.x.value, L"ex");
    // The text breaks off inside a tag. Load returns false, but the values read before that point
    // stay; nothing is rolled back.
    WriteAll(dir.Path("cut.xml"), "<preferences><b><x>first</x></b><a><y>second</y><zs");
    EXPECT_FALSE(t.root.Load(dir.WPath("cut.xml")));
    EXPECT_EQ(t.x.value, L"first");
    EXPECT_EQ(t.y.value, L"second");
    // After the root's end tag nothing more is read.
    WriteAll(dir.Path("after.xml"), "<r><preferences><b><x>in</x></b></preferences><b><x>out</x></b></r>");
    EXPECT_TRUE(t.root.Load(dir.WPath("after.xml")));
    EXPECT_EQ(t.x.value, L"in");
    // A document type stops the load before its entities could be expanded.
    WriteAll(dir.Path("dtd.xml"),
             "<!DOCTYPE preferences [<!ENTITY e \"boom\">]><preferences><b><x>&e;</x></b></preferences>");
    EXPECT_FALSE(t.root.Load(dir.WPath("dtd.xml")));
    EXPECT_EQ(t.x.value, L"in");
}

TEST(PreferenceTree, FailingItemStopsTheLoadWithoutEscaping)
{
    struct Throwing : CPreferenceElementSimpleBase {
        Throwing() : CPreferenceElementSimpleBase(L"bad") {}
        bool Save(MSAXWriter&) override { return true; }
        bool Save(MXMLWriter&) override { return true; }
        // The exception must not leave root.Load, which turns it into a false result.
        bool Load(const std::wstring&) override { throw std::runtime_error("no"); }
    } bad;
    struct Root : CPreferenceRoot {
        Root() : CPreferenceRoot(L"p") {}
        using CPreferenceChapter::_Insert;
    } root;
    TextElement after(L"z");
    root._Insert(&bad);
    root._Insert(&after);
    ScratchFolder dir;
    WriteAll(dir.Path("t.xml"), "<p><bad>1</bad><z>2</z></p>");
    EXPECT_FALSE(root.Load(dir.WPath("t.xml")));
    // Still empty because the parse ended at the failing element, before z was reached.
    EXPECT_EQ(after.value, L"");
}

} // namespace
