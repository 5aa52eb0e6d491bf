// The fix summary of generated parts with known defects, and the scene helpers over data
// sets.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "ui/toolpages/partinfo/PartFixSummary.h"

namespace {

// Each test gets its own application and so its own database, which keeps data sets made by one
// test out of the next.
class FixSummary : public ::testing::Test {
protected:
    CorvanCore::Database& Db() { return *application.GetDatabase(); }
    // Puts the part in the main data set whichever one is active, since the platform helpers take
    // their parts from there.
    CorvanCore::Part* AddPart(const std::function<void(MStlBase&)>& build, bool selected = false)
    {
        auto* mesh = new MStlBase();
        build(*mesh);
        auto* part = new CorvanCore::Part(mesh);
        Db().MoveItemToDataSet(Db().GetMainDataSet(), part, false);
        part->SetSelected(selected);
        return part;
    }
    CorvanCore::Application application;
};

TEST_F(FixSummary, DefectsOfGeneratedPartsDecideWhetherTheyNeedFixing)
{
    // Inverted triangles and bad edges are compared only as none or some, while the shell count
    // must match exactly.
    struct Case {
        const char* name;
        std::function<void(MStlBase&)> build;
        bool inverted;
        bool badEdges;
        uint32_t shells;
        bool needsFixing;
    } cases[] = {
        {"one clean cube", [](MStlBase& m) { fixtures::AddCube(m, 100000); }, false, false, 1, false},
        {"two clean cubes", [](MStlBase& m) {
             // No triangle is inverted and no edge is bad, yet the part needs fixing: a second
             // shell is enough.
             fixtures::AddCube(m, 100000);
             fixtures::AddCube(m, 100000, 300000);
         }, false, false, 2, true},
        {"an open tetrahedron", [](MStlBase& m) {
             // The face between o, y and top is left out. Edges o-y, y-top and top-o then belong
             // to one triangle each and count as bad, while the other three edges still join the
             // faces into one shell.
             const int32_t o[3] = {0, 0, 0}, x[3] = {100000, 0, 0}, y[3] = {0, 100000, 0}, top[3] = {0, 0, 100000};
             m.AddTriangle(o, y, x);
             m.AddTriangle(o, x, top);
             m.AddTriangle(x, y, top);
         }, false, true, 1, true},
        {"a tetrahedron with one face turned", [](MStlBase& m) {
             // The base runs o, x, y instead of o, y, x. Neighbouring faces should pass a shared
             // edge in opposite directions, but here o to x, x to y and y to o run the same way in
             // both. All three edges are bad, and the base counts as a shell beside the other
             // three faces: two in all.
             const int32_t o[3] = {0, 0, 0}, x[3] = {100000, 0, 0}, y[3] = {0, 100000, 0}, top[3] = {0, 0, 100000};
             m.AddTriangle(o, x, y);
             m.AddTriangle(o, x, top);
             m.AddTriangle(x, y, top);
             m.AddTriangle(y, o, top);
         }, true, true, 2, true}, // the turned face meets its neighbours badly and stands apart
    };
    std::vector<CorvanCore::Part*> parts;
    for (const Case& c : cases)
        parts.push_back(AddPart(c.build));
    // A null part still gets a summary, all zero and not in need of fixing, so results line up
    // with the input by index: four cases and the null give five summaries. The loop below covers
    // the four cases; the null is checked after it.
    parts.push_back(nullptr);
    const std::vector<PartFixSummary> summaries = GetPartFixSummaries(parts);
    ASSERT_EQ(summaries.size(), parts.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(summaries[i].invertedTriangles > 0, c.inverted) << c.name;
        EXPECT_EQ(summaries[i].badEdges > 0, c.badEdges) << c.name;
        EXPECT_EQ(summaries[i].shells, c.shells) << c.name;
        EXPECT_EQ(summaries[i].needsFixing, c.needsFixing) << c.name;
        EXPECT_EQ(PartNeedsFixing(parts[i]), c.needsFixing) << c.name << ": the one-part form agrees";
        EXPECT_EQ(GetMeshAnalyser(parts[i]->GetStl()).profile, nullptr) << c.name << ": no profile left behind";
    }
    const PartFixSummary& none = summaries.back();
    EXPECT_EQ(none.invertedTriangles, 0);
    EXPECT_EQ(none.badEdges, 0);
    EXPECT_EQ(none.shells, 0u);
    EXPECT_FALSE(none.needsFixing);
    EXPECT_TRUE(GetPartFixSummaries({}).empty());
}

TEST_F(FixSummary, PlatformsFromTheMainSceneAndSelectionCounts)
{
    const auto cube = [](MStlBase& m) { fixtures::AddCube(m, 1000); };
    CorvanCore::Part* a = AddPart(cube, true);
    CorvanCore::Part* b = AddPart(cube, false);
    CorvanCore::Part* c = AddPart(cube, true);
    CorvanCore::DataSet* main = Db().GetMainDataSet();
    EXPECT_EQ(CountPartsBySelection(main, true), 2u);
    EXPECT_EQ(CountPartsBySelection(main, false), 1u);
    // Starts with b already in the list to show that the call adds to it and keeps what was there.
    // The result is the number added, 2, not the new length of 3.
    std::vector<CorvanCore::Part*> selected{b};
    EXPECT_EQ(AppendSelectedParts(main, selected), 2u);
    EXPECT_EQ(selected, (std::vector<CorvanCore::Part*>{b, a, c})) << "appended in item order";

    // The list names the parts to leave out, so naming all three gives a platform with nothing on
    // it.
    CorvanCore::DataSet* empty = CreatePlatformFromMainScene({a, b, c});
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(Db().GetActiveDataSet(), empty) << "made and active, though every part is excluded";
    EXPECT_EQ(CountPartsBySelection(empty, true) + CountPartsBySelection(empty, false), 0u);

    // Leaving out only b copies a and c. The main scene keeps its own three parts, so this is a
    // copy and not a move.
    CorvanCore::DataSet* platform = CreatePlatformFromMainScene({b});
    EXPECT_EQ(Db().GetActiveDataSet(), platform);
    EXPECT_EQ(CountPartsBySelection(platform, true), 2u) << "copies of a and c, selected";
    EXPECT_EQ(CountPartsBySelection(main, true) + CountPartsBySelection(main, false), 3u) << "the originals stay";
    // The two platforms alone make up this count; the main scene is not among them.
    ASSERT_EQ(Db().GetDataSets().size(), 2u);

    ActivateFirstPlatform();
    EXPECT_EQ(Db().GetActiveDataSet(), platform) << "only from the parts scene";
    // With a platform active the call above changed nothing. From the main scene it picks the
    // platform made first, which is the empty one.
    Db().ActivateDataSet(main);
    ActivateFirstPlatform();
    EXPECT_EQ(Db().GetActiveDataSet(), empty);
    DeselectPlatformMachines();
}

} // namespace
