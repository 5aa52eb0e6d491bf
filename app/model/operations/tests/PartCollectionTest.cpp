#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../scene/tests/SceneTestSupport.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"

using namespace CorvanCore;

TEST(PartCollection, CollectorsRangesAndScopes)
{
    Application app;
    Database& db = *app.GetDatabase();
    auto* set = new DataSet();
    db.AddDataSet(set);
    Part* a = scenetest::NewPart(L"a");
    Part* b = scenetest::NewPart(L"b");
    db.MoveItemToDataSet(set, a, false);
    db.MoveItemToDataSet(set, new scenetest::Machine(), false);
    db.MoveItemToDataSet(set, b, false);
    b->SetSelected(true);

    std::vector<Part*> parts;
    EXPECT_EQ(CollectPartsOfDataSet(parts, set), 2);
    EXPECT_EQ(CollectPartsOfDataSet(parts, set), 2); // appended again
    EXPECT_EQ(parts, (std::vector<Part*>{a, b, a, b}));
    parts.clear();
    EXPECT_EQ(CollectSelectedPartsOfDataSet(parts, set), 1);
    EXPECT_EQ(CollectUnselectedPartsOfDataSet(parts, set), 1);
    EXPECT_EQ(parts, (std::vector<Part*>{b, a}));
    parts.clear();
    CollectPartsBySelection(parts, set, false);
    EXPECT_EQ(parts, std::vector<Part*>{a});
    EXPECT_EQ(CollectPartsOfDataSet(parts, nullptr), 0);

    PartsBySelectionRange range = BeginPartsBySelection(set, true);
    EXPECT_EQ(range.index, 2u);
    EXPECT_EQ(NextPartBySelection(range), b);
    ++range.index;
    EXPECT_EQ(NextPartBySelection(range), nullptr);

    UndoScope scope;
    EXPECT_EQ(InsertUndoPersistItems(scope, {a, nullptr, set->GetItem(1)}), 2);
    EXPECT_EQ(InsertUndoPersistItems(scope, {a, b}), 1);
}

TEST(PartCollection, PlanesAndParameterLines)
{
    PlaneRecord plane;
    const double point[3] = {0, 0, 5}, normal[3] = {0, 0, 2};
    MakePlaneFromPointAndNormal(plane, point, normal);
    EXPECT_EQ(plane.v[0], 0);
    EXPECT_EQ(plane.v[2], 1);
    EXPECT_EQ(plane.v[3], -5);
    const int32_t p[3] = {3, 4, 7};
    EXPECT_EQ(DotNormalWithPoint(plane, p), 7);

    PlaneRecord zero;
    zero.v[3] = 4;
    NormalizePlane(zero);
    EXPECT_EQ(zero.v[3], 4);

    std::wstring line;
    EXPECT_EQ(FormatParameterLine(line, L"Angle", L"12.5"), L"[Angle] = 12.5\n");
    EXPECT_EQ(line, L"[Angle] = 12.5\n");
}

// Layouts as strings: 'p' a part, 's' a selected part, 'm' a machine (no part).
TEST(PartCollection, WalksAndCounts)
{
    struct Case {
        const char* layout;
        uint32_t parts, selected, unselected, beginIndex;
    };
    const Case cases[] = {
        {"", 0, 0, 0, 0},   {"mm", 0, 0, 0, 2},      {"pm", 1, 0, 1, 0},
        {"mpsm", 2, 1, 1, 1}, {"sspm", 3, 2, 1, 0}, {"ppp", 3, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        Application app;
        Database& db = *app.GetDatabase();
        auto* set = new DataSet();
        db.AddDataSet(set);
        std::vector<Part*> expected;
        for (const char* k = c.layout; *k; ++k) {
            if (*k == 'm') {
                db.MoveItemToDataSet(set, new scenetest::Machine(), false);
                continue;
            }
            Part* part = scenetest::NewPart(L"p");
            db.MoveItemToDataSet(set, part, false);
            part->SetSelected(*k == 's');
            expected.push_back(part);
        }
        PartPosition begin, end;
        GetPartsBegin(set, begin);
        GetPartsEnd(set, end);
        EXPECT_EQ(begin.index, c.beginIndex);
        EXPECT_EQ(end.index, set->GetItemCount());
        EXPECT_EQ(end.part, nullptr);
        EXPECT_EQ(c.parts == 0, begin == end);

        std::vector<Part*> walked;
        for (PartPosition at = begin; !(at == end); AdvanceToNextPart(at)) {
            walked.push_back(at.part);
            ++at.index;
        }
        EXPECT_EQ(walked, expected);
        EXPECT_EQ(CountPartsInDataSet(set), c.parts);
        EXPECT_EQ(CountSelectedParts(BeginPartsBySelection(set, true), end), c.selected);
        EXPECT_EQ(CountSelectedParts(BeginPartsBySelection(set, false), end), c.unselected);
    }
    EXPECT_EQ(CountPartsInDataSet(nullptr), 0u);
}

TEST(PartCollection, WalkReachesPartsAppendedOnTheWay)
{
    Application app;
    Database& db = *app.GetDatabase();
    auto* set = new DataSet();
    db.AddDataSet(set);
    db.MoveItemToDataSet(set, scenetest::NewPart(L"a"), false);
    db.MoveItemToDataSet(set, new scenetest::Machine(), false);
    int seen = 0;
    PartPosition at, end;
    for (GetPartsBegin(set, at); !(at == GetPartsEnd(set, end)); AdvanceToNextPart(at)) {
        if (++seen == 1)
            db.MoveItemToDataSet(set, scenetest::NewPart(L"b"), false);
        ++at.index;
    }
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(at.index, 3u);
}
