// The keyed container set on OpenGL (Mesa): each key's stream made and filled at its first
// draw, static streams only drawn after, and a refill per key after the streams were let go.
#include <map>

#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "render/mesh/VertexContainerSet.h"

namespace {

class Surfaces : public IVVertexContainerSet<const int*, IVVertexPN> {
public:
    std::map<const int*, int> fills;
    void Fill(IIVVertexStream<IVVertexPN>& stream, const int* key) override
    {
        ++fills[key];
        const float x = float(*key);
        stream.BeginTriangles();
        stream.AddTriangle({{x, 4, 0}, {0, 0, 1}}, {{x, 40, 0}, {0, 0, 1}}, {{x + 40, 4, 0}, {0, 0, 1}});
        stream.End();
    }
};

TEST(VertexContainerSet, EachKeyFillsAtItsFirstDrawAndAfterTheStreamsWereReleased)
{
    gltest::GlRig rig(kRenderOpenGLBufferObjects);
    ASSERT_NE(rig.render, nullptr);
    const int a = 4, b = 60;
    for (bool dynamic : {false, true}) {
        SCOPED_TRACE(dynamic);
        Surfaces set;
        set.SetDynamic(dynamic);
        const int* unknown = &a;
        EXPECT_EQ(set.CreateStream(rig.render, unknown), nullptr) << "not drawn yet";
        for (int round = 0; round < 2; ++round) {
            set.Draw(rig.render, &a, false);
            set.Draw(rig.render, &b, true);
        }
        EXPECT_EQ(set.fills[&a], dynamic ? 2 : 1);
        EXPECT_EQ(set.fills[&b], dynamic ? 2 : 1);
        ASSERT_NE(set.GetStream(&a), nullptr);

        set.ReleaseStreams();
        EXPECT_EQ(set.GetStream(&a), nullptr);
        set.fills.clear();
        for (int round = 0; round < 2; ++round) {
            set.Draw(rig.render, &a, false);
            set.Draw(rig.render, &b, false);
        }
        EXPECT_EQ(set.fills[&a], dynamic ? 2 : 1);
        EXPECT_EQ(set.fills[&b], dynamic ? 2 : 1);
    }
}

} // namespace
