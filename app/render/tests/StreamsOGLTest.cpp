// The OpenGL vertex streams on Mesa: the kind chosen for each renderer id, the three drawing
// passes with the state put back after them, the windows and chunks and their counts,
// buffer names given back on Clear. Pictures by glReadPixels, state by glGet, drawn
// primitives by GL_PRIMITIVES_GENERATED queries.
#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "render/gl/StreamsOGL.h"

namespace {

using gltest::GlRig;
using gltest::Matte;

// Looks the entry point up on each call. The cast is unchecked, so the type argument has to be the
// function pointer type of the named function.
template <class F> F GlEntry(const char* name)
{
    return reinterpret_cast<F>(eglGetProcAddress(name));
}

// Primitives OpenGL generated between construction and Count.
class PrimitiveCounter {
public:
    PrimitiveCounter()
    {
        GlEntry<PFNGLGENQUERIESPROC>("glGenQueries")(1, &m_query);
        GlEntry<PFNGLBEGINQUERYPROC>("glBeginQuery")(GL_PRIMITIVES_GENERATED, m_query);
    }
    ~PrimitiveCounter() { GlEntry<PFNGLDELETEQUERIESPROC>("glDeleteQueries")(1, &m_query); }
    GLuint Count()
    {
        GlEntry<PFNGLENDQUERYPROC>("glEndQuery")(GL_PRIMITIVES_GENERATED);
        GLuint n = 0;
        GlEntry<PFNGLGETQUERYOBJECTUIVPROC>("glGetQueryObjectuiv")(m_query, GL_QUERY_RESULT, &n);
        return n;
    }

private:
    GLuint m_query = 0;
};

// Leaves the target with nothing bound, so a binding the caller had there is lost. The size starts
// at -1, which no expected size equals, so a query that writes nothing shows as a mismatch.
GLint BufferBytes(GLenum target, GLuint name)
{
    OGLBufferObjects().BindBuffer(target, name);
    GLint size = -1;
    GlEntry<PFNGLGETBUFFERPARAMETERIVPROC>("glGetBufferParameteriv")(target, GL_BUFFER_SIZE, &size);
    OGLBufferObjects().BindBuffer(target, 0);
    return size;
}

// A real dynamic stream that also notes the count of every block it draws.
template <class V> class CountingDynamic : public IVVertexStreamDynamicOGL<V> {
public:
    using IVVertexStreamDynamicOGL<V>::IVVertexStreamDynamicOGL;
    // Notes the count and hands the block on unchanged, so the primitive counts are those of the
    // real stream.
    void DrawVertices(const V* data, GLsizei count, const void* unused, bool fromBufferObject) override
    {
        draws.push_back(count);
        IVVertexStreamDynamicOGL<V>::DrawVertices(data, count, unused, fromBufferObject);
    }
    std::vector<GLsizei> draws;
};

IVVertexPNC Pnc(float x, float y, uint8_t r, uint8_t g, uint8_t b)
{
    return IVVertexPNC{{x, y, 0.f}, {0.f, 0.f, 1.f}, {r, g, b, 255}};
}

IVVertexPN Pn(float x, float y, float z = 0.f)
{
    return IVVertexPN{{x, y, z}, {0.f, 0.f, 1.f}};
}

// A null stream gives false too, as dynamic_cast of a null pointer yields null.
template <class Want, class V> bool Is(const std::unique_ptr<IIVVertexStream<V>>& stream)
{
    return dynamic_cast<Want*>(stream.get()) != nullptr;
}

// Ids 3 and 4 get vertex arrays even where the driver offers buffer objects; id 5 gets buffer
// objects, and falls back to vertex arrays where the driver has none.
TEST(StreamsOGL, TheKindFollowsTheRendererIdAndBufferObjects)
{
    struct Case {
        int typeId;
        bool bufferObjects;
        bool expectVbo;
    } cases[] = {{3, true, false}, {4, true, false}, {5, true, true}, {5, false, false}};
    for (const Case& c : cases) {
        // The driver is reset and its options set before the rig is built, so that no case runs on
        // the options of the one before.
        gltest::ResetDriver();
        hvn::win::WglDriverOptions options;
        options.bufferObjects = c.bufferObjects;
        hvn::win::SetWglDriverOptions(options);
        GlRig rig(c.typeId, false);
        ASSERT_NE(rig.render, nullptr) << c.typeId;
        using V = IVVertexPN;
        std::unique_ptr<IIVVertexStream<V>> dynamic(CreateVertexStream<V>(rig.render, true, true));
        std::unique_ptr<IIVVertexStream<V>> shared(CreateVertexStream<V>(rig.render, false, true));
        std::unique_ptr<IIVVertexStream<V>> plain(CreateVertexStream<V>(rig.render, false, false));
        EXPECT_TRUE(Is<IVVertexStreamDynamicOGL<V>>(dynamic)) << "dynamic wins over shared";
        if (c.expectVbo) {
            EXPECT_TRUE(Is<IVVertexStreamStaticSharedVBOOGL<V>>(shared));
            EXPECT_TRUE(Is<IVVertexStreamStaticVBOOGL<V>>(plain));
            // A chunk of buffer-object vertices holds 12000 of them.
            plain->BeginTriangles();
            // The first triangle is added before GetChunk(0) is asked for, as the chunk has to
            // exist. The second goes in after the reference is taken and must land in the same
            // chunk, hence 2 * 3 = 6 vertices at the end.
            plain->AddTriangle(Pn(0, 0), Pn(0, 1), Pn(1, 0));
            auto& chunk = static_cast<IVVertexStreamStaticVBOOGL<V>*>(plain.get())->GetChunk(0);
            plain->AddTriangle(Pn(0, 0), Pn(0, 1), Pn(1, 0));
            plain->End();
            EXPECT_EQ(chunk.GetCount(), 6u);
            EXPECT_EQ(BufferBytes(GL_ARRAY_BUFFER_ARB, chunk.GetName()), GLint(6 * sizeof(V)));
        } else {
            EXPECT_TRUE(Is<IVVertexStreamStaticSharedVAROGL<V>>(shared)) << c.typeId;
            EXPECT_TRUE(Is<IVVertexStreamStaticVAROGL<V>>(plain)) << c.typeId;
        }
    }
    // No OpenGL renderer, no OpenGL stream.
    EXPECT_EQ(CreateVertexStreamOGL<IVVertexPN>(false, false, nullptr), nullptr);
}

// fill and wire go to the stream, twoSided to the render. turned exchanges two corners so that the
// triangle shows its back. inside is the colour expected at pixel (14, 14).
struct PassCase {
    const char* what;
    bool fill, wire, twoSided, turned;
    COLORREF inside, edge; // edge: on the left side of the triangle
};

TEST(StreamsOGL, PassesDrawFillBackAndWireAndPutTheStateBack)
{
    const COLORREF black = RGB(0, 0, 0);
    const PassCase cases[] = {
        {"fill facing", true, false, false, false, RGB(200, 0, 0), RGB(200, 0, 0)},
        {"turned away, two-sided: back material", true, false, true, true, RGB(0, 0, 255), RGB(0, 0, 255)},
        {"turned away, culled", true, false, false, true, black, black},
        {"wire only", false, true, false, false, black, RGB(0, 255, 0)},
    };
    for (const PassCase& c : cases) {
        GlRig rig(kRenderOpenGLBufferObjects);
        ASSERT_NE(rig.render, nullptr);
        // Without specular light the lit colours can be compared with fixed values. ApplyLights
        // comes after the change, which is made in the render's own fields.
        for (float& s : rig.render->headLight.specular)
            s = 0.f;
        rig.render->ApplyLights();
        rig.render->SetFrontMaterial(Matte(1.f, 1.f, 1.f));
        rig.render->SetBackMaterial(Matte(0.f, 0.f, 1.f));
        rig.render->twoSided = c.twoSided;
        // Culling on and a current colour unlike OpenGL's defaults (off, white), so that a stream
        // which reset the state instead of restoring it would be noticed.
        glEnable(GL_CULL_FACE);
        glColor4f(0.25f, 0.5f, 0.75f, 1.f);
        GLboolean cullBefore = glIsEnabled(GL_CULL_FACE);
        GLfloat diffuseBefore[4];
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuseBefore);

        std::unique_ptr<IIVVertexStream<IVVertexPNC>> stream(
            CreateVertexStream<IVVertexPNC>(rig.render, false, false));
        stream->fill = c.fill;
        stream->wire = c.wire;
        // COLORREF has green in the second byte, so this is RGB(0, 255, 0).
        stream->wireColour = 0x0000FF00u;
        stream->BeginTriangles();
        // A right triangle with its corner at (4, 4), 46 wide and 36 high. Pixel (14, 14) lies
        // inside, as 10/46 + 10/36 is about 0.5 and below 1; the left side runs along column 4,
        // past row 20. The order a, b, d faces the viewer, and exchanging b and d turns it away.
        IVVertexPNC a = Pnc(4, 4, 200, 0, 0), b = Pnc(4, 40, 200, 0, 0), d = Pnc(50, 4, 200, 0, 0);
        if (c.turned)
            stream->AddTriangle(a, d, b);
        else
            stream->AddTriangle(a, b, d);
        stream->End();

        EXPECT_TRUE(gltest::Near(GlRig::Pixel(14, 14), c.inside)) << c.what << std::hex << " " << GlRig::Pixel(14, 14);
        // The left side lies exactly on x = 4, so a line may come out in column 3 or 4 and a fill
        // may start in column 4 or 5. Either neighbour is accepted.
        const COLORREF edge = GlRig::Pixel(4, 20);
        if (c.wire)
            EXPECT_GT(std::max(GetGValue(GlRig::Pixel(3, 20)), GetGValue(edge)), 100) << c.what;
        else
            EXPECT_TRUE(gltest::Near(edge, c.edge) || gltest::Near(GlRig::Pixel(5, 20), c.edge)) << c.what;

        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), cullBefore) << c.what;
        GLint modes[2];
        glGetIntegerv(GL_POLYGON_MODE, modes);
        EXPECT_EQ(modes[0], GL_FILL);
        EXPECT_EQ(modes[1], GL_FILL);
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites);
        GLfloat colour[4], diffuse[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[1], 0.5f) << c.what;
        // The vertices' red is 200/255, about 0.78, while the material set before the stream has
        // 1. A vertex colour left behind in the material would show here.
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(diffuse[i], diffuseBefore[i]) << c.what;
        EXPECT_FLOAT_EQ(rig.render->frontMaterial.diffuse.r, 1.f) << "the render's own material is kept";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// One triangle, red in front and blue behind, drawn facing and then turned away by exchanging two
