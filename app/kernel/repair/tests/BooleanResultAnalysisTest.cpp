// The analyser finds nothing wrong with what the exact boolean writes: no bad edges, no
// triangles to turn, no crossing triangles, and the result can take part in a boolean again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"

namespace {

struct Case {
    std::string name;
    std::function<void(MStlBase&, MStlBase&)> make;
    // When set, the second mesh is turned inside out before the boolean. Otherwise the operator
    // runs exactly as it does for the other cases.
    bool subtract;
    int keepLabel;
};

TEST(BooleanResultAnalysis, ResultsPassTheAnalyser)
{
    const Case cases[] = {
        {"sphere minus sphere",
         [](MStlBase& a, MStlBase& b) {
             solid_test::AddSphere(a, 0, 0, 0, 100000, 60, 30);
             solid_test::AddSphere(b, 37000, 3000, 1700, 97000, 61, 31);
         },
         true, 0},
        {"torus and box",
         [](MStlBase& a, MStlBase& b) {
             solid_test::AddTorus(a, 0, 0, 0, 60000, 20000, 90, 30);
             solid_test::AddBox(b, 10000, -90000, -30000, 50000, 0, -5000);
         },
         false, 0},
        {"sphere within a box's corner",
         [](MStlBase& a, MStlBase& b) {
             solid_test::AddBox(a, 0, 0, 0, 100000, 100000, 100000);
             solid_test::AddSphere(b, 100000, 100000, 100000, 60000, 48, 24);
         },
         false, 1},
        {"box minus a box sharing four faces",
         [](MStlBase& a, MStlBase& b) {
             // The boxes overlap for x from 50000 to 100000 and have the planes y = 0, y = 100000,
             // z = 0 and z = 100000 in common, so the operator has to resolve coincident faces as
             // well as crossing ones.
             solid_test::AddBox(a, 0, 0, 0, 100000, 100000, 100000);
             solid_test::AddBox(b, 50000, 0, 0, 150000, 100000, 100000);
         },
         true, 0},
    };
    MStlBaseOperatorFixerProfile profile;
    ResetToApplicationDefaults(profile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase a, b;
        c.make(a, b);
        if (c.subtract)
            b.InvertNormals();
        MrtOperandSet set;
        set.AddMesh(&a, true, false);
        set.AddMesh(&b, true, false);
        {
            MrtOperatorBoolean op;
            op.SetOperandSet(&set);
            op.SetKeepMode(0);
            op.SetKeepLabel(c.keepLabel);
            // The result replaces the first operand, so every check below reads a. The operator
            // goes out of scope before a is measured.
            op.AddTarget(&a);
            ASSERT_EQ(op.Execute(), 0);
        }
        a.Update(0xffff);
        const solid_test::Shape s = solid_test::Measure(a);
        // An empty result would have no bad edges or crossings either, so the zero counts below
        // mean something only once there are triangles.
        ASSERT_GT(s.triangles, 0u);
        EXPECT_GT(s.sixVolume, 0) << "outward";
        EXPECT_EQ(s.duplicates, 0u);
        MStlAnalyser& analyser = GetMeshAnalyser(&a);
        // The analyser keeps a bare pointer to the profile shared by all cases. It is set before
        // the counts are asked for and taken back before a is destroyed.
        analyser.profile = &profile;
        // badEdges is a stored count, so it has to be refreshed before it is read.
        analyser.UpdateBadEdgeCounts();
        EXPECT_EQ(analyser.badEdges, 0);
        EXPECT_EQ(analyser.GetInvertedNormalsCount(), 0);
        EXPECT_EQ(analyser.GetIntersectingTrianglesCount(), 0);
        EXPECT_TRUE(analyser.CanBeBooleaned());
        analyser.profile = nullptr;
    }
}

} // namespace
