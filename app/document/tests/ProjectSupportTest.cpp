/*
 * Saves a project holding two cubes, one of them with a support, and reads it back into a second
 * database to check that the support returns with its own mesh and no other. The helper builds the
 * support directly on the mesh, so the expected type, height, triangles and plane are known
 * without running a support generator. The live project stays open while the copy is examined,
 * which lets the loaded surface be compared with the one it was saved from.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ProjectTestSupport.h"
#include "document/commands/PlatformCommands.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportContext.h"

using namespace CorvanCore;
using projecttest::CubePart;

namespace {

// A support of one surface under the cube's down-facing triangles, with one plane.
MSupport* SupportUnder(Part* part)
{
    MStlBase* mesh = part->GetStl();
    MSupport* support = CreateSupportOfType(mesh, 2);
    MSupportSurface* s = support->NewSurface(1);
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        if (t->normal[2] < 0)
            s->triangles.push_back(t);
    });
    // The box is computed after the loop, once the surface holds its triangles.
    s->ComputeBox();
    auto plane = std::make_unique<SupportPlane>();
    MakePlaneLine(*plane, 20000, 20000, 40000, 0);
    plane->type = 3;
    s->planes.Append(std::move(plane));
    support->platformHeight = 4321;
    return support;
}

} // namespace

TEST(ProjectSupports, APartsSupportIsSavedAndLoadedWithIt)
{
    // Declared outside the block, so the folder and registry outlive the application and both
    // databases.
    projecttest::Sandbox sandbox;
    {
        Application app;
        Database* db = app.GetDatabase();
        Part* plain = CubePart(L"plain", 10);
        Part* supported = CubePart(L"supported", 10, 40);
        db->MoveItemToDataSet(db->GetMainDataSet(), plain, false);
        db->MoveItemToDataSet(db->GetMainDataSet(), supported, false);
        MSupport* support = SupportUnder(supported);
        // The surface's triangles were already picked by normal; the loaded ones are tested by the
        // sign of their normals below.
        supported->GetStl()->RecalculateNormals(true);
        const std::wstring path = sandbox.WFile("supports.corvan");
        CorvanSAXProjectFile root;
        ProjectFileWriteContext context(db);
        ASSERT_TRUE(Save(context, root, path));
        // SupportUnder does not set this flag, so saving must mark the live support too.
        EXPECT_TRUE(support->fromFile);

        // Only the mesh that has one gets a support back, attached, rebuilt and from the file.
        Database target;
        CorvanReadContext read(&target);
        CorvanSAXProjectFile loader;
        ASSERT_TRUE(Load(read, loader, path));
        const std::vector<Part*> parts = projecttest::PartsOf(target.GetMainDataSet());
        ASSERT_EQ(parts.size(), 2u);
        size_t withSupport = 0;
        for (Part* part : parts) {
            const std::vector<MSupport*> supports = SupportsOf(part->GetStl());
            // The plain cube ends here; the count after the loop proves that exactly one part went
            // further.
            if (supports.empty())
                continue;
            ++withSupport;
            ASSERT_EQ(supports.size(), 1u);
            const MSupport& back = *supports[0];
            EXPECT_EQ(back.supportType, 2);
            EXPECT_EQ(back.platformHeight, 4321);
            EXPECT_TRUE(back.fromFile);
            // The surface must hold real triangle pointers by now, since the loop below reads
            // normals through them.
            EXPECT_EQ(back.trianglesAsIndices, 0);
            ASSERT_EQ(back.SurfaceCount(), 1u);
            EXPECT_EQ(back.Surface(0)->triangles.size(), support->Surface(0)->triangles.size());
            for (const MStlTriangle* t : back.Surface(0)->triangles)
                EXPECT_LT(t->normal[2], 0);
            EXPECT_EQ(back.Surface(0)->planes.Count(), 1u);
            // The defaults of the platform questions answer from the attachments.
            struct Dialogs : IPlatformDialogs {
                bool SelectMachine(DataSet*, std::unique_ptr<MSAXMachine>&) override { return false; }
                bool ChoosePartsToAdd(std::vector<Part*>&) override { return false; }
            } dialogs;
            EXPECT_TRUE(dialogs.PartHasSupport(part));
            // False while a part in the set has a support, true for a set with no parts.
            EXPECT_FALSE(dialogs.ConfirmDeleteSupports(target.GetMainDataSet()));
            DataSet empty;
            EXPECT_TRUE(dialogs.ConfirmDeleteSupports(&empty));
        }
        EXPECT_EQ(withSupport, 1u);
    }
    // Runs after the block, when the application and the loaded database are gone.
    ShutdownSupports();
}
