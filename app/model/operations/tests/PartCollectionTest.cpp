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
