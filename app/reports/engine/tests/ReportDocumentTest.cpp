/*
 * Tests two adapters that let a tag in the text and a drawn shape be handled through one element
 * interface, against a fake document. The fake answers getters from fields the test fills in
 * first, and logs replacing and block calls as a word plus the argument. Comparing the whole log
 * therefore proves which call arrived, with what text and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/engine/model/ReportDocument.h"

using namespace reports;

namespace {

struct RecordingShapeDocument : IDocGenReportWithShapes {
    bool FindFirstTag() override { return false; }
    bool FindNextTag() override { return false; }
    std::wstring GetTagText() override { return tag; }
    void GetPictureSize(int32_t& w, int32_t& h) override
    {
        // Width and height differ so that a swapped pair would show.
        w = 10;
        h = 20;
    }
    bool ProcessLoop(const std::wstring& s) override
    {
        log.push_back(L"loop " + s);
        return true;
    }
    bool ProcessCondition(const std::wstring& s) override
    {
        // Answers the opposite of ProcessLoop, so the test sees that the adapter hands back the
        // document's own result.
        log.push_back(L"condition " + s);
        return false;
    }
    void ReplaceWithText(const std::wstring& t) override { log.push_back(L"text " + t); }
    void ReplaceWithPicture(const std::wstring& p) override { log.push_back(L"picture " + p); }
    void SetShapeName(const std::wstring& t) override { log.push_back(L"name " + t); }
    std::wstring GetShapeName() override { return name; }
    void SetShapeLongText(const std::wstring& t) override { log.push_back(L"long " + t); }
    std::wstring GetShapeText() override { return extra; }

    std::wstring tag, name, extra;
    std::vector<std::wstring> log;
};

} // namespace

TEST(ReportDocument, TagElementsForwardToTheDocument)
{
    RecordingShapeDocument d;
    d.tag = L"StlName";
    MTagElementIO e(d);
    EXPECT_EQ(e.GetTagText(), L"StlName");
    int32_t w = 0, h = 0;
    e.GetPictureSize(w, h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 20);
    e.ReplaceWithText(L"x");
    e.ReplaceWithPicture(L"/p.jpg");
    EXPECT_TRUE(e.BeginLoop(L"STL"));
    EXPECT_FALSE(e.BeginCondition(L"BEAM"));
    EXPECT_EQ(d.log, (std::vector<std::wstring>{L"text x", L"picture /p.jpg", L"loop STL", L"condition BEAM"}));
}

TEST(ReportDocument, ShapesActAsTags)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* extra;
        const wchar_t* tag;
    };
    // The tag is the shape's name with its text appended, and what follows "View" up to the next
    // colon or comma is dropped. The joining comes first: "Vie" and "w1:Top" give "View1:Top",
    // then "View:Top". A name without "View" stays whole.
    const Case cases[] = {
        {L"View1:Top", L"", L"View:Top"},
        {L"View2:Top", L",Shade", L"View:Top,Shade"},
        {L"view7", L"", L"View"},
        {L"VIEW:Iso", L"", L"View:Iso"},
        {L"ViewA:Top,ViewA", L"", L"View:Top,View"},
        {L"StlName", L":x", L"StlName:x"},
        {L"Vie", L"w1:Top", L"View:Top"},
    };
    for (const Case& c : cases) {
        RecordingShapeDocument d;
        d.name = c.name;
        d.extra = c.extra;
        MShapeTagElementIO e(d);
        EXPECT_EQ(e.GetTagText(), c.tag) << c.name;
    }
    RecordingShapeDocument d;
    MShapeTagElementIO e(d);
    // Up to 32 characters go into the shape's name; the 33rd sends the whole text to the long text
    // instead.
    e.ReplaceWithText(std::wstring(32, L'a'));
    e.ReplaceWithText(std::wstring(33, L'b'));
    EXPECT_EQ(d.log, (std::vector<std::wstring>{L"name " + std::wstring(32, L'a'), L"long " + std::wstring(33, L'b')}));
}
