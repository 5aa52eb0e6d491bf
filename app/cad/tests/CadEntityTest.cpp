/*
 * Checks what a CAD entity does for itself, using a face without surface or loops: moving points
 * to model space and back, rotating and scaling about a point, copying attributes and counting
 * changes. Every test makes its own faces through the class factory, so no state passes between
 * them.
 */
#include <gtest/gtest.h>

#include "cad/core/MCADEntity.h"
#include "cad/face/MCADFace.h"

namespace {

MCADFace* NewCadFace()
{
    // The cast gives null if the factory builds another class, so a wrong number shows up at the
    // first use.
    return dynamic_cast<MCADFace*>(CreateCadObject(519));
}

TEST(CadEntity, ModelCoordinatesApplyTheTransformThenTheScale)
{
    AHandle<MCADFace> face(NewCadFace());
    face->Translate(MMPoint3d<double>(1, 2, 3));
    face->SetScale(2.0, false);
    struct Case {
        MMPoint3d<double> own;
        bool direction;
        MMPoint3d<double> model;
    };
    // Point (1,1,1) is moved to (2,3,4) and then doubled to (4,6,8); scaling first would give
    // (3,4,5).
    const Case cases[] = {
        {{0, 0, 0}, false, {2, 4, 6}},
        {{1, 1, 1}, false, {4, 6, 8}},
        // Directions leave the translation out.
        {{1, 1, 1}, true, {2, 2, 2}},
        {{0, 0, 0}, true, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        MMPoint3d<double> p = c.own;
        face->ToModel(p, c.direction);
        EXPECT_EQ(p, c.model);
        face->FromModel(p, c.direction);
        EXPECT_EQ(p, c.own);
    }
    std::vector<MMPoint3d<double>> list = {{0, 0, 0}, {1, 0, 0}};
    face->PointsToModel(list, false);
    EXPECT_EQ(list[1], MMPoint3d<double>(4, 4, 6));
}

TEST(CadEntity, GeometricOperationsKeepTheirPoint)
{
    AHandle<MCADFace> face(NewCadFace());
    const double degrees[3] = {0, 0, 90};
    // Seen from the centre (1,0,0), the point (2,0,0) lies at (1,0); a quarter turn takes that to
    // (0,1), which is (1,1) in place.
    face->RotateAboutPoint(MMPoint3d<double>(1, 0, 0), degrees);
    MMPoint3d<double> p(2, 0, 0);
    face->TransformPoint(p, false, false);
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    const double factors[3] = {2, 2, 2};
    AHandle<MCADFace> scaled(NewCadFace());
    scaled->ScaleAboutPoint(MMPoint3d<double>(1, 1, 1), factors);
    MMPoint3d<double> q(1, 1, 1);
    scaled->TransformPoint(q, false, false);
    EXPECT_EQ(q, MMPoint3d<double>(1, 1, 1));
    EXPECT_TRUE(face->CanTranslate());
    EXPECT_FALSE(face->CanMirror());
}

TEST(CadEntity, CopyTakesIdentifiersColourNameMatrixAndScale)
{
    AHandle<MCADFace> source(NewCadFace());
    source->SetSource(7, 42);
    source->SetSourceIndex(3);
    source->SetName(L"top");
    source->SetColour({0.5f, 0.25f, 1.0f, 1.0f});
    source->SetScale(4.0, false);
    source->SetEnabled(false);
    source->Translate(MMPoint3d<double>(5, 0, 0));
    AHandle<MCADFace> copy(NewCadFace());
    copy->CopyTransformableFrom(*source);
    EXPECT_EQ(copy->GetSourceType(), 7);
    EXPECT_EQ(copy->GetSourceId(), 42);
    EXPECT_EQ(copy->GetSourceIndex(), 3);
    EXPECT_EQ(copy->GetName(), L"top");
    EXPECT_TRUE(copy->HasColour());
    EXPECT_EQ(copy->GetColour().g, 0.25f);
    EXPECT_EQ(copy->GetScale(), 4.0);
    EXPECT_FALSE(copy->IsEnabled());
    EXPECT_FALSE(copy->IsIdentityTransform());
    // Row 0, column 3 holds the translation along x.
    EXPECT_EQ(copy->GetTransform().At(0, 3), 5.0);

    copy->Reset();
    EXPECT_FALSE(copy->HasColour());
    EXPECT_FALSE(copy->HasName());
    EXPECT_EQ(copy->GetSourceId(), -1);
}

TEST(CadEntity, ChangeStampsCountChangesAndStopAtTheTop)
{
    AHandle<MCADFace> face(NewCadFace());
    EXPECT_EQ(face->GetChangeStamp(), 0);
    face->SetName(L"a");
    face->SetName(L"b");
    EXPECT_EQ(face->GetChangeStamp(), 2);
    EXPECT_EQ(face->ResetChangeStamp(), 0);
    // 70000 exceeds 16 bits: a stamp that wrapped would read 4464 instead of staying at 65535.
    for (int i = 0; i < 70000; ++i)
        face->Touch();
    EXPECT_EQ(face->GetChangeStamp(), 0xFFFF);
}

} // namespace
