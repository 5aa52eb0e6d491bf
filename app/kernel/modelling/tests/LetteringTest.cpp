// Text outlines, raised text and texture labels: heights, orientation, segment splitting,
// result codes, closed solids, and labels fitted into a region and wrapped onto a cylinder.
#include <gtest/gtest.h>
#include <unistd.h>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "platform/tests/TempFolder.h"
#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/modelling/lettering/TextOutline.h"
#include "kernel/modelling/lettering/TextureLabel.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "ModellingTestSupport.h"
#include "TexturedCylinder.h"
#include "TexturedSquare.h"

namespace {

using modellingtest::BadEdges;
using modellingtest::TexturedCylinder;
using modellingtest::Volume;
// Lengths are integers with 10000 units to the millimetre, so a tolerance of 1 in these tests is a
// tenth of a micrometre.
constexpr int32_t mm = 10000;
constexpr double kPi = 3.14159265358979323846;

// Receives the four results of GetBorderBox, with x at index 0 and y at index 1. Sizes and centres
// are 64 bits wide because the difference of two 32-bit coordinates may not fit in 32 bits.
struct Box {
    int32_t high[2], low[2];
    int64_t size[2], centre[2];
};

Box BoxOf(const MIntBorder& border)
{
    Box b{};
    GetBorderBox(border, b.high, b.low, b.size, b.centre);
    return b;
}

// Contours without points are passed over, so an empty one left in the list does not upset the
// expected counts.
int CountContours(const MIntBorder& border, bool outer)
{
    int n = 0;
    for (const MIntBorderContour* c = border.head; c; c = c->next)
        n += c->pointCount > 0 && bool(c->outer) == outer;
    return n;
}

// Calls CreateTextOutline directly, so the contours keep the directions they were drawn in. A
// height or reference of -1 means none is given; with both at -1 the text comes out 10000 units
// high.
int Outline(const std::wstring& text, MIntBorder& border, int32_t height = -1, int32_t reference = -1,
            int32_t segment = 42)
{
    TextOutlineJob job;
    job.border = &border;
    job.text = text;
    job.height = height;
    job.referenceHeight = reference;
    job.segmentLength = segment;
    return CreateTextOutline(job);
}

TEST(TextOutline, DefaultHeightClosedFiguresAndSplitSegments)
{
    MIntBorder border;
    ASSERT_EQ(Outline(L"Corvan", border, -1, -1, 500), kTextOutlineDone);
    // The loop below would pass without checking anything if the border were empty.
    ASSERT_GT(border.contourCount, 0u);
    const Box b = BoxOf(border);
    // Scaled with truncation towards zero: at most a unit short.
    EXPECT_NEAR(double(b.size[1]), 10000.0, 1.0);
    EXPECT_EQ(b.low[0], 0);
    EXPECT_EQ(b.low[1], 0);
    for (const MIntBorderContour* c = border.head; c; c = c->next) {
        ASSERT_GE(c->pointCount, 3u);
        // The points form a ring, so the one before the head is the last. It repeats the head's
        // position, which makes the closing step in the loop below zero long.
        const MIntBorderPoint* last = MIntBorderContour::Previous(c->head);
        EXPECT_TRUE(last->x == c->head->x && last->y == c->head->y) << "a closed figure repeats its start";
        const MIntBorderPoint* p = c->head;
        // Counts points instead of waiting for a null, since Next leads from the last point back
        // to the head.
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p)) {
            const MIntBorderPoint* q = MIntBorderContour::Next(p);
            ASSERT_LE(std::hypot(double(q->x) - p->x, double(q->y) - p->y), 500.0) << "long segments are split";
        }
    }
}

