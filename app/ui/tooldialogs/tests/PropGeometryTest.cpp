// The prop's shape: end sections and caps where they fit, a thin strut where they do not, a
// plain strut for equal thicknesses, and the rings and triangles of round and square props.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "ui/tooldialogs/supports/PropGeometry.h"

namespace {

using PropGeneration::PropParameters;
using PropGeneration::PropProfile;

constexpr double kMm = 10000.0;

PropParameters Sizes(double strong, double thickness, double length, bool round = true)
{
    PropParameters p;
    p.strongThickness = int32_t(strong * kMm);
    p.endThickness = int32_t(thickness * kMm);
    p.endLength = int32_t(length * kMm);
    p.round = round;
    return p;
}

// The nodes without the three of each cap, whose widths are below their section's.
std::vector<PropProfile::Node> Sections(const PropProfile& profile, bool startCap, bool endCap)
{
    return {profile.nodes.begin() + (startCap ? 3 : 0), profile.nodes.end() - (endCap ? 3 : 0)};
}

TEST(PropGeometry, TheProfileFollowsWhatFitsBetweenTheEnds)
{
    struct Case {
        const char* name;
        double length, strong, thickness;
        bool startSection, endSection;
        double startTip, endTip; // mm
        bool startCap, endCap;
        std::vector<PropProfile::Node> sections; // mm
    } cases[] = {
        {"20 mm: thin ends, strong middle", 20, 5, 2, true, true, -1, 21, true, true,
         {{0, 2}, {5, 2}, {5, 5}, {15, 5}, {15, 2}, {20, 2}}},
        {"8 mm: no room, one thin strut", 8, 5, 2, true, true, -1, 9, true, true, {{0, 2}, {8, 2}}},
        {"equal thicknesses: plain strut", 20, 5, 5, true, true, 0, 20, false, false, {{0, 5}, {20, 5}}},
        {"start on a prop: no start section", 20, 5, 2, false, true, 0, 21, false, true,
         {{0, 5}, {15, 5}, {15, 2}, {20, 2}}},
    };
    for (const Case& c : cases) {
        const PropProfile profile =
            PropGeneration::BuildPropProfile(c.length * kMm, c.startSection, c.endSection, Sizes(c.strong, c.thickness, 5));
        EXPECT_DOUBLE_EQ(profile.startTip, c.startTip * kMm) << c.name;
        EXPECT_DOUBLE_EQ(profile.endTip, c.endTip * kMm) << c.name;
        const std::vector<PropProfile::Node> sections = Sections(profile, c.startCap, c.endCap);
        ASSERT_EQ(sections.size(), c.sections.size()) << c.name;
        for (size_t i = 0; i < sections.size(); ++i) {
            EXPECT_NEAR(sections[i].z, c.sections[i].z * kMm, 1e-6) << c.name << " node " << i;
            EXPECT_NEAR(sections[i].width, c.sections[i].width * kMm, 1e-6) << c.name << " node " << i;
        }
        if (c.startCap)
            for (int k = 0; k < 3; ++k)
                EXPECT_LT(profile.nodes[k].width, c.thickness * kMm) << c.name;
    }
}

// Every edge is met once in each direction (closed and consistently turned), no face is
// there twice, and the enclosed volume, which is positive for outward faces, is returned.
double CheckedVolume(MStlBase& mesh)
{
    std::map<std::pair<const MStlPoint*, const MStlPoint*>, int> edges;
    std::set<std::set<const MStlPoint*>> faces;
    double volume = 0.0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        const MStlPoint* const* p = t->points;
        EXPECT_TRUE(faces.insert({p[0], p[1], p[2]}).second) << "a face twice";
        for (int i = 0; i < 3; ++i)
            ++edges[{p[i], p[(i + 1) % 3]}];
        const double ax = p[0]->x, ay = p[0]->y, az = p[0]->z, bx = p[1]->x, by = p[1]->y, bz = p[1]->z,
                     cx = p[2]->x, cy = p[2]->y, cz = p[2]->z;
        volume += (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx)) / 6.0;
    });
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1) << "an edge twice in one direction";
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << "an open edge";
    }
    return volume;
}

TEST(PropGeometry, RoundPropsHaveSixteenCornersASquareFourAndTheMeshIsClosedOutwardAndOfTheirVolume)
{
    for (bool round : {true, false}) {
        const PropParameters sizes = Sizes(5, 2, 5, round);
        const MMPoint3d<double> start(0, 0, 0), end(0, 0, 20 * kMm);
        const PropGeneration::PropShape shape = PropGeneration::PlacePropShape(start, end, true, true, sizes);
        const size_t corners = round ? 16 : 4;
        ASSERT_EQ(shape.rings.size(), 12u);
        for (const auto& ring : shape.rings)
            EXPECT_EQ(ring.size(), corners);

        MStlBase mesh;
        PropGeneration::BuildPropMesh(mesh, start, end, true, true, sizes);
        EXPECT_EQ(mesh.CountTriangles(), 2 * corners + 2 * corners * 11) << round;
        EXPECT_NEAR(mesh.GetBoundingBoxMinZ(), -1 * kMm, 1) << "half a 2 mm sphere before the start";
        EXPECT_NEAR(mesh.GetBoundingBoxMaxZ(), 21 * kMm, 1);
        EXPECT_NEAR(mesh.GetBoundingBoxMaxX() - mesh.GetBoundingBoxMinX(), 5 * kMm, 1) << "the strong section";
        // The 10 mm strong middle and the two 5 mm thin sections, each a prism over its ring,
        // and two caps that each fit in a 1 mm prism over the thin ring.
        const auto ring = [round](double width) {
            return round ? 8 * (width / 2) * (width / 2) * std::sin(std::numbers::pi / 8) : width * width;
        };
        const double sections = 10 * ring(5) + 10 * ring(2), caps = 2 * ring(2);
        const double volume = CheckedVolume(mesh) / (kMm * kMm * kMm);
        EXPECT_GT(volume, sections) << round;
        EXPECT_LT(volume, sections + caps) << round;
    }
}

TEST(PropGeometry, APropAlongAnyDirectionStartsAtItsStartPoint)
{
    const MMPoint3d<double> start(1000, 2000, 3000), end(1000 + 200000, 2000, 3000);
    const PropGeneration::PropShape shape = PropGeneration::PlacePropShape(start, end, false, false, Sizes(5, 2, 5));
    EXPECT_NEAR(shape.startTip.x, start.x, 1e-6);
    EXPECT_NEAR(shape.endTip.x, end.x, 1e-6);
    EXPECT_NEAR(shape.endTip.y, end.y, 1e-6);
    EXPECT_NEAR(shape.endTip.z, end.z, 1e-6);
}

} // namespace
