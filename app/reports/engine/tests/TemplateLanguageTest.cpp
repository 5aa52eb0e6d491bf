/*
 * Exercises the tag language without a real document: first the readers of block keywords and
 * picture options on their own, then chains of parsers resolving an element that records what was
 * done to it. ProcessElement tries the block keywords, then looks for a parser that knows the
 * name, moving along the chain, and writes the value or picture back to the element. The fake
 * parsers keep the name and parameters they received, which must be read before the chain is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/engine/template/DocGenParser.h"
#include "reports/engine/template/TagTable.h"

using namespace reports;

namespace {

// A tag element that records what the engine did with it.
struct RecordingTagElement : ITagElementIO {
    explicit RecordingTagElement(std::wstring t) : text(std::move(t)) {}
    std::wstring GetTagText() override
    {
        ++textReads;
        return text;
    }
    void GetPictureSize(int32_t& w, int32_t& h) override
    {
        // These numbers come back as width and height in the parameters of a picture tag, so the
        // chain test can prove the element's size was passed on.
        w = 144;
        h = 72;
    }
    void ReplaceWithText(const std::wstring& t) override { replacedText.push_back(t); }
    void ReplaceWithPicture(const std::wstring& p) override { replacedPicture.push_back(p); }
    bool BeginLoop(const std::wstring& s) override
    {
        loops.push_back(s);
        return true;
    }
    bool BeginCondition(const std::wstring& s) override
    {
        conditions.push_back(s);
        return true;
    }
    std::wstring text;
    int textReads = 0;
    std::vector<std::wstring> replacedText, replacedPicture, loops, conditions;
};

// Raised by each TemplateTestParser constructor and lowered by its destructor. The tests compare
// it with absolute numbers, so a test that leaks a parser also upsets the one that runs after it.
int g_templateParsersAlive = 0;

// A part parser in miniature: a value tag, a picture tag recognised by its start, a failing tag.
class TemplateTestParser : public IDocGenParserImp<IDocGenPlainParser> {
public:
    explicit TemplateTestParser(std::wstring prefix, IDocGenPlainParser* next = nullptr)
        : IDocGenParserImp<IDocGenPlainParser>(next), m_prefix(std::move(prefix))
    {
        ++g_templateParsersAlive;
    }
    ~TemplateTestParser() override { --g_templateParsersAlive; }

    bool FindTag(const std::wstring& name, bool& picture) override
    {
        if (Table().FindTag(name, picture))
            return true;
        // Matches by start, so "StlView:Foo" is found as well as "StlView". That lets a text whose
        // options cannot be read still resolve under its full name.
        if (tags::StartsWithNoCase(name, m_prefix + L"View")) {
            picture = true;
            return true;
        }
        return false;
    }
    bool GetTagValue(const std::wstring& name, std::wstring& value, MSViewParams& parameters) override
    {
        if (tags::StartsWithNoCase(name, m_prefix + L"View")) {
            // On entry value carries the name the engine settled on, so it must be saved before
            // the picture path overwrites it.
            lastParameters = parameters;
            lastName = value;
            value = L"/tmp/picture.jpg";
            return true;
        }
        return Table().GetTagValue(*this, name, value, parameters);
    }

    MSViewParams lastParameters;
    std::wstring lastName;

private:
    static const MDocGenTagTable<TemplateTestParser>& Table()
    {
        // One table serves all instances, which is why its functions receive the parser as an
        // argument. "Broken" is in the table but its function returns false, which sets a failing
        // value apart from an unknown name.
        static const MDocGenTagTable<TemplateTestParser> table{
            {L"StlName", {[](TemplateTestParser&, std::wstring& v, MSViewParams&) {
                              v = L"part-1";
                              return true;
                          },
                          false}},
            {L"Broken", {[](TemplateTestParser&, std::wstring&, MSViewParams&) { return false; }, false}},
        };
        return table;
    }
    std::wstring m_prefix;
};

} // namespace

TEST(TemplateLanguage, BlockKeywordsNameTheirSection)
{
    struct Case {
        const wchar_t* text;
        bool loop;
        const wchar_t* section;
    };
    // Case and the number of blanks inside the keyword do not matter, and the section keeps its
    // own case. Colons are skipped only directly after the keyword: "For Each::: Fixture " gives
    // "Fixture", while the blank in "For Each : STL" comes first and leaves ": STL".
    const Case cases[] = {
        {L"for each:stl", true, L"stl"},      {L"For   Each:STL", true, L"STL"},
        {L"ForEach STL", true, L"STL"},       {L"For Each : STL", true, L": STL"},
        {L"For Each::: Fixture ", true, L"Fixture"}, {L"ForAll STL", false, L""},
        {L"Next: STL", false, L""},           {L"Fo Each: STL", false, L""},
    };
    for (const Case& c : cases) {
        std::wstring section;
        EXPECT_EQ(tags::ReadLoopBegin(c.text, section), c.loop) << c.text;
        // The section is compared only after a successful read; its content after a failed one is
        // left open.
        if (c.loop) {
            EXPECT_EQ(section, c.section) << c.text;
        }
    }
    std::wstring section;
    EXPECT_TRUE(tags::ReadConditionBegin(L"If   exist: Beam", section));
    EXPECT_EQ(section, L"Beam");
    EXPECT_FALSE(tags::ReadConditionBegin(L"If End: Beam", section));

    // The open block's section comes first, the tag's text second. Both the closing keyword and
    // the section must match, so a Next for another section does not close this block.
    EXPECT_TRUE(tags::IsLoopEnd(L"STL", L"Next: stl"));
    EXPECT_TRUE(tags::IsLoopEnd(L"STL", L"NEXT STL"));
    EXPECT_FALSE(tags::IsLoopEnd(L"STL", L"Next: MEASUREMENT"));
    EXPECT_FALSE(tags::IsLoopEnd(L"STL", L"For Each: STL"));
    EXPECT_TRUE(tags::IsConditionEnd(L"X", L"If End: X"));
    EXPECT_FALSE(tags::IsConditionEnd(L"X", L"If End: Y"));
    EXPECT_FALSE(tags::IsConditionEnd(L"X", L"If Exist: X"));
}

TEST(TemplateLanguage, PictureOptionsReadUntilTheFirstUnknownPiece)
{
    struct Case {
        const wchar_t* text;
        bool read;
        int32_t mode, direction;
        uint32_t background;
        bool unzoom;
    };
    // Blanks and case are ignored within a piece, so "  w r f r m " sets mode 2. A later option
    // replaces an earlier one: BgBlack then BgWhite ends white. An unknown piece gives false but
    // keeps what was read before it: ":Rght,Foo,Shade" has direction 4 and still mode 0. An empty
    // piece ends the reading with success, so ":Top,,Foo" never reaches Foo. Without the leading
    // colon nothing is read.
    const Case cases[] = {
        {L":Top,Shade", true, 1, 1, 0xFFFFFF, false},
        {L":  w r f r m , ISO ,BgBlk,unzm", true, 2, 7, 0, true},
        {L":ShdFrm,Trngls,Frnt,Bck", true, 4, 5, 0xFFFFFF, false},
        {L":Box,Dim,NameOfPart,Lft", true, 5, 2, 0xFFFFFF, false},
        {L":Top,,Foo", true, 0, 1, 0xFFFFFF, false},
        {L":Rght,Foo,Shade", false, 0, 4, 0xFFFFFF, false},
        {L":BgBlack,BgWhite,Btm", true, 0, 3, 0xFFFFFF, false},
        {L":Foo", false, 0, 0, 0xFFFFFF, false},
        {L"Top", false, 0, 0, 0xFFFFFF, false},
        {L"", false, 0, 0, 0xFFFFFF, false},
    };
    for (const Case& c : cases) {
        // Fresh defaults for each case, because the reader changes the parameters in place even
        // when it returns false.
        MSViewParams p = DefaultViewParams();
        EXPECT_EQ(ReadPictureOptions(p, c.text), c.read) << c.text;
        EXPECT_EQ(p.renderMode, c.mode) << c.text;
        EXPECT_EQ(p.viewDirection, c.direction) << c.text;
        EXPECT_EQ(p.background, c.background) << c.text;
        EXPECT_EQ(p.unzoom, c.unzoom) << c.text;
        // Options never set a size; it stays 0 here because it comes from the element.
        EXPECT_EQ(p.width, 0);
        EXPECT_EQ(p.height, 0);
    }
}

TEST(TemplateLanguage, DefaultBackgroundIsTheProcessValue)
{
    SetDefaultPictureBackground(0x123456);
    EXPECT_EQ(DefaultViewParams().background, 0x123456u);
    // The value is shared by the whole process and must go back to white, which the picture option
    // cases expect as their default.
    SetDefaultPictureBackground(0xFFFFFF);
    EXPECT_EQ(DefaultViewParams().background, 0xFFFFFFu);
}

TEST(TemplateLanguage, ElementsResolveAlongTheChain)
{
    // The chain is built from its end, since a parser takes its successor in the constructor. Both
    // are on the heap because DestroyChain deletes them.
    auto* last = new TemplateTestParser(L"Meas");
    auto* first = new TemplateTestParser(L"Stl", last);

    // Lower case on purpose: the table finds "StlName" whatever the case.
    RecordingTagElement value(L"stlname");
    EXPECT_TRUE(first->ProcessElement(value));
    EXPECT_EQ(value.replacedText, std::vector<std::wstring>{L"part-1"});

    // Top,Shade read as options: the name is what comes before the colon.
    RecordingTagElement picture(L"StlView:Top,Shade");
    EXPECT_TRUE(first->ProcessElement(picture));
    EXPECT_EQ(picture.replacedPicture, std::vector<std::wstring>{L"/tmp/picture.jpg"});
    EXPECT_EQ(first->lastName, L"StlView");
    EXPECT_EQ(first->lastParameters.viewDirection, 1);
    EXPECT_EQ(first->lastParameters.renderMode, 1);
    EXPECT_EQ(first->lastParameters.width, 144);
    EXPECT_EQ(first->lastParameters.height, 72);

    // Foo is no option: the whole text is the name, drawn with the default parameters.
    RecordingTagElement foo(L"StlView:Foo");
    EXPECT_TRUE(first->ProcessElement(foo));
    EXPECT_EQ(first->lastName, L"StlView:Foo");
    EXPECT_EQ(first->lastParameters.viewDirection, 0);
    EXPECT_EQ(first->lastParameters.renderMode, 0);

    // The second parser answers what the first does not know.
    RecordingTagElement later(L"MeasView:Iso");
    EXPECT_TRUE(first->ProcessElement(later));
    EXPECT_EQ(last->lastName, L"MeasView");
    EXPECT_EQ(last->lastParameters.viewDirection, 7);

    // Unknown tags and failing value functions leave the element alone.
    for (const wchar_t* text : {L"NoSuchTag", L"Broken", L"NoSuch:Top"}) {
        // "NoSuch:Top" has a readable option but no parser for its name, so good options alone do
        // not make a tag.
        RecordingTagElement unknown(text);
        EXPECT_FALSE(first->ProcessElement(unknown)) << text;
        EXPECT_TRUE(unknown.replacedText.empty() && unknown.replacedPicture.empty()) << text;
    }

    // Block keywords go to the element before any lookup.
    RecordingTagElement loop(L"For Each: STL");
    EXPECT_TRUE(first->ProcessElement(loop));
    EXPECT_EQ(loop.loops, std::vector<std::wstring>{L"STL"});
    RecordingTagElement condition(L"If Exist: FIXTURE");
    EXPECT_TRUE(first->ProcessElement(condition));
    EXPECT_EQ(condition.conditions, std::vector<std::wstring>{L"FIXTURE"});

    // Neither parser answers queries or is a loop, so both calls run off the chain and give 0.
    EXPECT_EQ(first->ForwardQuery(7), 0);
    EXPECT_EQ(first->GetLoopKind(L"StlName"), 0);

    // The chain dies exactly once, every parser of it.
    EXPECT_EQ(g_templateParsersAlive, 2);
    // Called on the first parser, this frees the second too; neither pointer may be used
    // afterwards.
    first->DestroyChain();
    EXPECT_EQ(g_templateParsersAlive, 0);
}

namespace {

// Walks a vector it does not own through const iterators, so the vector must outlive the loop and
// stay unchanged meanwhile.
class TemplateTestLoop : public IDocGenLoopParserImp<std::vector<int>::const_iterator, kLoopKindParts> {
public:
    TemplateTestLoop(const std::vector<int>& items, IDocGenPlainParser* next)
        : IDocGenLoopParserImp(items.begin(), items.end(), next)
    {
    }
    bool FindTag(const std::wstring& name, bool& picture) override
    {
        picture = false;
        return tags::EqualNoCase(name, L"StlIndex");
    }
    bool GetTagValue(const std::wstring&, std::wstring& value, MSViewParams&) override
    {
        // Value and position together, such as "20@1" for the second of 10 and 20, show that both
        // move in step. The name can be ignored because FindTag accepts a single one. GetCurrent
        // is dereferenced, so this must not run at the end.
        value = std::to_wstring(*GetCurrent()) + L"@" + std::to_wstring(GetIndex());
        return true;
    }
};

} // namespace

TEST(TemplateLanguage, LoopParsersVisitTheirCollection)
{
    const std::vector<int> none;
    TemplateTestLoop empty(none, nullptr);
    EXPECT_TRUE(empty.AtEnd());
    EXPECT_EQ(empty.GetIndex(), -1);
    // Advancing at the end must change nothing: the index of an empty loop stays -1.
    empty.Advance();
    EXPECT_EQ(empty.GetIndex(), -1);

    const std::vector<int> items{10, 20};
    auto* tail = new TemplateTestParser(L"Stl");
    auto* loop = new TemplateTestLoop(items, tail);
    // A loop reports its kind for a tag it knows itself. "StlName" belongs to the tail, which is
    // no loop, hence 0.
    EXPECT_EQ(loop->GetLoopKind(L"stlindex"), kLoopKindParts);
    EXPECT_EQ(loop->GetLoopKind(L"StlName"), 0);
    std::vector<std::wstring> seen;
    for (; !loop->AtEnd(); loop->Advance()) {
        RecordingTagElement e(L"StlIndex");
        EXPECT_TRUE(loop->ProcessElement(e));
        seen.push_back(e.replacedText.at(0));
        // The loop does not know this tag, so it is resolved by the tail on every pass.
        RecordingTagElement fromTail(L"StlName");
        EXPECT_TRUE(loop->ProcessElement(fromTail));
    }
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"10@0", L"20@1"}));
    // A loop made for one block goes alone; the chain after it stays.
    delete loop;
    // Loops are not counted, so 1 means the tail survived the deletion and still needs its own
    // DestroyChain.
    EXPECT_EQ(g_templateParsersAlive, 1);
    tail->DestroyChain();
    EXPECT_EQ(g_templateParsersAlive, 0);
}
