// What the machine renderer draws with the renderer set's switches.
#include <gtest/gtest.h>

#include "../../tests/SceneTestSupport.h"
#include "RecordingRenderer.h"
#include "model/scene/core/Application.h"
#include "model/scene/render/RenderingContext.h"

using namespace CorvanCore;

namespace {

TEST(MachineRenderer, ShadedPlainAndFast)
{
    struct Case {
        bool fast, plain;
        int triangles; // shaded platform batches
        int wireframes; // line batches in one format of positions only
        int borders;    // coloured line batches
    };
    const Case cases[] = {{false, false, 1, 0, 1}, {false, true, 0, 1, 0}, {true, false, 0, 0, 1}, {true, true, 0, 0, 0}};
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
        int triangles = 0, wireframes = 0, borders = 0;
        for (const auto& b : backEnd.log.batches) {
            triangles += b.kind == 't' && b.format == IVVertexPN::kFvf && !b.vertices.empty();
            wireframes += b.kind == 'l' && b.format == IVVertexP::kFvf && !b.vertices.empty();
            borders += b.kind == 'l' && b.format == IVVertexPC::kFvf;
        }
        EXPECT_EQ(triangles, c.triangles) << c.fast << c.plain;
        EXPECT_EQ(wireframes, c.wireframes) << c.fast << c.plain;
        EXPECT_EQ(borders, c.borders) << c.fast << c.plain;
        // Nothing at all in the overlay pass.
        backEnd.log.Clear();
        FixedRenderingContext overlay;
        machine->Render(&overlay);
        EXPECT_TRUE(backEnd.log.batches.empty());
    }
}

} // namespace
