// The height of a label's text: raised text stands as high as the label planning depth,
// engraved text goes as deep, and the preview's text mesh spans what the made mesh spans.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "../../../kernel/modelling/tests/TexturedSquare.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/textures/MStlTextureOperatorCreateLabelStl.h"
#include "kernel/modelling/lettering/TextureLabel.h"
#include "machines/buildprep/labels/LabelPreviewBuilder.h"
#include "model/projectmodel/assembly/Label.h"
#include "model/projectmodel/assembly/ShapePreprocessing.h"

namespace {

// Lengths in this file are whole numbers built from this unit, so kMm / 5 is exactly 2000 and no
// expectation needs rounding.
constexpr int32_t kMm = 10000;

// The lettering itself, as the program runs it, without its start-up.
bool Letter(MStlTextureOperatorCreateLabelStl& op)
{
    // Carries the operator's settings over to a TextureLabel. The operator calls it through
    // SetRunner, so op.mesh has to point at a mesh before Run: the lettering is appended there.
    TextureLabel label;
    label.texture = op.texture;
    label.text = op.text;
    // The two extents may come in either order. Sorting them keeps the extrusion height from going
    // negative: -2000 and 500 give a height of 2500 whichever comes first.
    label.depthLow = std::min(op.extentLow, op.extentHigh);
    label.depthHigh = std::max(op.extentLow, op.extentHigh);
    label.extrusionHeight = label.depthHigh - label.depthLow;
    label.shrinkToFit = true;
    // Segment length and height are fixed here instead of being read from the operator; they match
    // the maxEdge and height that the first test sets, so change them together.
    label.segmentLength = 2000;
    label.height = 8 * kMm;
    // The label only points at this mesh, so it must live until BuildTextureLabel returns; its
    // contents are then appended to the operator's own mesh.
    MStlBase solid;
    label.targetMesh = &solid;
    const bool made = BuildTextureLabel(label);
    op.mesh->AppendMesh(&solid, nullptr);
    return made;
}

struct ZRange {
    // The bounds start inverted so that the first point sets both. A mesh without points keeps
    // them inverted, which is why the tests assert a triangle count before using a range.
    int32_t low = INT32_MAX, high = INT32_MIN;
};

ZRange RangeOf(MStlBase& mesh)
{
    ZRange r;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        r.low = std::min(r.low, p->z);
        r.high = std::max(r.high, p->z);
    }
    return r;
}

// The runner is static and shared by all operators, so it is cleared on the way out, even when an
// ASSERT leaves the test early. It is reset to empty, not to an earlier runner.
struct RunnerScope {
    RunnerScope() { MStlTextureOperatorCreateLabelStl::SetRunner(Letter); }
    ~RunnerScope() { MStlTextureOperatorCreateLabelStl::SetRunner({}); }
};

} // namespace

TEST(LabelTextSpan, RaisedStandsAndEngravedGoesAsFarAsAskedAndThePreviewSpansTheMadeMesh)
{
    struct Case {
        HvnAM::LabelMode3D mode;
        int32_t depth;
    };
    const Case cases[] = {
        {HvnAM::LabelMode3D::Raised, kMm / 5},      {HvnAM::LabelMode3D::Raised, kMm},
        {HvnAM::LabelMode3D::Raised, 3 * kMm},      {HvnAM::LabelMode3D::Engraved, kMm / 5},
        {HvnAM::LabelMode3D::Engraved, kMm},        {HvnAM::LabelMode3D::Engraved, 3 * kMm},
    };
    RunnerScope runner;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.mode)) + " at " + std::to_string(c.depth));
        MStlBase part;
        MStlTexture* texture = modellingtest::AddTexturedSquare(part, 0, 20 * kMm);
        HvnAM::Label label(nullptr, texture);
        HvnAM::LabelParameters& p = label.GetParameters();
        p.templateText = L"H";
        p.height = 8 * kMm;
        p.maxEdge = 2000;
        p.mode3D = c.mode;
        // As the label planning window keeps the depth asked for; Z2 as new labels have it.
        p.z1 = -c.depth;
        const int32_t overlap = p.z2;
        // The checks below compare with -overlap and overlap. At zero they would no longer show
        // that the text crosses the surface.
        ASSERT_GT(overlap, 0);

        MStlBase made;
        MStlTextureOperatorCreateLabelStl build;
        HvnAM::SetUpLabelOperator(build, label, &made);
        // The template goes in as the literal text, since this test resolves no placeholders.
        build.text = p.templateText;
        ASSERT_TRUE(build.Run());
        ASSERT_GT(made.CountTriangles(), 0u);
        const ZRange m = RangeOf(made);
        if (c.mode == HvnAM::LabelMode3D::Raised) {
            // Raised text is turned over: with a depth of 10000, z1 is -10000 and the mesh must
            // reach up to +10000, while z2 ends up below the surface as -overlap.
            EXPECT_EQ(m.high, c.depth) << "raised text stands as high as asked";
            EXPECT_EQ(m.low, -overlap) << "and reaches into the part to join it";
        } else {
            // Engraved text keeps the stored signs: z1 is the bottom and z2 the top.
            EXPECT_EQ(m.low, -c.depth) << "engraved text goes as deep as asked";
            EXPECT_EQ(m.high, overlap) << "and leaves the surface so that the cut opens it";
        }

        MStlBase shown;
        MStlTextureOperatorCreateLabelStl preview = LabelPlanning::MakePreviewSettings(label, p);
        preview.texture = texture;
        preview.mesh = &shown;
        ASSERT_TRUE(preview.Run());
        ASSERT_GT(shown.CountTriangles(), 0u);
        const ZRange s = RangeOf(shown);
        // Compared with the made mesh and not with the depth, so a change to only one of the two
        // set-ups shows up here.
        EXPECT_EQ(s.low, m.low) << "the preview shows the span the part gets";
        EXPECT_EQ(s.high, m.high);
    }
}

TEST(LabelTextSpan, StoredBoundsKeepTheirSpanUnlessRaised)
{
    struct Case {
        HvnAM::LabelMode3D mode;
        int32_t z1, z2, low, high;
    };
    // Bounds given in reverse come back sorted. Raised -7000 to 5000 is negated and swapped into
    // -5000 to 7000, yet raised 400 and -300 is only sorted. Negating INT32_MIN would give
    // 2147483648, one more than an int32_t holds, so INT32_MAX is expected.
    const Case cases[] = {
        {HvnAM::LabelMode3D::Engraved, -7000, 5000, -7000, 5000},
        {HvnAM::LabelMode3D::Engraved, 400, -300, -300, 400},
        {HvnAM::LabelMode3D::Solid, -7000, 5000, -7000, 5000},
        {HvnAM::LabelMode3D::Raised, -7000, 5000, -5000, 7000},
        {HvnAM::LabelMode3D::Raised, 400, -300, -300, 400},
        {HvnAM::LabelMode3D::Raised, 1000, 0, 0, 1000},
        {HvnAM::LabelMode3D::Raised, INT32_MIN, 0, 0, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.mode)) + " " + std::to_string(c.z1) + " " + std::to_string(c.z2));
        HvnAM::LabelParameters p;
        p.mode3D = c.mode;
        p.z1 = c.z1;
        p.z2 = c.z2;
        const HvnAM::LabelTextSpan span = HvnAM::TextSpanOf(p);
        EXPECT_EQ(span.low, c.low);
        EXPECT_EQ(span.high, c.high);
    }
}
