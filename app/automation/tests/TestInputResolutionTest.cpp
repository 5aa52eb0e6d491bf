/*
 * Checks how textual input specifications become typed parameters. Each test builds meshes in
 * memory, writes them to project files in a temporary folder, and lets a Probe load them through a
 * context that holds the path and the specifications. The first test compares parameters and
 * reported problems as text, row by row of a table; the second casts the parameters to their types
 * and looks at the values. The detour through a file matters, since several rows rely on what
 * saving does to names.
 */
#include "automation/bindings/MStlTestOperatorBase.h"

#include "automation/tests/AutoTestProjects.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace autotest;

namespace {

// Gives the tests the loading of the base class; no test here calls Operate, so it has nothing to
// do.
class Probe : public MStlTestOperatorBase {
public:
    bool Operate() override { return true; }
};

using Spec = std::vector<std::wstring>;

// What one parameter resolved to, as text: its name, then the value's own text.
std::vector<std::wstring> Resolved(const MTestContext& context)
{
    std::vector<std::wstring> texts;
    for (const IDynamicParameter* p : context.m_parameters)
        texts.push_back(p->GetName() + L" = " + p->ToString());
    return texts;
}

// A mesh "block" whose Surface List holds a named feature with an unnamed surface, and whose
// Curve List holds the curves "rim" and "Curve" directly and a curve set "rims" of two curves
// (which a project keeps without their names: both are "Curve" when read back).
std::unique_ptr<MStlBase> MakeBlock()
{
    auto mesh = MakeMesh(L"block", 2);
    MStlFeature* feature = mesh->GetSurfaceList().NewFeature();
    feature->SetName(L"pocket");
    // Left without a name: one row finds it again as NoName after the project is read.
    MStlSurface* inner = feature->NewSurface();
    const int32_t a[3] = {0, 0, 500}, b[3] = {50, 0, 500}, c[3] = {0, 50, 500};
    mesh->AddTriangle(a, b, c, inner);
    mesh->GetSurfaceList().Surfaces().Get(0)->SetName(L"outer");
    // Creation order counts: rim gets position 0 and Curve position 1, and the second test fetches
    // the latter with Curves().Get(1).
    MStlFeatureItemCurve* direct = mesh->GetCurveList()->NewCurve();
    direct->SetName(L"rim");
    // Named as the set's unnamed curves are called.
    mesh->GetCurveList()->NewCurve()->SetName(L"Curve");
    // After reading, the name Curve fits three curves, the direct one and both of this set, which
    // makes the lookup order testable.
    MStlFeatureItemCurveSet* set = mesh->GetCurveList()->NewCurveSet();
    set->SetName(L"rims");
    set->AddCurve()->SetName(L"rim");
    set->AddCurve()->SetName(L"seam");
    return mesh;
}

// A mesh "ring" whose Curve List holds only a curve set with one curve.
std::unique_ptr<MStlBase> MakeRing()
{
    auto mesh = MakeMesh(L"ring");
    // With no curve directly in the list, a search for Curve can succeed only through the set.
    mesh->GetCurveList()->NewCurveSet()->AddCurve();
    return mesh;
}

} // namespace

