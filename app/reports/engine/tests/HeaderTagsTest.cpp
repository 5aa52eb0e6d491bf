// Document-level text tags: answered by the header parser whatever the case of the name,
// everything else passed down the chain, a withdrawn tag no longer answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/engine/template/HeaderTags.h"

using namespace reports;

namespace {

// A tag that stands in for a place in a document and records each replacement, so a test can see
// what was written and how often. Loops and conditions are declined, which leaves only plain
// replacement.
struct TextTag : ITagElementIO {
    explicit TextTag(std::wstring t) : text(std::move(t)) {}
    std::wstring GetTagText() override { return text; }
    void GetPictureSize(int32_t& w, int32_t& h) override { w = h = 0; }
    void ReplaceWithText(const std::wstring& t) override { replaced.push_back(t); }
    void ReplaceWithPicture(const std::wstring& p) override { pictures.push_back(p); }
    bool BeginLoop(const std::wstring&) override { return false; }
    bool BeginCondition(const std::wstring&) override { return false; }
    std::wstring text;
    std::vector<std::wstring> replaced, pictures;
};

// The next parser of the chain: answers "PartName" only.
class PartParser : public IDocGenParserImp<IDocGenPlainParser> {
public:
    bool FindTag(const std::wstring& name, bool& picture) override
    {
        picture = false;
        return tags::EqualNoCase(name, L"PartName");
    }
    // Answers the same for every name, so FindTag alone decides which tags this parser takes.
    bool GetTagValue(const std::wstring&, std::wstring& value, MSViewParams&) override
    {
        value = L"bracket";
        return true;
    }
};

// Registration goes through free functions and outlives a single parser, so the fixture withdraws
// its tags in the destructor to keep them out of other tests.
class HeaderTags : public ::testing::Test {
protected:
    HeaderTags()
    {
        // The handler receives the tag's text and overwrites it with the answer. Keeping the input
        // in the answer shows which spelling it was given.
        RegisterHeaderTextTag(L"MachinePlatZComp", [](std::wstring& text) {
            text = L"machine of " + text;
            return true;
        });
        // Returning false means no answer: the tag must stay unprocessed and unreplaced.
        RegisterHeaderTextTag(L"Refused", [](std::wstring&) { return false; });
    }
    ~HeaderTags() override
    {
        UnregisterHeaderTextTag(L"MachinePlatZComp");
        UnregisterHeaderTextTag(L"Refused");
        chain->DestroyChain();
    }
    // The header parser comes first and PartParser behind it. This initialiser runs before the
    // constructor body, so tags registered later must still be found.
    IDocGenPlainParser* chain = new MDocGenHeaderParser(new PartParser());
};

TEST_F(HeaderTags, TagsResolveByNameWithoutCase)
{
    struct Case {
        const wchar_t* tag;
        bool processed;
        std::vector<std::wstring> replaced;
    };
    // The second case keeps the document's spelling in the answer. PartName is unknown to the
    // header parser and is answered by the next one; CurrentNestingDensity is known to neither.
    const Case cases[] = {
        {L"MachinePlatZComp", true, {L"machine of MachinePlatZComp"}},
        {L"machineplatzcomp", true, {L"machine of machineplatzcomp"}},
        {L"PartName", true, {L"bracket"}},
        {L"Refused", false, {}},
        {L"CurrentNestingDensity", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.tag)));
        TextTag tag(c.tag);
        EXPECT_EQ(chain->ProcessElement(tag), c.processed);
        EXPECT_EQ(tag.replaced, c.replaced);
        EXPECT_TRUE(tag.pictures.empty());
    }
}

// Registering under another spelling replaces the handler instead of adding a second one, so a
// single withdrawal, in a third spelling, is enough. The fixture's destructor then withdraws the
// name once more, which must do no harm.
TEST_F(HeaderTags, AWithdrawnTagIsNoLongerAnswered)
{
    RegisterHeaderTextTag(L"MACHINEPLATZCOMP", [](std::wstring& text) {
        text = L"replaced";
        return true;
    });
    TextTag first(L"MachinePlatZComp");
    EXPECT_TRUE(chain->ProcessElement(first));
    EXPECT_EQ(first.replaced, std::vector<std::wstring>{L"replaced"});

    UnregisterHeaderTextTag(L"machinePlatZComp");
    bool picture = true;
    EXPECT_FALSE(chain->FindTag(L"MachinePlatZComp", picture));
    TextTag second(L"MachinePlatZComp");
    EXPECT_FALSE(chain->ProcessElement(second));
    EXPECT_TRUE(second.replaced.empty());
}

} // namespace
