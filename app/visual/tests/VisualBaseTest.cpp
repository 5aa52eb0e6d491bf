/*
 * Tests what visual objects have in common: registration, storage, copying, relative transforms
 * and the view point. Most tests write an object to bytes, read it back through ReadOne and
 * compare the fields, so the class registry has to be filled first. Some chunks are built by hand
 * to show what happens when a part is absent or too short. Objects made by the reader live through
 * their handles, and As merely borrows a typed pointer from one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "visual/VisualBase.h"
#include "visual/tests/ChunkTestSupport.h"

namespace {

using vis::IVDependency;
using vis::IVViewPoint;
using vis::MHDynBase;
using vis::MTransform;
using vis_test::Bytes;
using vis_test::Written;

// Gives null if the object is of another type. The pointer holds no share, so the handle must stay
// alive while it is used.
template <typename T>
T* As(const MHDynBase& handle)
{
    return dynamic_cast<T*>(handle.Get());
}

// The linear part acts first and the translation is added afterwards, so the translation itself is
// not rotated.
void Map(const MTransform& t, const float p[3], float out[3])
{
    MultiplyF(out, t.linear, p);
    for (int i = 0; i < 3; ++i)
        out[i] += t.translation[i];
}

// Reads one object from bytes.
MHDynBase ReadOne(Bytes bytes, int& result)
{
    std::vector<MHDynBase> objects;
    const std::vector<int> results = vis_test::ReadObjects(std::move(bytes), objects);
    // The first result belongs to the first chunk; the list goes on to the end of the stream. When
    // the object fails, an empty handle comes back and the reason is in result.
    result = results.front();
    return objects.empty() ? MHDynBase() : objects.front();
}

TEST(VisualBase, RegisteredWithTheirBasesAndOnlyConcreteOnesAreMade)
{
    vis::RegisterVisualClasses();
    const vis::ClassRegistry& registry = vis::ClassRegistry::Global();
    const vis::MDynClassInfo* dependency = registry.FindByTag("IVDEPD");
    ASSERT_NE(dependency, nullptr);
    ASSERT_EQ(dependency->Bases().size(), 2u);
    EXPECT_EQ(dependency->Bases()[0]->ClassName(), "IVObjectMouse");
    EXPECT_EQ(dependency->Bases()[1]->ClassName(), "MDependency");
    // Neither this class nor MUID is among the two direct bases, so the test must climb the whole
    // tree of bases.
    EXPECT_TRUE(dependency->IsDerivedFrom(vis::IVObject::ClassInfo()));
    EXPECT_TRUE(dependency->IsDerivedFrom(vis::MUID::ClassInfo()));
    // These are registered, yet creating one leaves the handle empty instead of failing in some
    // other way.
    for (const char* name : {"IVObject", "IVObjectMouse"}) {
        MHDynBase made;
        made.Create(name);
        EXPECT_FALSE(made) << name;
    }
    MHDynBase view;
    view.Create("IVViewPoint");
    EXPECT_NE(As<IVViewPoint>(view), nullptr);
    MHDynBase visual;
    visual.Create("IVDependency");
    ASSERT_NE(As<IVDependency>(visual), nullptr);
    // A new visual object has a plain axis and is visible.
    EXPECT_EQ(&As<IVDependency>(visual)->axis->GetClassInfo(), &vis::IVAxis::ClassInfo());
    EXPECT_EQ(As<IVDependency>(visual)->visible, 1);
}

TEST(VisualBase, VisualPartRoundTripsAndMissingDataKeepsItVisible)
{
    vis::RegisterVisualClasses();
    IVDependency source;
    // Zero differs from the default of 1, so finding it after the read proves that it was stored.
    source.visible = 0;
    source.text = L"Teil \u00E4";
    source.linkValue1 = 4;
    const Bytes bytes = Written([&](MFile& f) { return source.Write(f); });
    const vis::UidValue uid = source.PeekUID();
    // The source is still alive, so it gives up its identifier before the bytes bring in an object
    // with the same one.
    source.SetUID({});
    int result = 0;
    MHDynBase read = ReadOne(bytes, result);
    ASSERT_EQ(result, 1);
    auto* visual = As<IVDependency>(read);
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(visual->PeekUID(), uid);
    EXPECT_EQ(visual->visible, 0);
    EXPECT_EQ(visual->linkValue1, 4);
    EXPECT_EQ(std::wstring(visual->text.C_STR()), L"Teil \u00E4");

    // An "IVOBJ" part holding no DATA (only a chunk of a later version): still visible.
    vis::MHDynBase fresh;
    fresh.Create("IVDependency");
    const Bytes noData = Written([&](MFile& f) {
        // The writers nest from the class down through its bases. Begin runs from the outside in
        // and End from the inside out, so that each part encloses the next, and && stops at the
        // first failure.
        vis::chunks::ChunkWriter cls("IVDEPD", 2, 1), mouse("IVOBJM", 2, 1), obj("IVOBJ", 2, 1), note("NOTE", 2, 0);
        return cls.Begin(f) && mouse.Begin(f) && obj.Begin(f) && note.Begin(f) && vis::chunks::Put(f, uint8_t(0)) &&
               note.End(f) && obj.End(f) && mouse.End(f) && cls.End(f);
    });
    MFileMemory file;
    Bytes copy = noData;
    file.OPEN_READ(int32_t(copy.size()), copy.data());
    EXPECT_TRUE(fresh->Read(file));
    EXPECT_EQ(As<IVDependency>(fresh)->visible, 1);
}

TEST(VisualBase, TextIsCountedInUtf8BytesAndACopyGetsItsOwnIdentifier)
{
    vis::RegisterVisualClasses();
    IVDependency source;
    // 150 characters make 300 bytes, so a count of characters would be caught. 300 also does not
    // fit in one byte.
    std::wstring text(150, L'\u00E9'); // two UTF-8 bytes each
    source.text = text.c_str();
    const Bytes first = Written([&](MFile& f) { return source.Write(f); });
    // The DATA chunk of the class closes the chunk: its count is 300, then the bytes.
    ASSERT_GE(first.size(), 302u);
    uint16_t count = 0;
    // The text ends the data, so its two-byte count starts 2 + 300 = 302 bytes before the end. It
    // is copied because that place need not be aligned.
    std::memcpy(&count, first.data() + first.size() - 302, 2);
    EXPECT_EQ(count, 300);

    IVDependency copy;
    copy.CopyFrom(source);
    // Copying takes the contents but no identifier; the copy receives its own when it is written.
    EXPECT_TRUE(copy.PeekUID().IsNull());
    EXPECT_EQ(std::wstring(copy.text.C_STR()), text);
    (void)Written([&](MFile& f) { return copy.Write(f); });
    EXPECT_FALSE(copy.PeekUID().IsNull());
    EXPECT_FALSE(copy.PeekUID() == source.PeekUID());
}

TEST(VisualBase, CopyTakesANewAxisOfTheSourcesKind)
{
    vis::RegisterVisualClasses();
    IVDependency source;
    vis::IVAxisOrient orient;
    orient.translation[0] = 7;
    source.SetAxis(orient);
    source.renderPasses = 8;
    IVDependency copy;
    copy.CopyFrom(source);
    auto* axis = As<vis::IVAxisOrient>(copy.axis);
    ASSERT_NE(axis, nullptr);
    // Two axis objects, so moving the copy's axis later leaves the source's where it was.
    EXPECT_NE(copy.axis.Get(), source.axis.Get());
    EXPECT_EQ(axis->translation[0], 7);
    EXPECT_EQ(copy.renderPasses, 8);
}

// Records what it is asked to apply.
struct Recorder : IVDependency {
    // Keeps the matrix instead of moving anything, which lets the test see exactly what
    // TransformRelative passes on.
    void ApplyTransform(const MTransform& t) override { applied = t; }
    MTransform applied;
};

TEST(VisualBase, RelativeTransformActsInTheReferencesFrame)
{
    vis::RegisterVisualClasses();
    Recorder object;
    IVDependency reference;
    vis::IVAxisOrient shifted;
    shifted.translation[0] = 1;
    reference.SetAxis(shifted);
    // A quarter turn about z, given in the reference's frame: about the reference's origin,
    // which is (1, 0, 0) in the object's coordinates.
    MTransform turn;
    turn.SetRotationZYX(0, 0, 90, 0, 0, 0);
    object.TransformRelative(turn, reference);
    // The second point lies one unit from the reference's origin, so a quarter turn takes it from
    // (2, 0, 0) to (1, ±1, 0). A turn about the object's own origin would move the first point
    // too, to (0, ±1, 0).
    const float fixedPoint[3] = {1, 0, 0}, other[3] = {2, 0, 0};
    float a[3], b[3];
    Map(object.applied, fixedPoint, a);
    Map(object.applied, other, b);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], fixedPoint[i], 1e-5f);
    EXPECT_NEAR(std::fabs(b[0] - 1), 0, 1e-5f);
    // The absolute value accepts either sense of rotation; the test fixes the centre of the turn,
    // not its direction.
    EXPECT_NEAR(std::fabs(b[1]), 1, 1e-5f);
}

TEST(VisualBase, ViewPointRebuildsItsTransformAndWritesRecomputedAngles)
{
    vis::RegisterVisualClasses();
    IVViewPoint view;
    const float centre[3] = {1, 2, 3}, target[3] = {4, 5, 6};
    std::copy(centre, centre + 3, view.centre);
    std::copy(target, target + 3, view.target);
    view.window[2] = 640;
    int result = 0;
    MHDynBase read = ReadOne(Written([&](MFile& f) { return view.Write(f); }), result);
    ASSERT_EQ(result, 1);
    auto* back = As<IVViewPoint>(read);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->changed);
    EXPECT_EQ(back->window[2], 640);
    // With the angles untouched, the translation is target minus centre: 4 - 1, 5 - 2 and 6 - 3.
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(back->viewTransform.translation[i], 3.0f);

    // A rotation set directly is written as the angles that rebuild it.
    view.viewTransform.SetRotationZYX(10, 20, 30, 0, 0, 0);
    // The angles are what the reader rebuilds the rotation from. The flag makes Write derive them
    // from the matrix; without it the old angles would go out. Writing clears it again.
    view.anglesStale = true;
    const MTransform expected = view.viewTransform;
    read = ReadOne(Written([&](MFile& f) { return view.Write(f); }), result);
    // Fetched anew, because assigning to the handle may have destroyed the object the old pointer
    // referred to.
    back = As<IVViewPoint>(read);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(view.anglesStale);
    EXPECT_NEAR(back->angles[0], 10, 1e-3f);
    EXPECT_NEAR(back->angles[1], 20, 1e-3f);
    EXPECT_NEAR(back->angles[2], 30, 1e-3f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(back->viewTransform.linear[i][j], expected.linear[i][j], 1e-5f);

    // Thirteen floats must be read whole.
    Bytes cut = Written([&](MFile& f) {
        vis::chunks::ChunkWriter cls("IVVPNT", 2, 1), data("DATA", 2, 0);
        // Five floats are 20 bytes where thirteen need 52. The chunk itself is well formed, so the
        // failure comes from its contents.
        float few[5] = {};
        return cls.Begin(f) && data.Begin(f) && f.WRITE(few, 5) == 5 && data.End(f) && cls.End(f);
    });
    ReadOne(cut, result);
    // -4 marks an object whose class was found but whose reading failed.
    EXPECT_EQ(result, -4);
}

} // namespace