TEST(TextOutline, CountersRunAgainstTheirOuterContours)
{
    struct Case {
        const wchar_t* text;
        int outers, holes;
    };
    const Case cases[] = {{L"o", 1, 1}, {L"A", 1, 1}, {L"8", 1, 2}, {L"l", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
        // As drawn: the font's directions, y turned upwards once.
        MIntBorder drawn;
        ASSERT_EQ(Outline(c.text, drawn), kTextOutlineDone);
        // Also makes sure that drawn.head exists, because the search for the outer contour reads
        // it at once.
        ASSERT_EQ(int(drawn.contourCount), c.outers + c.holes);
        // The largest absolute area picks out the outer contour, as a counter lies inside it. This
        // needs neither the outer flag nor a known direction.
        const MIntBorderContour* outer = drawn.head;
        for (const MIntBorderContour* k = drawn.head; k; k = k->next)
            if (std::fabs(k->GetArea()) > std::fabs(outer->GetArea()))
                outer = k;
        for (const MIntBorderContour* k = drawn.head; k; k = k->next)
            if (k != outer)
                EXPECT_LT(k->GetArea() * outer->GetArea(), 0) << "a counter runs the other way";
        // Normalised for the solid: outer contours clockwise, holes the other way.
        MIntBorder normal;
        // The border is the only output asked for here, so this path gives the normalised contours
        // without building a solid.
        TextOutlineParameters p;
        p.text = c.text;
        p.outputBorder = &normal;
        ASSERT_EQ(CreateRaisedText(p), kTextOutlineDone);
        EXPECT_EQ(CountContours(normal, true), c.outers);
        EXPECT_EQ(CountContours(normal, false), c.holes);
        // The sign of the area and the flag must agree: positive for an outer contour, negative
        // for a hole.
        for (const MIntBorderContour* k = normal.head; k; k = k->next)
            EXPECT_EQ(k->GetArea() > 0, bool(k->outer));
    }
}

TEST(TextOutline, HeightsFromTheHeightOrTheReferenceLetter)
{
    struct Case {
        const char* name;
        const wchar_t* text;
        int32_t height, reference;
        double low, high; // the box height expected
    };
    // Rounding down may cost one unit, so 8000 is accepted from 7999. A reference of 5000 sizes
    // the letter o, and the capital and ascender of the third text then reach 1.2 to 1.8 times
    // that.
    const Case cases[] = {
        {"a given height wins", L"Corvan", 8000, 3000, 7999, 8000},
        {"the reference is the height of an o", L"oo", -1, 5000, 4999, 5000},
        {"taller letters stand above the o", L"Corvan", -1, 5000, 5000 * 1.2, 5000 * 1.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MIntBorder border;
        ASSERT_EQ(Outline(c.text, border, c.height, c.reference), kTextOutlineDone);
        const Box b = BoxOf(border);
        EXPECT_GE(double(b.size[1]), c.low);
        EXPECT_LE(double(b.size[1]), c.high);
    }
}

TEST(TextOutline, ResultCodes)
{
    // The cases share this border and mesh, so anything a failed run leaves behind shows up in the
    // checks after it.
    MIntBorder border;
    MStlBase mesh;
    struct Case {
        const char* name;
        MIntBorder* border;
        MStlBase* mesh;
        const wchar_t* text;
        int32_t segment, height, extrusion;
        int expected;
    };
    // In the 32-bit case the height, about 1.07e9, still fits. Six wide letters side by side do
    // not, as they pass the limit of about 2.15e9. An extrusion of zero and a negative one fail
    // with the same code.
    const Case cases[] = {
        {"no border", nullptr, nullptr, L"A", 42, -1, 10000, kTextOutlineNoBorder},
        {"segment length 0", &border, nullptr, L"A", 0, -1, 10000, kTextOutlineBadSegmentLength},
        {"negative segment length", &border, nullptr, L"A", -3, -1, 10000, kTextOutlineBadSegmentLength},
        {"empty text draws nothing", &border, nullptr, L"", 42, -1, 10000, kTextOutlineDrawingFailed},
        {"blanks draw nothing", nullptr, &mesh, L"   ", 42, -1, 10000, kTextOutlineDrawingFailed},
        {"points beyond 32 bits", &border, nullptr, L"WWWWWW", 42, INT32_MAX / 2, 10000, kTextOutlineDrawingFailed},
        {"nothing to raise", nullptr, &mesh, L"A", 42, -1, 0, kTextOutlineExtrusionFailed},
        {"raised downwards", nullptr, &mesh, L"A", 42, -1, -10000, kTextOutlineExtrusionFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextOutlineParameters p;
        p.outputBorder = c.border;
        p.mesh = c.mesh;
        p.text = c.text;
        p.segmentLength = c.segment;
        p.height = c.height;
        p.extrusionHeight = c.extrusion;
        EXPECT_EQ(CreateRaisedText(p), c.expected);
        if (c.expected == kTextOutlineNoBorder)
            continue;
        if (c.expected == kTextOutlineDrawingFailed && c.border)
            EXPECT_EQ(border.contourCount, 0u) << "no wrapped or half-drawn points are left";
        EXPECT_EQ(mesh.CountTriangles(), 0u);
    }
}

// Collects what the command prints until the pipe ends. A pipe that can't be opened gives an empty
// string and the exit status is dropped, so callers must judge by the text. Standard error is
// included only if the command redirects it.
std::string CommandOutput(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char b[4096];
        for (size_t n; (n = std::fread(b, 1, sizeof b, p)) > 0;)
            out.append(b, n);
        pclose(p);
    }
    return out;
}

TEST(RaisedText, ClosedOrientedSolidOfTheLetters)
{
    MStlBase mesh;
    MIntBorder border;
    TextOutlineParameters p;
    p.text = L"Corvan 8";
    p.height = 10 * mm;
    p.segmentLength = 2000;
    p.extrusionHeight = 2 * mm;
    // Border and mesh come from one run, so the outline's area can serve as the measure for the
    // solid's volume.
    p.outputBorder = &border;
    p.mesh = &mesh;
    ASSERT_EQ(CreateRaisedText(p), kTextOutlineDone);
    ASSERT_GT(mesh.CountTriangles(), 0u);
    EXPECT_EQ(BadEdges(mesh), 0) << "every edge used twice, in opposite directions";
    // The area of the outline times the height, exactly: the walls stand upright.
    EXPECT_NEAR(Volume(mesh), border.GetArea() * 2 * mm, 1e-6 * border.GetArea() * 2 * mm);
    // The solid stands on z = 0 and rises by the extrusion height.
    EXPECT_EQ(mesh.GetBoundingBoxMinZ(), 0);
    EXPECT_EQ(mesh.GetBoundingBoxMaxZ(), 2 * mm);
    // One shell per letter piece, one handle per counter: V - E + F = 2 (shells - handles).
    const int64_t faces = mesh.CountTriangles(), edges = faces * 3 / 2;
    // For the figure 8, one outer contour and two holes give 2 * (1 - 2) = -2, a solid with two
    // handles. Taking edges as 3/2 of the faces holds because each edge was found to be used
    // twice.
    EXPECT_EQ(mesh.CountPoints() - edges + faces,
              2 * (CountContours(border, true) - CountContours(border, false)));
    MStlAnalyser& analyser = GetMeshAnalyser(&mesh);
    // The counts are refreshed before badEdges and badContours are read. The intersection test
    // adds something new, as a closed mesh may still cut through itself.
    analyser.UpdateBadEdgeCounts();
    EXPECT_EQ(analyser.badEdges, 0);
    EXPECT_EQ(analyser.badContours, 0);
    EXPECT_EQ(analyser.GetIntersectingTrianglesCount(), 0);

    // GTEST_SKIP leaves the test at this point, so the checks on the mesh above have run whether
    // or not the tool is there.
    if (std::system("command -v assimp >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "assimp is not installed";
    const testsupport::TempFolder folder("corvan-lettering-");
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.File("lettering.stl");
    ASSERT_TRUE(mesh.WriteStlFile(1.0, std::wstring(path.begin(), path.end()).c_str()));
    // The quotes keep the path one shell word, and error output is joined in so that a failure
    // message shows the tool's own complaint.
    const std::string out = CommandOutput("assimp info '" + path + "' 2>&1");
    const size_t at = out.find("Faces:");
    ASSERT_NE(at, std::string::npos) << out;
    // Skips the six characters of "Faces:"; strtol then passes over the blanks before the number.
    // A separate reader must find as many triangles in the file as the mesh holds.
    EXPECT_EQ(std::strtol(out.c_str() + at + 6, nullptr, 10), long(mesh.CountTriangles())) << out;
}

TEST(TextureLabel, BorderBoxOfNothingIsTheSentinel)
{
    MIntBorder empty;
    // With no points the box keeps low above high, which no real box can have. Code that uses a
    // box must test for this before working out a size or centre.
    const Box b = BoxOf(empty);
    EXPECT_EQ(b.low[0], INT_MAX);
    EXPECT_EQ(b.low[1], INT_MAX);
    EXPECT_EQ(b.high[0], INT_MIN);
    EXPECT_EQ(b.high[1], INT_MIN);
    TextureLabel fresh;
    EXPECT_FALSE(fresh.scaleSegmentLength);
    EXPECT_TRUE(fresh.expandToFit);
    EXPECT_FALSE(fresh.shrinkToFit);
}

// With x0 < x1 and y0 < y1 the corners run clockwise, the direction of an outer contour. The start
// is not repeated at the end.
void Rectangle(MIntBorder& border, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    MIntBorderContour* c = border.AddContour();
    c->AddPoint(nullptr, x0, y0);
    c->AddPoint(nullptr, x0, y1);
    c->AddPoint(nullptr, x1, y1);
    c->AddPoint(nullptr, x1, y0);
}

TEST(TextureLabel, TextFittedIntoTheRegion)
{
    struct Case {
        const char* name;
        int32_t height;
        bool expand, shrink, clipped;
    };
    // The region is 100 mm by 20 mm; "LABEL" at 4 mm fits with room to spare, at 40 mm not.
    const Case cases[] = {
        {"grown until it nearly touches", 4 * mm, true, false, false},
        {"left as it is", 4 * mm, false, false, false},
        {"shrunk until it fits", 40 * mm, false, true, false},
        {"too long: clipped", 40 * mm, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh label, because fitting writes back into it: the outline, and
        // where the text is scaled also the height and segment length.
        TextureLabel label;
        Rectangle(label.region, 0, 0, 100 * mm, 20 * mm);
        label.text = L"LABEL";
        label.height = c.height;
        label.segmentLength = 1000;
        label.scaleSegmentLength = true;
        label.expandToFit = c.expand;
        label.shrinkToFit = c.shrink;
        FitLabelText(label);
        ASSERT_GT(label.textOutline.contourCount, 0u);
        const Box b = BoxOf(label.textOutline);
        EXPECT_GE(b.low[0], 0);
        EXPECT_GE(b.low[1], 0);
        EXPECT_LE(b.high[0], 100 * mm);
        EXPECT_LE(b.high[1], 20 * mm);
        // Centred on the region.
        EXPECT_NEAR(double(b.centre[1]), 10.0 * mm, c.clipped ? 10.0 * mm : 2.0);
        // Clipping cuts the outline but leaves the height setting alone. Text 40 mm high in a
        // region of 20 mm therefore ends up exactly 20 mm high.
        if (c.clipped) {
            EXPECT_EQ(b.low[0], 0) << "cut at the region's left end";
            EXPECT_EQ(b.size[1], 20 * mm) << "cut above and below";
            EXPECT_EQ(label.height, 40 * mm);
        } else if (c.expand) {
            // Within a tenth of the region's ratio, which no text size can pass.
            EXPECT_GE(std::max(double(b.size[0]) / (100 * mm), double(b.size[1]) / (20 * mm)), 0.9);
            EXPECT_GT(label.segmentLength, 1000) << "scaled with the text";
        } else if (c.shrink) {
            // The fill is the larger of the two ratios. An outline of 80 by 10 mm would give
            // max(0.8, 0.5) = 0.8 and fail, so shrinking must stop soon after the text fits.
            EXPECT_LT(label.height, 40 * mm);
            EXPECT_GE(std::max(double(b.size[0]) / (100 * mm), double(b.size[1]) / (20 * mm)), 0.85);
        } else {
            EXPECT_EQ(label.height, 4 * mm);
        }
    }
    TextureLabel nowhere;
    nowhere.text = L"LABEL";
    FitLabelText(nowhere);
    EXPECT_EQ(nowhere.textOutline.contourCount, 0u) << "an empty region holds no text";
}

TEST(TextureLabel, RegionFromTheTexturedTriangles)
{
    // One low and one high value serve both axes, since the textured region is square.
    struct Case {
        const char* name;
        int type;
        int32_t low, high;
    };
    const Case cases[] = {
        {"kept on the image", 0, 0, 10 * mm},
        {"wrapping: beyond the image, with the margin", 1, -1000, 20 * mm + 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase part, solid;
        TextureLabel label;
        label.texture = modellingtest::AddTexturedSquare(part, c.type, 10 * mm);
        label.targetMesh = &solid;
        // Must come before BuildLabelRegion: it makes the region mesh, the uv mesh and the
        // region's texture. The square's two triangles should appear once in each.
        ASSERT_TRUE(PrepareLabelMeshes(label));
        EXPECT_EQ(label.regionMesh->CountTriangles(), 2u);
        EXPECT_EQ(label.uvMesh->CountTriangles(), 2u);
        ASSERT_NE(label.regionTexture, nullptr);
        EXPECT_EQ(label.regionTexture->GetTriangleCount(), 2u);
        BuildLabelRegion(label);
        const Box b = BoxOf(label.region);
        EXPECT_EQ(b.low[0], c.low);
        EXPECT_EQ(b.low[1], c.low);
        EXPECT_EQ(b.high[0], c.high);
        EXPECT_EQ(b.high[1], c.high);
    }
    // Without a texture nothing is there to hold a label.
    MStlBase solid;
    TextureLabel bare;
    bare.text = L"A";
    bare.depthHigh = mm;
    bare.targetMesh = &solid;
    // A missing texture counts as success with nothing built, so a true result alone does not mean
    // that there is a label.
    EXPECT_TRUE(BuildTextureLabel(bare));
    EXPECT_EQ(bare.region.contourCount, 0u);
    EXPECT_EQ(bare.textOutline.contourCount, 0u);
    EXPECT_EQ(solid.CountTriangles(), 0u);
}

constexpr int kCylinderSides = 128;
constexpr double kCylinderRadius = 20 * mm;

TEST(TextureLabel, WrappedOntoACylinderAtTheDepths)
{
    // Textured between 10 and 30 mm.
    TexturedCylinder cylinder(kCylinderSides, kCylinderRadius, {0, 10 * mm, 30 * mm, 40 * mm}, 1, 2);
    // The part must be closed beforehand, or the check after the merge could not tell whether the
    // label opened it.
    ASSERT_EQ(BadEdges(cylinder.mesh), 0);
    MStlBase solid;
    TextureLabel label;
    label.texture = cylinder.texture;
    label.targetMesh = &solid;
    label.text = L"AB";
    label.height = 8 * mm;
    label.segmentLength = 3000;
    // Growing is on by default and would replace the 8 mm asked for.
    label.expandToFit = false;
    // Half a millimetre below the surface to one above it, so the solid is 10000 + 5000 = 15000
    // units thick. The sunken part makes it overlap the cylinder, which gives the merge a common
    // volume.
    label.depthLow = -5000;
    label.depthHigh = 10000;
    ASSERT_TRUE(BuildTextureLabel(label));
    EXPECT_EQ(label.extrusionHeight, 15000);
    ASSERT_GT(solid.CountTriangles(), 0u);
    EXPECT_EQ(BadEdges(solid), 0) << "the wrap keeps the solid closed";
    EXPECT_GT(Volume(solid), 0);
    // Each point stands at one of the depths off the facet below it, along its normal.
    const double step = 2 * kPi / kCylinderSides;
    int atLow = 0, atHigh = 0;
    for (MStlPoint* p = solid.GetPointContainer().GetHead(); p; p = p->Next()) {
        // atan2 returns negative angles below the x axis; a full turn is added so that the facets
        // count up from zero.
        const double angle = std::atan2(double(p->y), double(p->x)) + (p->y < 0 ? 2 * kPi : 0);
        // The middle of the facet under the point. At 2.8125 degrees a facet, an angle of 10
        // degrees falls in facet 3, whose middle is at 9.84 degrees.
        const double middle = (std::floor(angle / step) + 0.5) * step;
        // Distance from the axis to the flat facet along the point's ray. In a facet's middle it
        // is about 60 units less than the radius, too much for the tolerance of 10, so the plain
        // radius would not do.
        const double facet = kCylinderRadius * std::cos(step / 2) / std::cos(angle - middle);
        const double depth = std::hypot(double(p->x), double(p->y)) - facet;
        // The depth is taken along the ray, not the facet's normal. Half a facet from the middle
        // this adds about 3 units to a depth of 10000, which the tolerance covers.
        const bool low = std::fabs(depth - label.depthLow) < 10, high = std::fabs(depth - label.depthHigh) < 10;
        EXPECT_TRUE(low || high) << "depth " << depth;
        atLow += low, atHigh += high;
        EXPECT_GT(p->z, 10 * mm);
        EXPECT_LT(p->z, 30 * mm);
    }
    // The loop would also accept points that all lie at one depth, so both surfaces must have been
    // met.
    EXPECT_GT(atLow, 0);
    EXPECT_GT(atHigh, 0);

    // The merged result is read from the cylinder's own mesh, so the measurements on the separate
    // label have to come first.
    ASSERT_EQ(MergeMeshes(&cylinder.mesh, &cylinder.mesh, &solid, nullptr), MrtOperatorBoolean::kDone);
    EXPECT_EQ(BadEdges(cylinder.mesh), 0) << "the part stays closed with its label";
}

} // namespace