TEST(TestInputResolution, SpecificationsResolveFromTheProject)
{
    testsupport::TempFolder dir;
    auto block = MakeBlock();
    auto other = MakeMesh(L"other");
    auto twin1 = MakeMesh(L"twin"), twin2 = MakeMesh(L"twin", 3);
    auto ring = MakeRing();
    // Holds exactly one point, one plane and one mesh, so a specification may leave out the object
    // name.
    const std::wstring one =
        WriteProject(dir, "one.sax", {block.get()}, {{L"P1", 1, 2, 3}}, {{L"base", {0, 0, 5}, {0, 0, 2}}});
    // Several objects of each kind make a missing name ambiguous. The points called twin differ in
    // their coordinates, so the text 1 1 1 shows that the first was taken.
    const std::wstring two = WriteProject(dir, "two.sax", {other.get(), twin1.get(), twin2.get(), ring.get()},
                                          {{L"twin", 1, 1, 1}, {L"twin", 2, 2, 2}},
                                          {{L"a", {0, 0, 0}, {1, 0, 0}}, {L"b", {0, 0, 0}, {0, 1, 0}}});
    struct Case {
        const char* what;
        const std::wstring* project;
        std::vector<Spec> specs;
        bool ok;
        // In the order of m_parameters, which starts with the last specification: for x, y, x the
        // later x comes first, then y, and the earlier x is dropped.
        std::vector<std::wstring> resolved;
        // Whole messages, compared literally, so spelling and a trailing space count.
        std::vector<std::string> problems;
    };
    // A specification reads as parameter name, object kind, object name, sub-object kind and
    // sub-object name. A wrong name is passed over for a sole point (Q still gives P1) but is an
    // error for a sole mesh (brick). Stl and STL are both accepted, stl is not. Because handling
    // runs from the end, a failing row can still expect parameters: m resolves, s fails on lid,
    // and bad is not reached.
    const Case cases[] = {
        {"the only point", &one, {{L"p", L"Point"}}, true, {L"p = 1 2 3"}, {}},
        {"the only named point under another name", &one, {{L"p", L"Point", L"Q"}}, true, {L"p = 1 2 3"}, {}},
        {"two points, no name",
         &two,
         {{L"p", L"Point"}},
         false,
         {},
         {"No point name found. point name can be ommited only in the case there's exactly one point in the project"}},
        {"first of equal names", &two, {{L"p", L"Point", L"twin"}}, true, {L"p = 1 1 1"}, {}},
        {"no such point", &two, {{L"p", L"Point", L"none"}}, false, {}, {"No points named none found in the project"}},
        {"two planes, no name",
         &two,
         {{L"pl", L"DatumPlane"}},
         false,
         {},
         {"No plane name found. Plane name can be ommited only in the case there's exactly one plane in the project"}},
        {"the only mesh", &one, {{L"m", L"Stl"}}, true, {L"m = Stl: block"}, {}},
        {"STL as the whole mesh", &one, {{L"m", L"STL", L"block", L"STL"}}, true, {L"m = Stl: block"}, {}},
        {"the only mesh under another name",
         &one,
         {{L"m", L"Stl", L"brick"}},
         false,
         {},
         {"No STLs named brick found in the project"}},
        {"four meshes, no name",
         &two,
         {{L"m", L"Stl"}},
         false,
         {},
         {"No STL name found. STL name can be ommited only in the case there's exactly one STL in the project"}},
        {"first mesh of equal names", &two, {{L"m", L"Stl", L"twin", L"STL"}}, true, {L"m = Stl: twin"}, {}},
        {"small letters", &one, {{L"m", L"stl"}}, false, {}, {"Unknown basic object input type stl"}},
        {"feature", &one, {{L"f", L"Stl", L"block", L"Feature", L"pocket"}}, true, {L"f = Feature: pocket"}, {}},
        // A project gives an unnamed surface the item's default name.
        {"surface saved unnamed",
         &one,
         {{L"s", L"Stl", L"block", L"Surface", L"NoName"}},
         true,
         {L"s = Surface: NoName"},
         {}},
        {"named surface", &one, {{L"s", L"Stl", L"block", L"Surface", L"outer"}}, true, {L"s = Surface: outer"}, {}},
        {"curve set", &one, {{L"c", L"Stl", L"block", L"CURVE_SET", L"rims"}}, true, {L"c = CurveSet: rims"}, {}},
        {"curve of a set", &two, {{L"c", L"Stl", L"ring", L"Curve", L"Curve"}}, true, {L"c = Curve: Curve"}, {}},
        {"missing sub-object",
         &one,
         {{L"s", L"Stl", L"block", L"Surface", L"lid"}},
         false,
         {},
         {"Sub-object with name lid was not found "}},
        {"missing mask",
         &one,
         {{L"k", L"Stl", L"block", L"Mask", L"heat"}},
         false,
         {},
         {"No masks for stl block named heat found in the project"}},
        {"unknown sub-object",
         &one,
         {{L"s", L"Stl", L"block", L"Edge", L"x"}},
         false,
         {},
         {"Unknown sub-object input type Edge"}},
        {"sub-object without its name",
         &one,
         {{L"s", L"Stl", L"block", L"Surface"}},
         false,
         {},
         {"The sub-object input type Surface needs a sub-object name"}},
        {"too few tokens",
         &one,
         {{L"p"}},
         false,
         {},
         {"An input specification needs a parameter name and an object kind"}},
        {"the later of one name wins, last first",
         &one,
         {{L"x", L"Point"}, {L"y", L"Stl"}, {L"x", L"Stl"}},
         true,
         {L"x = Stl: block", L"y = Stl: block"},
         {}},
        {"a failure keeps what came before it",
         &one,
         {{L"bad", L"Point", L"P1"}, {L"s", L"Stl", L"block", L"Surface", L"lid"}, {L"m", L"Stl"}},
         false,
         {L"m = Stl: block"},
         {"Sub-object with name lid was not found "}},
        {"no specifications", &one, {}, true, {}, {}},
    };
    for (const Case& c : cases) {
        // Every row needs its own reader, as a Probe refuses a second load.
        Probe probe;
        MTestContext context;
        context.m_inputProject = *c.project;
        context.m_inputSpecs = c.specs;
        Reports reports;
        EXPECT_EQ(probe.LoadInputs(context), c.ok) << c.what;
        EXPECT_EQ(Resolved(context), c.resolved) << c.what;
        // Compared before the second LoadInputs at the end of the loop, so that nothing reported
        // there can mix in.
        EXPECT_EQ(reports.Problems(), c.problems) << c.what;
        // Without specifications the load succeeds but leaves the mesh list empty, although the
        // project does hold block.
        if (c.specs.empty())
            EXPECT_TRUE(probe.GetProjectMeshes().empty()) << c.what;
        // A reader reads once.
        EXPECT_FALSE(probe.LoadInputs(context)) << c.what;
    }
}

