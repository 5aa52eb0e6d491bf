/*
 * Checks what parameters holding mesh handles, a mask pointer, a plane or a point show as text,
 * accept as text and keep when cloned. Most tests wrap a value through Param and work through the
 * IDynamicParameter interface, going back to the typed class by dynamic_cast only to read the
 * stored value. The meshes, contours and borders belong to the tests, so a parameter merely refers
 * to them and its text depends on whether they still exist. Where an object has no name to show,
 * the expected text is built by Address from the same pointer.
 */
#include "automation/parameters/ObjectParameters.h"

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MStlNamedMasks.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

// T is deduced from the argument, so callers build the exact handle type they want to test; a bare
// pointer would select the parameter type for that pointer instead.
template <class T>
std::unique_ptr<IDynamicParameter> Param(const T& value)
{
    return std::make_unique<MDynamicParameter<T>>(L"in", value);
}

std::wstring Address(const void* p)
{
    std::wostringstream out;
    out << p;
    return out.str();
}

} // namespace

TEST(ObjectParameters, MeshHandleText)
{
    auto mesh = std::make_unique<MStlBase>();
    mesh->SetName(L"Part1");
    auto p = Param(MStlBaseHandle(mesh.get()));
    EXPECT_EQ(p->ToString(), L"Stl: Part1");
    EXPECT_FALSE(p->FromString(L"Stl: Other"));
    // The clone refers to the same mesh and outlives the first parameter.
    std::unique_ptr<IDynamicParameter> clone(p->Clone());
    const auto* first = dynamic_cast<MDynamicParameter<MStlBaseHandle>*>(p.get());
    ASSERT_NE(first, nullptr);
    // The temporary handle given to Param died with its statement, so the two referrers are the
    // handle inside p and the one inside the clone.
    EXPECT_EQ(first->GetValue().GetEntry()->referrers.size(), 2u);
    p.reset();
    EXPECT_EQ(clone->ToString(), L"Stl: Part1");
    // The mesh goes while the clone still holds its handle. The handle must notice this, because
    // reading the name through it would touch freed memory.
    mesh.reset();
    EXPECT_EQ(clone->ToString(), L"Stl: Invalid handle");
    EXPECT_EQ(Param(MStlBaseHandle())->ToString(), L"Stl: Invalid handle");
}

TEST(ObjectParameters, FeatureSurfaceContourAndBorderTexts)
{
    MStlBase mesh;
    MStlSurface* surface = mesh.GetSurfaceList().NewSurface();
    MStlFeature* feature = mesh.GetSurfaceList().NewFeature();
    EXPECT_EQ(Param(MStlSurfaceHandle(surface))->ToString(), L"Surface: Surface");
    surface->SetName(L"Top");
    EXPECT_EQ(Param(MStlSurfaceHandle(surface))->ToString(), L"Surface: Top");
    EXPECT_EQ(Param(MStlFeatureHandle(feature))->ToString(), std::wstring(L"Feature: ") + feature->GetName());
    // The Surface List is itself a feature, so a feature handle takes its address and shows its
    // name.
    EXPECT_EQ(Param(MStlFeatureHandle(&mesh.GetSurfaceList()))->ToString(), L"Feature: Surface List");

    MStlFeatureItemCurve* curve = mesh.GetCurveList()->NewCurve();
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(Param(MStlContourHandle(curve))->ToString(), L"Curve: Curve");
    // This contour is not a curve item and has no name to show, so the label changes from Curve to
    // Contour and the address follows.
    MStlSurfaceBorderContour plain(&mesh);
    EXPECT_EQ(Param(MStlContourHandle(&plain))->ToString(), L"Contour: " + Address(&plain));
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix. The text comparisons alone would not notice a missing 0x, as both sides would lack
    // it.
    EXPECT_EQ(Address(&plain).rfind(L"0x", 0), 0u);
    EXPECT_EQ(Param(MStlContourHandle())->ToString(), L"Contour: Invalid handle");

    MStlFeatureItemCurveSet* set = mesh.GetCurveList()->NewCurveSet();
    ASSERT_NE(set, nullptr);
    set->SetName(L"Rim");
    EXPECT_EQ(Param(MStlBorderHandle(set))->ToString(), L"CurveSet: Rim");
    MStlSurfaceBorder border(&mesh);
    EXPECT_EQ(Param(MStlBorderHandle(&border))->ToString(), L"Border: " + Address(&border));
    EXPECT_EQ(Param(MStlBorderHandle())->ToString(), L"Border: Invalid handle");
    // The elements of an initializer list are const and a unique_ptr cannot be copied, so the loop
    // has to bind by reference.
    for (const auto& p : {Param(MStlSurfaceHandle(surface)), Param(MStlBorderHandle(set))})
        EXPECT_FALSE(p->FromString(L"x"));
}

