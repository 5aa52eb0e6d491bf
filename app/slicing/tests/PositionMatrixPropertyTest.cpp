/*
 * Takes a transform property from registration by type name through comparison to an undo round
 * trip in a memory file. Creation by name returns null until the type is registered, so the first
 * check needs a process in which nothing has registered it yet.
 */
#include "slicing/layers/PositionMatrixProperty.h"

#include <vector>

#include <gtest/gtest.h>

#include "common/files/MFileMemory.h"

namespace {

MMTransformMatrix Placement()
{
    MMTransformMatrix m;
    m.RotateXYZ(10, 20, 30);
    m.Translate(MMPoint3d<double>(1.5, -2.25, 1e5));
    return m;
}

} // namespace

TEST(PositionMatrixProperty, CreatedByTypeNameComparedAsTransformsAndKeptInUndo)
{
    EXPECT_EQ(CreateProperty(L"PositionMatrix"), nullptr);
    RegisterPositionMatrixProperty();
    // Registering twice must be harmless.
    RegisterPositionMatrixProperty();
    std::unique_ptr<IPersistentProperty> made = CreateProperty(L"PositionMatrix");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTypeName(), L"PositionMatrix");
    EXPECT_TRUE(made->IsEqual(PersistentProperty<MMTransformMatrix>()));
    EXPECT_FALSE(made->IsEqual(PersistentProperty<MMTransformMatrix>(Placement())));

    PersistentProperties set;
    set.SetTransform(L"Position", MMTransformMatrix());
    set.SetTransform(L"Position", Placement());
    set.SetString(L"Position", L"beside");
    // Setting the transform again replaces it, while a string of the same name is kept beside it:
    // two entries, not one or three.
    ASSERT_EQ(set.GetCount(), 2u);

    MFileMemory f;
    ASSERT_TRUE(f.OPEN_WRITE(4096, nullptr));
    ASSERT_TRUE(set.SaveUndo(f));
    // Copied out before CLOSE, while the buffer is still available.
    std::vector<unsigned char> bytes(f.GET_BUFFER(), f.GET_BUFFER() + f.SIZE());
    f.CLOSE();
    MFileMemory in;
    ASSERT_TRUE(in.OPEN_READ(int32_t(bytes.size()), bytes.data()));
    PersistentProperties back;
    ASSERT_TRUE(back.LoadUndo(in));
    EXPECT_TRUE(back.IsEqual(set));
    const auto* p = dynamic_cast<PersistentProperty<MMTransformMatrix>*>(back.Find(L"Position"));
    ASSERT_NE(p, nullptr);
    // The inverse follows the values read: the placed origin goes back to the origin.
    const MMTransformMatrix m = Placement();
    MMPoint3d<double> q;
    // The matrix maps the origin to its translation column, so the inverse must map that column
    // back to zero.
    ASSERT_TRUE(p->GetValue().InverseTransform(q, MMPoint3d<double>(m.At(0, 3), m.At(1, 3), m.At(2, 3)), false));
    EXPECT_NEAR(q.x, 0, 1e-9);
    EXPECT_NEAR(q.y, 0, 1e-9);
    EXPECT_NEAR(q.z, 0, 1e-9);
}