TEST(TestInputResolution, CurveListCurveBeforeACurveSetsOneAndPlanesNormalised)
{
    testsupport::TempFolder dir;
    auto block = MakeBlock();
    const std::wstring path = WriteProject(dir, "one.sax", {block.get()}, {}, {{L"base", {0, 0, 5}, {0, 0, 2}}});
    Probe probe;
    MTestContext context;
    context.m_inputProject = path;
    // The plane is specified second and so becomes the first parameter.
    context.m_inputSpecs = {{L"c", L"Stl", L"block", L"CURVE", L"Curve"}, {L"pl", L"DatumPlane"}};
    ASSERT_TRUE(probe.LoadInputs(context));
    ASSERT_EQ(context.m_parameters.size(), 2u);
    const auto* plane = dynamic_cast<const MDynamicParameter<MMPlaneEq<double>>*>(context.m_parameters.front());
    ASSERT_NE(plane, nullptr);
    const auto* curve = dynamic_cast<const MDynamicParameter<MStlContourHandle>*>(context.m_parameters.back());
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(probe.GetProjectMeshes().size(), 1u);
    MStlBase* mesh = *probe.GetProjectMeshes().begin();
    // The project's own curve, not the set's.
    EXPECT_EQ(curve->GetValue().Get(), static_cast<MStlSurfaceBorderContour*>(mesh->GetCurveList()->Curves().Get(1)));
    // The plane through (0, 0, 5) with the unit normal (0, 0, 1).
    const MMPlaneEq<double>& eq = plane->GetValue();
    // The stored normal (0, 0, 2) is divided by its length 2, so z is 1 and the offset is -(5 * 1)
    // = -5; unscaled, they would be 2 and -10.
    EXPECT_DOUBLE_EQ(eq.normal.z, 1.0);
    EXPECT_DOUBLE_EQ(eq.offset, -5.0);
}