TEST(ObjectParameters, ValuesWithoutATextForm)
{
    MStlBase mesh;
    const auto container = Param(MStlMarkedTrianglesContainer(&mesh));
    EXPECT_EQ(container->ToString(), L"class MStlMarkedTrianglesContainer: Undefined");
    EXPECT_FALSE(container->FromString(L"anything"));
    std::unique_ptr<IDynamicParameter> containerClone(container->Clone());
    EXPECT_EQ(dynamic_cast<MDynamicParameter<MStlMarkedTrianglesContainer>&>(*containerClone).GetValue().GetMesh(),
              &mesh);

    MMPlaneEq<double> plane;
    plane.normal = {0, 0, 1};
    plane.offset = -4;
    const auto p = Param(plane);
    EXPECT_EQ(p->ToString(), L"class MMPlaneEq<double>: Undefined");
    // Even a row of four numbers that matches the plane is refused: a type without a text form
    // cannot be read from text either.
    EXPECT_FALSE(p->FromString(L"0 0 1 -4"));
    std::unique_ptr<IDynamicParameter> planeClone(p->Clone());
    const auto& copy = dynamic_cast<MDynamicParameter<MMPlaneEq<double>>&>(*planeClone).GetValue();
    EXPECT_EQ(copy.normal, MMPoint3d<double>(0, 0, 1));
    EXPECT_EQ(copy.offset, -4.0);
}

TEST(ObjectParameters, PointText)
{
    MDynamicParameter<MMPoint3d<double>> p(L"at", MMPoint3d<double>(1, 2.5, -3));
    EXPECT_EQ(p.ToString(), L"1 2.5 -3");
    EXPECT_TRUE(p.FromString(L"4 5 6"));
    EXPECT_EQ(p.GetValue(), MMPoint3d<double>(4, 5, 6));
    EXPECT_FALSE(p.FromString(L"4 5"));
    EXPECT_FALSE(p.FromString(L""));
    // The text carries six significant digits, so 1/3 becomes 0.333333 and 1e7 turns to exponent
    // form. Reading such a text back does not restore the exact value.
    EXPECT_EQ(MDynamicParameter<MMPoint3d<double>>(L"at", MMPoint3d<double>(1.0 / 3, 0, 1e7)).ToString(),
              L"0.333333 0 1e+07");
}

TEST(ObjectParameters, MaskPointer)
{
    MStlBase mesh;
    auto* mask = MStlScalarMaskTriangles::Create(&mesh, L"Thickness", L"Wall");
    // The conversion makes the parameter hold the interface pointer. With several base classes its
    // address can differ from that of mask, so the checks use named throughout.
    IAmANamedStlMask* named = mask;
    {
        // The inner block ends the parameter's life before the mask is looked up again in the
        // mesh.
        const auto p = Param(named);
        EXPECT_EQ(p->ToString(), Address(named));
        EXPECT_FALSE(p->FromString(L"0x1"));
    }
    // Deleting the parameter leaves the mask in its mesh.
    EXPECT_EQ(mesh.GetNamedMaskList().Find(L"Thickness"), named);
}
