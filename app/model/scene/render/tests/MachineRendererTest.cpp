// What the machine renderer draws with the renderer set's switches.
#include <algorithm>

#include <gtest/gtest.h>

#include "../../tests/SceneTestSupport.h"
#include "RecordingRenderer.h"
#include "model/scene/core/Application.h"
#include "model/scene/render/RenderingContext.h"

using namespace CorvanCore;

namespace {

bool FirstColour(const scenetest::Batch& b, uint8_t r, uint8_t g, uint8_t bl)
{
    return !b.vertices.empty() && b.vertices[0].colour[0] == r && b.vertices[0].colour[1] == g &&
           b.vertices[0].colour[2] == bl;
}

TEST(MachineRenderer, ShadedPlainAndFast)
{
    struct Case {
        bool fast, plain;
        int triangles;  // shaded platform batches
        int wireframes; // line batches in one format of positions only
        int borders;    // coloured line batches (the closed plate's is empty)
        int envelopes;  // line batches in the "build_envelope" white
    };
    const Case cases[] = {
        {false, false, 1, 0, 1, 1}, {false, true, 0, 1, 0, 0}, {true, false, 0, 0, 1, 1}, {true, true, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        scenetest::RecordingBackEnd backEnd;
        Application app;
        auto* machine = new scenetest::Machine;
        app.GetDatabase()->MoveItemToDataSet(app.GetDatabase()->GetMainDataSet(), machine, false);
        app.GetRenderers()->SetFastDraw(c.fast);
        app.GetRenderers()->SetPlainMachine(c.plain);
        FixedRenderingContext context;
        context.renderer = backEnd.renderer;
        machine->Render(&context);
        int triangles = 0, wireframes = 0, borders = 0, envelopes = 0;
        for (const auto& b : backEnd.log.batches) {
            triangles += b.kind == 't' && b.format == IVVertexPN::kFvf && !b.vertices.empty();
            wireframes += b.kind == 'l' && b.format == IVVertexP::kFvf && !b.vertices.empty();
            const bool envelope = FirstColour(b, 255, 255, 255);
            borders += b.kind == 'l' && b.format == IVVertexPC::kFvf && !envelope;
            envelopes += b.kind == 'l' && b.format == IVVertexPC::kFvf && envelope;
        }
        EXPECT_EQ(triangles, c.triangles) << c.fast << c.plain;
        EXPECT_EQ(wireframes, c.wireframes) << c.fast << c.plain;
        EXPECT_EQ(borders, c.borders) << c.fast << c.plain;
        EXPECT_EQ(envelopes, c.envelopes) << c.fast << c.plain;
        // Nothing at all in the overlay pass.
        backEnd.log.Clear();
        FixedRenderingContext overlay;
        machine->Render(&overlay);
        EXPECT_TRUE(backEnd.log.batches.empty());
    }
}

// The envelope only when the context asks for it: a box as its twelve edges, a cylinder
// as 72 steps of 5 degrees with an upright line after every 18th, from the positive x side.
TEST(MachineRenderer, BuildEnvelopeBoxAndCylinder)
{
    struct Case {
        int32_t shape;
        bool asked;
        size_t vertices;
    };
    for (const Case& c : {Case{0, true, 24}, Case{1, true, 2 * (72 * 2 + 4)}, Case{0, false, 0}}) {
        scenetest::RecordingBackEnd backEnd;
        Application app;
        auto* machine = new scenetest::Machine;
        MSAXMachinePlatform& platform = machine->definition.GetPlatform();
        platform.shape = c.shape;
        platform.position = {1000, 2000, 3000};
        platform.envelope.Dx = platform.envelope.Dy = 40000;
        platform.envelope.Dz = 50000;
        platform.envelope.D = 40000;
        machine->SetNeedsUpdate(true);
        app.GetDatabase()->MoveItemToDataSet(app.GetDatabase()->GetMainDataSet(), machine, false);
        app.GetRenderers()->SetFastDraw(true); // border and envelope only
        FixedRenderingContext context;
        context.renderer = backEnd.renderer;
        context.regularMode = c.asked;
        machine->Render(&context);
        const scenetest::Batch* envelope = nullptr;
        for (const auto& b : backEnd.log.batches)
            if (b.kind == 'l' && FirstColour(b, 255, 255, 255))
                envelope = &b;
        if (c.vertices == 0) {
            EXPECT_EQ(envelope, nullptr);
            continue;
        }
        ASSERT_NE(envelope, nullptr) << c.shape;
        const auto& v = envelope->vertices;
        ASSERT_EQ(v.size(), c.vertices) << c.shape;
        float zMin = v[0].position[2], zMax = zMin;
        for (const auto& p : v)
            zMin = std::min(zMin, p.position[2]), zMax = std::max(zMax, p.position[2]);
        EXPECT_EQ(zMin, 3000.f);
        EXPECT_EQ(zMax, 3000.f + machine->definition.GetBuildHeight());
        if (c.shape == 1) {
            const float r = machine->definition.GetPlatformRadius();
            EXPECT_NEAR(v[0].position[0], 1000.f + r, 0.01f); // angle 0 on the positive x side
            EXPECT_NEAR(v[0].position[1], 2000.f, 0.01f);
            // The first upright line closes step 18, at 90 degrees.
            EXPECT_NEAR(v[72].position[0], 1000.f, 0.5f);
            EXPECT_NEAR(v[72].position[1], 2000.f + r, 0.5f);
            EXPECT_NEAR(v[73].position[2], zMax, 0.01f);
        } else {
            float xMax = 0;
            for (const auto& p : v)
                xMax = std::max(xMax, p.position[0]);
            EXPECT_EQ(xMax, 1000.f + machine->definition.GetPlatformSizeX());
        }
    }
}

} // namespace
