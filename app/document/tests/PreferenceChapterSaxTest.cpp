/*
 * Parses a small XML profile into a tree of preference chapters and checks which elements receive
 * text. The root handler lets "Profile" pass and, on "Visualisation", hands control to a reader
 * over the outermost chapter, which matches the nested tags against the chapter tree. The leaf
 * elements keep the last text and a load counter, so a value delivered twice or to a wrong chapter
 * is noticed.
 */
#include <gtest/gtest.h>

#include "ProjectTestSupport.h"
#include "document/project/PreferenceChapterSax.h"
#include "xmlpersist/xml/PreferenceTree.h"

namespace {

class TextElement : public CPreferenceElementSimpleBase {
public:
    explicit TextElement(const wchar_t* tag) : CPreferenceElementSimpleBase(tag) {}
    bool Save(MSAXWriter&) override { return true; }
    bool Save(MXMLWriter&) override { return true; }
    bool Load(const std::wstring& text) override
    {
        value = text;
        ++loads;
        return true;
    }
    // Starts as a text the XML doesn't contain, so a matching value can only have come through
    // Load.
    std::wstring value = L"default";
    int loads = 0;
};

class Chapter : public CPreferenceChapter {
public:
    explicit Chapter(const wchar_t* tag) : CPreferenceChapter(tag) {}
    void Add(CPreferenceChapter* chapter) { _Insert(chapter); }
    void Add(CPreferenceElement* element) { _Insert(element); }
};

// Hands the element "Visualisation" to a reader over the chapter.
class Root : public ISAXPersist {
public:
    explicit Root(CPreferenceChapter* chapter) : m_reader(chapter) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag == L"Profile")
            return true;
        if (tag == L"Visualisation") {
            // The reader is a member of this handler, so the handler has to stay alive until the
            // parse is over.
            reader.PushTagHandler(&m_reader);
            return true;
        }
        return false;
    }

private:
    CorvanSAXPreference m_reader;
};

} // namespace

TEST(PreferenceChapterSax, ReadsNestedChaptersAndSkipsUnknownValues)
{
    projecttest::Sandbox sandbox;
    Chapter visualisation(L"Visualisation");
    Chapter colours(L"Colours");
    Chapter deep(L"Deep");
    Chapter empty(L"Empty");
    TextElement background(L"Background");
    TextElement edges(L"Edges");
    TextElement leaf(L"Leaf");
    TextElement untouched(L"Untouched");
    visualisation.Add(&colours);
    visualisation.Add(&background);
    visualisation.Add(&empty);
    colours.Add(&edges);
    colours.Add(&deep);
    deep.Add(&leaf);
    empty.Add(&untouched);

    const std::string file = sandbox.File("profile.xml");
    // "Unknown" repeats two tags that exist elsewhere in the tree. If its content were matched,
    // Background would end as "red" with two loads. Leaf would still end as "green", because the
    // real one comes later, so just its load count would give the mistake away.
    projecttest::WriteBytes(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<Profile><Visualisation>"
                                  "<Background>white</Background>"
                                  "<Unknown><Background>red</Background><Leaf>lost</Leaf></Unknown>"
                                  "<Colours><Edges>black</Edges><Deep><Leaf>green</Leaf></Deep></Colours>"
                                  "<Empty/>"
                                  "</Visualisation></Profile>\n");
    Root root(&visualisation);
    MSAXReader reader;
    reader.Parse(hvn::win::Utf8ToWide(file).c_str(), &root);
    EXPECT_EQ(background.value, L"white");
    EXPECT_EQ(background.loads, 1);
    EXPECT_EQ(edges.value, L"black");
    EXPECT_EQ(leaf.value, L"green");
    EXPECT_EQ(leaf.loads, 1);
    // The chapter is present in the XML but has no children, so its element must not be loaded at
    // all.
    EXPECT_EQ(untouched.loads, 0);
}