// corners. A separate pass for the back faces would raise the count to 2, so the single run has to
// pick the right material by itself.
TEST(StreamsOGL, BackFacesLitInTheFillPassShowTheBackMaterialInOneRun)
{
    for (const bool turned : {false, true}) {
        GlRig rig(kRenderOpenGLBufferObjects);
        ASSERT_NE(rig.render, nullptr);
        for (float& s : rig.render->headLight.specular)
            s = 0.f;
        rig.render->ApplyLights();
        rig.render->SetFrontMaterial(Matte(1.f, 0.f, 0.f));
        rig.render->SetBackMaterial(Matte(0.f, 0.f, 1.f));
        rig.render->twoSided = true;
        std::unique_ptr<IIVVertexStream<IVVertexPN>> stream(CreateVertexStream<IVVertexPN>(rig.render, true, false));
        PrimitiveCounter counter;
        stream->BeginTriangles();
        if (turned)
            stream->AddTriangle(Pn(4, 4), Pn(50, 4), Pn(4, 40));
        else
            stream->AddTriangle(Pn(4, 4), Pn(4, 40), Pn(50, 4));
        stream->End();
        EXPECT_EQ(counter.Count(), 1u) << "one run over the vertices";
        const COLORREF inside = GlRig::Pixel(14, 14);
        EXPECT_GT(turned ? GetBValue(inside) : GetRValue(inside), 150) << turned << std::hex << " " << inside;
        EXPECT_LT(turned ? GetRValue(inside) : GetBValue(inside), 50) << turned << std::hex << " " << inside;
        // Starts at 1 so that a query which writes nothing cannot pass for a restored 0.
        GLint twoSide = 1;
        glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
        EXPECT_EQ(twoSide, 0) << "the light model is put back";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// Colours per vertex colour the lit surface wholly, in the ambient light as in the
// diffuse one: the material set before the stream (a part's red) leaves no trace.
TEST(StreamsOGL, VertexColoursAreTheSurfacesColourInTheAmbientLightToo)
{
    GlRig rig(kRenderOpenGLBufferObjects);
    ASSERT_NE(rig.render, nullptr);
    IVMaterial red = Matte(1.f, 0.f, 0.f);
    // Under the 0.4 ambient light set below, this red would add 255 * 0.4 = 102 to the red
    // channel. The test allows at most 1, so a trace of it is seen.
    red.ambient = {1.f, 0.f, 0.f, 1.f};
    rig.render->SetFrontMaterial(red);
    const GLfloat ambient[4] = {0.4f, 0.4f, 0.4f, 1.f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    for (const bool facing : {true, false}) {
        // Wiped in each round, so that the picture of the facing triangle cannot stand in for the
        // second one.
        rig.surface->Clear(RGB(0, 0, 0), true, true);
        std::unique_ptr<IIVVertexStream<IVVertexPNC>> stream(
            CreateVertexStream<IVVertexPNC>(rig.render, true, false));
        stream->BeginTriangles();
        // Turned from the light the triangle shows by the ambient light alone.
        IVVertexPNC a = Pnc(4, 4, 0, 200, 200), b = Pnc(4, 40, 0, 200, 200), d = Pnc(50, 4, 0, 200, 200);
        for (IVVertexPNC* v : {&a, &b, &d}) {
            v->normal[0] = facing ? 0.f : 1.f;
            v->normal[2] = facing ? 1.f : 0.f;
        }
        stream->AddTriangle(a, b, d);
        stream->End();
        const COLORREF inside = GlRig::Pixel(14, 14);
        EXPECT_LE(GetRValue(inside), 1) << facing << std::hex << " " << inside;
        // The ambient light alone gives 200 * 0.4 = 80, so a limit of 60 leaves some room and
        // still tells the surface from black.
        EXPECT_GE(GetGValue(inside), 60) << facing << std::hex << " " << inside;
        EXPECT_NEAR(GetGValue(inside), GetBValue(inside), 1) << facing;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Position-only vertices carry no normal and no colour, so without the light mode the picture must
// show the current colour and ignore the red material.
TEST(StreamsOGL, PositionsOnlyDrawUnlitUnlessTheLightModeIsOn)
{
    GlRig rig(kRenderOpenGLVertexArrays);
    ASSERT_NE(rig.render, nullptr);
    rig.render->SetFrontMaterial(Matte(1.f, 0.f, 0.f));
    glColor3ub(0, 255, 0);
    std::unique_ptr<IIVVertexStream<IVVertexP>> stream(CreateVertexStream<IVVertexP>(rig.render, true, false));
    stream->BeginTriangles();
    stream->AddTriangle({{4, 4, 0}}, {{4, 40, 0}}, {{50, 4, 0}});
    stream->End();
    EXPECT_EQ(GlRig::Pixel(14, 14), RGB(0, 255, 0)) << "current colour, no lighting";

    rig.surface->Clear(RGB(0, 0, 0), true, true);
    rig.render->SetLightMode(true, 1.f);
    stream->BeginTriangles();
    stream->AddTriangle({{4, 4, 0}}, {{4, 40, 0}}, {{50, 4, 0}});
    stream->End();
    EXPECT_NE(GlRig::Pixel(14, 14), RGB(0, 255, 0)) << "lit by the material";
}

TEST(StreamsOGL, DynamicWindowsDrawNineThousandAtATimeAndOnceInTheTransparencyPass)
{
    for (int typeId : {kRenderOpenGLVertexArrays, kRenderOpenGLBufferObjects}) {
        GlRig rig(typeId);
        ASSERT_NE(rig.render, nullptr);
        CountingDynamic<IVVertexPN> stream(rig.render, typeId == kRenderOpenGLBufferObjects);
        stream.End();
        EXPECT_TRUE(stream.draws.empty()) << "an empty End draws nothing";
        stream.BeginTriangles();
        PrimitiveCounter counter;
        // 3000 * 3 = 9000 vertices fill the window exactly. A full window is not drawn until
        // something more is added or End comes, so draws is still empty after the loop.
        for (int i = 0; i < 3000; ++i)
            stream.AddTriangle(Pn(1, 1), Pn(1, 2), Pn(2, 1));
        EXPECT_TRUE(stream.draws.empty());
        stream.End();
        stream.End();
        EXPECT_EQ(stream.draws, std::vector<GLsizei>({9000})) << typeId;
        EXPECT_EQ(counter.Count(), 3000u) << typeId;
        EXPECT_FALSE(stream.HasData());

        // Lines renew the window every 4500; the 4501st starts a second block.
        stream.draws.clear();
        stream.BeginLines();
        for (int i = 0; i < 4501; ++i)
            stream.AddLine(Pn(1, 1), Pn(1, 2));
        stream.End();
        EXPECT_EQ(stream.draws, std::vector<GLsizei>({9000, 2}));

        // In the transparency pass a block is drawn once, whatever the flags.
        stream.draws.clear();
        // Wire and two sides ask for further passes over a block; outside the bracket the same
        // flags give the 2 and 3 runs counted further down.
        stream.wire = true;
        rig.render->twoSided = true;
        rig.render->BeginTransparency(false);
        PrimitiveCounter once;
        stream.BeginTriangles();
        stream.AddTriangle(Pn(1, 1), Pn(1, 2), Pn(2, 1));
        stream.End();
        EXPECT_EQ(once.Count(), 1u);
        rig.render->EndTransparency();
        {
            // Lights of one colour: the back faces are lit in the fill pass.
            PrimitiveCounter passes;
            // No BeginTriangles here: the stream keeps its primitive kind past End.
            stream.AddTriangle(Pn(1, 1), Pn(1, 2), Pn(2, 1));
            stream.End();
            EXPECT_EQ(passes.Count(), 2u) << "fill with both faces, and wire";
        }
        // With the counter light's diffuse changed, the lights no longer have one colour. The back
        // faces cannot share the fill pass then and get their own: 1 + 1 + 1 = 3.
        rig.render->counterLight.diffuse[0] = 0.5f;
        PrimitiveCounter passes;
        stream.AddTriangle(Pn(1, 1), Pn(1, 2), Pn(2, 1));
        stream.End();
        EXPECT_EQ(passes.Count(), 3u) << "fill, back and wire";
    }
}

TEST(StreamsOGL, StaticChunksHoldTwelveThousandVerticesAndGoOnClear)
{
    GlRig rig(kRenderOpenGLBufferObjects);
    ASSERT_NE(rig.render, nullptr);
    using V = IVVertexPN;
    IVVertexStreamStaticVBOOGL<V> plain(rig.render);
    plain.Render(); // empty: nothing, not even a state save
    EXPECT_FALSE(plain.HasData());
    plain.End();
    EXPECT_FALSE(plain.HasData()) << "End with nothing added stores nothing";
    plain.BeginTriangles();
    // 4000 * 3 = 12000 vertices fill the first chunk to its last place. HasData is true even
    // before End, unlike in a shared stream, which reports nothing until its first flush.
    for (int i = 0; i < 4000; ++i)
        plain.AddTriangle(Pn(1, 1), Pn(1, 2), Pn(2, 1));
    EXPECT_TRUE(plain.HasData());
    plain.End();
    ASSERT_EQ(plain.ChunkCount(), 1u);
    EXPECT_EQ(plain.GetChunk(0).GetCount(), 12000u);
    EXPECT_EQ(BufferBytes(GL_ARRAY_BUFFER_ARB, plain.GetChunk(0).GetName()), GLint(12000 * sizeof(V)));
    plain.End();
    EXPECT_EQ(plain.ChunkCount(), 1u) << "a second End changes nothing";
    plain.AddTriangle(Pn(1, 1), Pn(1, 2), Pn(2, 1));
    plain.End();
    ASSERT_EQ(plain.ChunkCount(), 2u) << "the 4001st triangle starts a second chunk";
    EXPECT_EQ(plain.GetChunk(1).GetCount(), 3u);
    {
        PrimitiveCounter counter;
        plain.Render();
        EXPECT_EQ(counter.Count(), 4001u);
    }
    {
        // Stored geometry draws its passes also in the transparency pass.
        rig.render->BeginTransparency(false);
        // Fill and wire each run over the 4001 triangles, 8002 in all, where a dynamic stream
        // would draw its block once.
        plain.wire = true;
        PrimitiveCounter counter;
        plain.Render();
        EXPECT_EQ(counter.Count(), 2 * 4001u);
        rig.render->EndTransparency();
    }
    // The names are copied first, as Clear drops the chunks they are read from.
    const GLuint first = plain.GetChunk(0).GetName(), second = plain.GetChunk(1).GetName();
    plain.Clear();
    EXPECT_FALSE(plain.HasData());
    EXPECT_FALSE(OGLBufferObjects().IsBuffer(first));
    EXPECT_FALSE(OGLBufferObjects().IsBuffer(second));
}

// Repeated vertices are stored once and reached by index. With buffer objects the sizes are asked
// of OpenGL, with vertex arrays the chunk's own fields are read.
TEST(StreamsOGL, SharedChunksWeldVerticesAndIndexThem)
{
    struct Case {
        int typeId;
    } cases[] = {{kRenderOpenGLBufferObjects}, {kRenderOpenGLVertexArrays}};
    for (const Case& c : cases) {
        GlRig rig(c.typeId);
        ASSERT_NE(rig.render, nullptr);
        using V = IVVertexPN;
        std::unique_ptr<IIVVertexStream<V>> stream(CreateVertexStream<V>(rig.render, false, true));
        stream->BeginTriangles();
        PrimitiveCounter counter;
        // The 10000 triangles have the same three corners, which makes 3 vertices and 30000
        // indices. They stay in one chunk: distinct vertices fill it, not indices.
        for (int i = 0; i < 10000; ++i)
            stream->AddTriangle(Pn(1, 1), Pn(1, 2), Pn(2, 1));
        EXPECT_FALSE(stream->HasData()) << "a shared chunk is stored at its first flush";
        stream->End();
        EXPECT_EQ(counter.Count(), 10000u);
        if (c.typeId == kRenderOpenGLBufferObjects) {
            auto* shared = static_cast<IVVertexStreamStaticSharedVBOOGL<V>*>(stream.get());
            ASSERT_EQ(shared->ChunkCount(), 1u);
            EXPECT_EQ(shared->GetChunk(0).GetCount(), 3u);
            EXPECT_EQ(shared->GetChunk(0).GetIndexCount(), 30000u);
            // 30000 indices of two bytes each.
            EXPECT_EQ(BufferBytes(GL_ELEMENT_ARRAY_BUFFER_ARB, shared->GetChunk(0).GetElementName()), 60000);
            EXPECT_EQ(BufferBytes(GL_ARRAY_BUFFER_ARB, shared->GetChunk(0).GetName()), GLint(3 * sizeof(V)));
            const GLuint vertices = shared->GetChunk(0).GetName(), indices = shared->GetChunk(0).GetElementName();
            stream->Clear();
            EXPECT_FALSE(OGLBufferObjects().IsBuffer(vertices));
            EXPECT_FALSE(OGLBufferObjects().IsBuffer(indices));
        } else {
            auto* shared = static_cast<IVVertexStreamStaticSharedVAROGL<V>*>(stream.get());
            ASSERT_EQ(shared->ChunkCount(), 1u);
            EXPECT_EQ(shared->GetChunk(0).count, 3u);
            EXPECT_EQ(shared->GetChunk(0).indices.size(), 30000u);
            stream->Clear();
        }
        EXPECT_FALSE(stream->HasData());

        // 12001 distinct points fill one chunk and start another.
        stream->BeginPoints();
        // x and y repeat every 60 * 40 = 2400 points and z alone keeps them apart: points 0 and
        // 2400 both lie at (0, 0), but at z 0 and 0.024. Welded together they would not fill a
        // chunk.
        for (int i = 0; i < 12001; ++i)
            stream->AddPoint(Pn(float(i % 60), float(i / 60 % 40), float(i) * 1e-5f));
        stream->End();
        if (c.typeId == kRenderOpenGLBufferObjects)
            EXPECT_EQ(static_cast<IVVertexStreamStaticSharedVBOOGL<V>*>(stream.get())->ChunkCount(), 2u);
        else
            EXPECT_EQ(static_cast<IVVertexStreamStaticSharedVAROGL<V>*>(stream.get())->ChunkCount(), 2u);
    }
}

} // namespace
