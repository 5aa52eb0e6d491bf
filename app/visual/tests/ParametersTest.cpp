/*
 * Checks the visual parameter classes and the drawing engine that uses them. The first tests build
 * chunks by hand or by writing an object, read them directly or through the class registry, and
 * compare fields, defaults and exact bytes. The later ones apply parameters to an engine with an 8
 * by 8 buffer and look at return values, stored state and pixels. There Apply has to come before
 * drawing, because the engine draws from the state it stored and not from the parameter object.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/files/MFileMemory.h"
#include "visual/Parameters.h"
#include "visual/VisualObjects.h"
#include "visual/tests/ChunkTestSupport.h"

namespace {

using vis::Colour;
using vis_test::Bytes;
using vis_test::Chunk;
using vis_test::Written;

// Adds no lengths or separators; the Chunk call around the result supplies the header for the
// joined parts.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

template <typename T>
bool ReadInto(T& object, Bytes bytes)
{
    MFileMemory file;
    // bytes is a by-value parameter, so the buffer outlives the file's use of it up to CLOSE.
    file.OPEN_READ(int32_t(bytes.size()), bytes.data());
    const bool ok = object.Read(file);
    file.CLOSE();
    return ok;
}

// The one object the bytes hold, read through the class registry.
vis::MHDynBase ReadOne(Bytes bytes)
{
    vis::RegisterVisualClasses();
    std::vector<vis::MHDynBase> objects;
    // The result codes are dropped here. A failed read shows up as an empty handle, which the
    // callers catch with their null check after the cast.
    vis_test::ReadObjects(bytes, objects);
    // The local vector is destroyed on return and gives up its handles, which is why the clip test
    // can expect a count of 1.
    return objects.empty() ? vis::MHDynBase() : objects.front();
}

TEST(Parameters, FlagsOfAnOlderParPartKeepActive)
{
    // Version 2.0 of the PAR fields holds the override byte alone; 2.1 adds the active byte.
    const Bytes par = Chunk("PAR", 2, 1, Chunk("DATA", 2, 0, {1}));
    struct Case {
        Bytes bytes;
        bool ok, override_, active;
    } cases[] = {
        {Chunk("PCLIP", 2, 1, par), true, true, true},
        {Chunk("PCLIP", 2, 1, Chunk("PAR", 2, 1, Chunk("DATA", 2, 1, {1, 0}))), true, true, false},
        {Chunk("PCLIP", 2, 1, Chunk("PAR", 2, 1, Chunk("DATA", 2, 1, {1}))), false, true, true}, // short
        {Chunk("PCLIP", 2, 1, Cat({par, Chunk("DATA", 2, 0, {0, 0, 0})})), false, true, true}, // short fields
        {Chunk("PCLIP", 2, 1, Cat({par, Chunk("DATA", 3, 0, {})})), true, true, true}, // no fields of ours
    };
    // The flags are checked after failed reads too, since values read before the failure stay.
    // With the single byte {1} under 2.1, override_ is already true when the read fails and active
    // keeps its default. In the short DATA case the complete PAR part has set the flags before the
    // fields fail.
    for (const Case& c : cases) {
        vis::IVParClip clip;
        EXPECT_EQ(ReadInto(clip, c.bytes), c.ok);
        EXPECT_EQ(clip.override_, c.override_);
        EXPECT_EQ(clip.active, c.active);
    }
}

TEST(Parameters, DefaultClipRoundTripsByteExact)
{
    vis::RegisterVisualClasses();
    vis::MHDynBase made;
    made.Create("IVParClip");
    ASSERT_TRUE(made);
    auto* clip = dynamic_cast<vis::IVParClip*>(made.Get());
    const Bytes bytes = Written([&](MFile& f) { return clip->Write(f); });
    // Class, identity, PAR part (2.1 flags), DATA 2.0 of six floats and the switch.
    const vis::UidValue uid = clip->GetUID();
    float fields[6] = {1, 1, 1, 0, 0, 0};
    // Six floats take 24 bytes and the switch one more.
    Bytes data(25, 0);
    std::memcpy(data.data(), fields, 24);
    data[24] = 1;
    Bytes id(8);
    std::memcpy(id.data(), &uid.first, 4);
    std::memcpy(id.data() + 4, &uid.second, 4);
    EXPECT_EQ(bytes, Chunk("PCLIP", 2, 1,
                           Cat({Chunk("MUID", 2, 0, id), Chunk("PAR", 2, 1, Chunk("DATA", 2, 1, {0, 1})),
                                Chunk("DATA", 2, 0, data)})));
    // Drops the written clip so that reading has to make a new object. The identifier was copied
    // above, and clip must not be used after this.
    made.Release();
    vis::MHDynBase read = ReadOne(bytes);
    auto* back = dynamic_cast<vis::IVParClip*>(read.Get());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->clipOn);
    EXPECT_EQ(back->clipNormal, (std::array<float, 3>{1, 1, 1}));
    EXPECT_EQ(back->clipPoint, (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(read->count, 1);
}

TEST(Parameters, DepthLayersWriteTwoBytesAnEntryAndReadBothForms)
{
    vis::IVParDepth depth;
    depth.layers = {{3, true}, {9, false}, {200, true}};
    depth.depthValue = 2.5f;
    const Bytes bytes = Written([&](MFile& f) { return depth.Write(f); });
    // The count 3 takes four bytes, then come three pairs of layer and enabled flag, so the float
    // starts at 4 + 3 * 2 = 10 and the fields end at 14.
    Bytes fields = {3, 0, 0, 0, 3, 1, 9, 0, 200, 1, 0, 0, 0, 0};
    const float value = 2.5f;
    std::memcpy(fields.data() + 10, &value, 4);
    const Bytes tail(bytes.end() - 14, bytes.end());
    EXPECT_EQ(tail, fields);

    vis::MHDynBase read = ReadOne(bytes);
    auto* back = dynamic_cast<vis::IVParDepth*>(read.Get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->layers, depth.layers);
    EXPECT_EQ(back->depthValue, 2.5f);

    // The older form: four colour bytes an entry, every entry enabled.
    vis::IVParDepth older;
    // Starts with an entry that must be gone afterwards, which shows that reading replaces the
    // list instead of adding to it.
    older.layers = {{1, false}};
    // After the count 2 come 7, 1, 1, 0 and 8, 0, 0, 2. The first byte of each four is the layer,
    // the other three have no effect on the entry, and the last four bytes are the depth value.
    ASSERT_TRUE(
        ReadInto(older, Chunk("PDEPTH", 2, 1, Chunk("DATA", 2, 0, {2, 0, 0, 0, 7, 1, 1, 0, 8, 0, 0, 2, 0, 0, 0, 0}))));
    EXPECT_EQ(older.layers, (std::vector<vis::DepthLayer>{{7, true}, {8, true}}));
    // A count beyond the chunk fails before anything is sized.
    EXPECT_FALSE(ReadInto(older, Chunk("PDEPTH", 2, 1, Chunk("DATA", 2, 1, {0xFF, 0xFF, 0xFF, 0x7F, 1, 1}))));
}

TEST(Parameters, ClassesAnswerTheirBasesAndCloneKeepsOnlyTheFlags)
{
    vis::RegisterVisualClasses();
    vis::IVParSTLData mesh;
    for (const vis::MDynClassInfo* base :
         {&vis::IVParTriangle::ClassInfo(), &vis::IVParBaseLine::ClassInfo(), &vis::IVParClip::ClassInfo(),
          &vis::IVPar::ClassInfo(), &vis::MUID::ClassInfo()})
        EXPECT_NE(mesh.DynCast(*base), nullptr) << base->ClassName();
    // A class outside the mesh parameters' bases gives null, not a failure.
    EXPECT_EQ(mesh.DynCast(vis::IVParBasePoint::ClassInfo()), nullptr);
    mesh.override_ = true;
    mesh.active = false;
    vis::MHDynBase copy;
    copy.Adopt(mesh.Clone());
    // Compares addresses, because a class is identified by its single info object. The clone of
    // the mesh parameters is a plain IVPar.
    EXPECT_EQ(&copy->GetClassInfo(), &vis::IVPar::ClassInfo());
    auto* par = dynamic_cast<vis::IVPar*>(copy.Get());
    EXPECT_TRUE(par->override_);
    EXPECT_FALSE(par->active);
    vis::MHDynBase engine;
    engine.Create("IVParEngine");
    EXPECT_TRUE(engine);
    EXPECT_NE(vis::ClassRegistry::Global().FindByName("IVEngine"), nullptr);
}

// ---- the drawing engine ------------------------------------------------------------------

struct Engine {
    // The flags pick the buffer, bytes for kIndexed and pixels otherwise, so mode and flags have
    // to agree. The engine draws into this object's own vectors; a copied Engine would still point
    // at the buffer of the first.
    explicit Engine(int mode = vis::IVDrawEngine::kTrueColour, int32_t flags = vis::SpanRenderer::kTrueColour)
        : pixels(64, 0), bytes(64, 0)
    {
        e.colourMode = mode;
        e.spans.SetModeFlags(flags);
        e.spans.Allocate((flags & vis::SpanRenderer::kIndexed) ? static_cast<void*>(bytes.data()) : pixels.data(), 8, 8,
                         0);
        e.spans.ClearDepth();
    }
    // Looks at pixels alone, so it says nothing about an engine set up with kIndexed, which draws
    // into bytes.
    bool Any() const
    {
        for (int32_t p : pixels)
            if (p)
                return true;
        return false;
    }
    vis::IVDrawEngine e;
    std::vector<int32_t> pixels;
    std::vector<uint8_t> bytes;
};

TEST(Parameters, AClipPlaneAlongTheViewRemovesEverything)
{
    Engine engine;
    vis::IVParSTLData parameters; // triangles, lines and a clip part
    // The normal has no z part, so the plane runs parallel to the viewing direction.
    parameters.clipNormal = {1, 0, 0};
    parameters.triangleColours[2] = {255, 255, 255, 0};
    parameters.line.colour = {255, 0, 0, 0};
    vis::IVParBasePoint point;
    point.point.colour = {0, 255, 0, 0};
    ASSERT_TRUE(engine.e.Apply(parameters));
    ASSERT_TRUE(engine.e.Apply(point));
    const float n[3] = {0, 0, 1}, a[3] = {0, 0, 0}, b[3] = {8, 0, 0}, c[3] = {0, 8, 0};
    const float p[3] = {4, 4, 0}, q[3] = {6, 6, 0};
    engine.e.DrawTriangle(n, a, b, c);
    EXPECT_FALSE(engine.e.DrawLine(p, q));
    EXPECT_FALSE(engine.e.DrawPoint(p));
    EXPECT_FALSE(engine.Any());

    // With clipping off the same calls draw.
    parameters.clipOn = false;
    // Changing parameters is not enough: the new switch reaches the engine through another Apply.
    ASSERT_TRUE(engine.e.Apply(parameters));
    EXPECT_TRUE(engine.e.DrawTriangle(n, a, b, c));
    EXPECT_TRUE(engine.e.DrawLine(p, q));
    EXPECT_TRUE(engine.e.DrawPoint(p));
    EXPECT_TRUE(engine.Any());
}

TEST(Parameters, AStoredOverrideIgnoresParametersWithoutIt)
{
    Engine engine;
    engine.e.triangles.override_ = true;
    engine.e.triangles.triangleStyle = 1;
    vis::IVParTriangle given;
    given.triangleStyle = vis::IVParTriangle::kTwoSided;
    // True does not mean the values were taken. The stored override wins over parameters without
    // one, so the style stays 1 and no triangle operation is chosen.
    EXPECT_TRUE(engine.e.Apply(given));
    EXPECT_EQ(engine.e.triangles.triangleStyle, 1);
    EXPECT_EQ(engine.e.triangleOp, vis::IVDrawEngine::TriangleOp::None);
    // With its own override set, the given object replaces the stored one, and the two-sided style
    // also turns culling off in the span renderer.
    given.override_ = true;
    EXPECT_TRUE(engine.e.Apply(given));
    EXPECT_EQ(engine.e.triangleOp, vis::IVDrawEngine::TriangleOp::TwoSided);
    EXPECT_NE(engine.e.spans.ModeFlags() & vis::SpanRenderer::kNoCulling, 0);

    vis::IVParSTLData back;
    engine.e.ReadBack(back);
    EXPECT_EQ(back.triangleStyle, vis::IVParTriangle::kTwoSided);
    EXPECT_TRUE(back.override_);
    vis::IVPar plain;
    // A plain IVPar has the flags but no triangle, line, point or clip part to apply, so it is
    // refused.
    EXPECT_FALSE(engine.e.Apply(plain));
}

TEST(Parameters, ColoursFollowTheColourMode)
{
    Engine indexed(vis::IVDrawEngine::kIndexed, vis::SpanRenderer::kIndexed);
    vis::IVPalette& palette = indexed.e.palette.GetOrCreate();
    palette.SetEntry(5, PALETTEENTRY{200, 10, 10, 0});
    // A fourth component of 2 marks a palette index held in the first, so {5, 0, 0, 2} means entry
    // 5. Indexed mode maps {198, 12, 9} to it, being 2, 2 and 1 away from (200, 10, 10). The two
    // true colour modes turn the index back into that entry's colour, and mode 4 changes nothing.
    struct Case {
        int mode;
        Colour in, out;
    } cases[] = {
        {vis::IVDrawEngine::kIndexed, {198, 12, 9, 0}, {5, 0, 0, 2}},
        {vis::IVDrawEngine::kIndexed, {5, 0, 0, 2}, {5, 0, 0, 2}},
        {vis::IVDrawEngine::kTrueColour, {5, 0, 0, 2}, {200, 10, 10, 0}},
        {vis::IVDrawEngine::kTrueColourAlt, {5, 0, 0, 2}, {200, 10, 10, 0}},
        {vis::IVDrawEngine::kTrueColour, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {4, {5, 0, 0, 2}, {5, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        indexed.e.colourMode = c.mode;
        EXPECT_EQ(indexed.e.Convert(c.in), c.out) << c.mode;
    }
    // The converted colour reaches the buffer: an index byte in mode 1.
    indexed.e.colourMode = vis::IVDrawEngine::kIndexed;
    vis::IVParSTLData parameters;
    // Clipping is on by default and has to be off for the whole triangle to be drawn.
    parameters.clipOn = false;
    parameters.triangleColours[1] = parameters.triangleColours[2] = {198, 12, 9, 0};
    ASSERT_TRUE(indexed.e.Apply(parameters));
    const float n[3] = {0, 0, 1}, a[3] = {0, 0, 0}, b[3] = {8, 0, 0}, c[3] = {0, 8, 0};
    ASSERT_TRUE(indexed.e.DrawTriangle(n, a, b, c));
    // Row 1, column 1 of a buffer eight wide, a point inside the triangle.
    EXPECT_EQ(indexed.bytes[8 + 1], 5);
}

TEST(Parameters, TwoSidedTrianglesShadeBackFacesFromTheBackColours)
{
    Engine engine;
    vis::IVParTriangle t;
    t.triangleStyle = vis::IVParTriangle::kTwoSided;
    // Entries 1 and 2 colour the front and 3 and 4 the back. The normal used below has z = -1, so
    // the pixel must come from the 70, with red in bits 16 to 23.
    t.triangleColours = {Colour{0, 0, 0, 0}, Colour{9, 9, 9, 0}, Colour{9, 9, 9, 0}, Colour{70, 0, 0, 0},
                         Colour{70, 0, 0, 0}};
    ASSERT_TRUE(engine.e.Apply(t));
    const float away[3] = {0, 0, -1}, a[3] = {0, 0, 0}, b[3] = {8, 0, 0}, c[3] = {0, 8, 0};
    ASSERT_TRUE(engine.e.DrawTriangle(away, a, b, c));
    EXPECT_EQ(engine.pixels[8 + 1], 70 << 16);
    EXPECT_EQ(engine.e.spans.Front().start[0], 9); // the front pair is back
    t.triangleStyle = 1;
    // The stored override is false as well, so this Apply can change the style. Style 1 then drops
    // the back face and DrawTriangle returns false.
    t.override_ = false;
    ASSERT_TRUE(engine.e.Apply(t));
    EXPECT_FALSE(engine.e.DrawTriangle(away, a, b, c));
}

} // namespace
