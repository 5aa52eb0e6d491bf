// The project model bridge with the slice viewer's imported slice sets: the functions the
// viewer installs carry a project's slice stacks into data sets.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/operations/commands/ProjectModelBridge.h"
#include "model/projectmodel/database/AMDatabase.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "ui/sliceviewer/ImportedSlices.h"

namespace {

// Imports a project with two slice stacks through the bridge, first with the slices flag off and
// then on, and compares what reaches the scene. StackAt builds the input: one closed triangle per
// height, in a stack whose ownership passes to the project. The viewer's functions are installed
// once, before the first import.
std::unique_ptr<M2DSliceStack> StackAt(std::initializer_list<int32_t> heights)
{
    auto stack = std::make_unique<M2DSliceStack>();
    for (int32_t h : heights) {
        M2DSliceContoursAccess contours = stack->GetOrCreateSlice(h)->EditContours();
        M2DSliceContour* c = contours->AddContour();
        c->AddPoint(0, 0);
        c->AddPoint(100, 0);
        c->AddPoint(0, 100);
        c->closed = true;
        // The height is also stored as vector type index 2, so GetAttributeValues(2) can later
        // show which layers arrived: heights 100 and 200 come back as {100, 200}.
        c->GetVectorType().indices[2] = int16_t(h);
    }
    return stack;
}

} // namespace

TEST(ProjectModelBridgeSlices, SliceStacksBecomeImportedSetsNamedAfterTheFileOnlyWhenAsked)
{
    SliceViewer::InstallImportedSlices();
    for (bool slices : {false, true}) {
        // Both databases are new in each pass, because an import with slices on empties the
        // project's stacks.
        HvnAM::Database project;
        project.AddSliceSet(StackAt({100, 200}));
        project.AddSliceSet(StackAt({300}));
        CorvanCore::Database scene;
        ProjectModelBridge(project, scene).Import(L"/projects/Build plate.HvnAMX", false, slices, false);
        std::vector<SliceViewer::ImportedSlices*> sets;
        for (auto* set : CorvanCore::DataSetQuery<SliceViewer::ImportedSlices>(scene.GetMainDataSet()))
            sets.push_back(set);
        if (!slices) {
            EXPECT_TRUE(sets.empty());
            EXPECT_EQ(project.GetSliceSets()[0].Stack->GetSliceCount(), 2u);
            continue;
        }
        // Stops the test here on a wrong count, since sets[0] and sets[1] are indexed below.
        ASSERT_EQ(sets.size(), 2u);
        for (SliceViewer::ImportedSlices* set : sets) {
            EXPECT_EQ(set->GetName(), L"Build plate");
            EXPECT_EQ(set->GetPath(), L"/projects/Build plate.HvnAMX");
            EXPECT_FALSE(set->IsModified());
        }
        EXPECT_EQ(sets[0]->GetStack().GetSliceCount(), 2u);
        EXPECT_EQ(sets[0]->GetAttributeValues(2), (std::set<uint16_t>{100, 200}));
        EXPECT_EQ(sets[1]->GetStack().GetSliceCount(), 1u);
        // The project keeps its entry and its stack object, but the stack drops from 2 layers to
        // 0.
        EXPECT_EQ(project.GetSliceSets()[0].Stack->GetSliceCount(), 0u) << "the sets take the layers over";
    }
}
