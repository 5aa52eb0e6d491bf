// The data set's grid: its defaults, its half-size from the scene box, its lines on a
// recording back-end and its element in the project file.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../tests/SaxTestSupport.h"
#include "RecordingRenderer.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/GridParameters.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/render/GridDrawing.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

using namespace CorvanCore;

namespace {

// Exercises the grid parameters alone, then through DrawGrid on a recording back-end, and last
// through the XML writer and reader. The extent is the half-size of the grid around the origin:
// AdaptToBox computes it from a box, GetBox turns it back into a box, and DrawGrid places lines
// within it. The file leaves it out, so a grid that is read or copied starts from the default. The
// drawing test takes its parameters from the data set, which creates them when they are first
// asked for.
TEST(Grid, ExtentFollowsTheSceneBoxInWholePeriods)
{
    struct Case {
        const char* what;
        IntegerBox box;
        int32_t size, thick;
        bool autoExtend;
        int32_t extent;
    };
    // The period is the spacing times the thick-line count, or the spacing alone without thick
    // lines. In the first case it is 10000 * 10 = 100000 and the farthest bound, 90000, moves out
    // to 100000. A bound exactly on 100000 goes one period further, to 200000. The large period,
    // 2000000000 * 10, is limited to INT32_MAX.
    const Case cases[] = {
        {"bounds inside periods", {-37000, 45000, 12000, 90000, 0, 0}, 10000, 10, true, 100000},
        {"bounds on periods move out", {0, 100000, 0, 100000, 0, 0}, 10000, 10, true, 200000},
        {"no thick lines: the spacing", {-37000, 45000, 12000, 48000, 0, 0}, 10000, 0, true, 50000},
        {"empty box", IntegerBox(), 10000, 10, true, 0},
        {"auto extend off", {0, 1, 0, 1, 0, 0}, 10000, 10, false, 1000000},
        {"no spacing", {0, 1, 0, 1, 0, 0}, 0, 10, true, 1000000},
        {"negative spacing", {0, 1, 0, 1, 0, 0}, -5, 10, true, 1000000},
        // size times thick lines beyond 32 bits.
        {"large period", {0, 1, 0, 1, 0, 0}, 2000000000, 10, true, INT32_MAX},
    };
    for (const Case& c : cases) {
        // A new grid for each case, so the cases that compute nothing show the default extent of
        // 1000000 and not the previous result.
        GridParameters grid;
        grid.size = c.size;
        grid.thickLines = c.thick;
        grid.autoExtend = c.autoExtend;
        grid.AdaptToBox(c.box);
        EXPECT_EQ(grid.extent, c.extent) << c.what;
    }
    GridParameters grid;
    grid.extent = 0;
    IntegerBox box;
    grid.GetBox(box);
    // With extent 0 the box stays empty, so a grid without size adds nothing to a scene box.
    EXPECT_FALSE(box.IsNonEmpty());
    grid.extent = 500;
    grid.height = 7;
    grid.GetBox(box);
    EXPECT_EQ(box, IntegerBox(-500, 500, -500, 500, 7, 7));
}

// The x of the lines parallel to y (first half of a batch's lines) by batch.
std::vector<std::vector<float>> LinesAcrossX(const scenetest::Transcript& log)
{
    std::vector<std::vector<float>> out;
    for (const scenetest::Batch& b : log.batches) {
        std::vector<float> xs;
        // Vertices come in pairs, one pair a line, and equal x at both ends means parallel to y.
        // Testing i + 1 against the size avoids the wrap-around that size() - 1 would have on an
        // empty batch.
        for (size_t i = 0; i + 1 < b.vertices.size(); i += 2)
            if (b.vertices[i].position[0] == b.vertices[i + 1].position[0])
                xs.push_back(b.vertices[i].position[0]);
        // Pushed even when empty, so positions in the result match the batches; the "all thick"
        // case expects an empty thin batch.
        out.push_back(xs);
    }
    return out;
}

TEST(Grid, LinesThinThickAndAxesAtTheGridHeight)
{
    // The set and the grid below are references into the application's database, so the
    // application has to outlive them.
    Application app;
    DataSet& set = *app.GetDatabase()->GetActiveDataSet();
    scenetest::RecordingBackEnd backEnd;
    ClipPlaneState clip;
    InitClipPlaneState(clip, backEnd.renderer);
    FixedRenderingContext context;
    context.renderer = backEnd.renderer;
    context.clipPlanes = &clip;
    GridParameters& grid = *GetOrCreateGridParameters(set);
    EXPECT_FALSE(grid.visible);
    DrawGrid(set, &context);
    EXPECT_TRUE(backEnd.log.batches.empty()) << "a new data set shows no grid";

    struct Case {
        const char* what;
        int32_t size, thick;
        bool axes;
        std::vector<std::vector<float>> lines; // x of the lines along y: thin, thick, axes
    };
    // Extent 45 with spacing 10 leaves four lines a side, 10 to 40, each positive one before its
    // mirror image. With every second line thick, 20 and 40 change batch. The origin line goes to
    // the axes batch, or leads the thick lines when the axes are off. Without spacing there is no
    // batch at all.
    const Case cases[] = {
        {"every second thick", 10, 2, true, {{10, -10, 30, -30}, {20, -20, 40, -40}, {0}}},
        {"no thick lines", 10, 0, true, {{10, -10, 20, -20, 30, -30, 40, -40}, {0}}},
        {"all thick", 10, 1, true, {{}, {10, -10, 20, -20, 30, -30, 40, -40}, {0}}},
        {"no axes: the origin line", 10, 2, false, {{10, -10, 30, -30}, {0, 20, -20, 40, -40}}},
        {"no spacing", 0, 2, true, {}},
    };
    for (const Case& c : cases) {
        grid.visible = true;
        grid.size = c.size;
        grid.thickLines = c.thick;
        grid.axisVisible = c.axes;
        grid.height = 3;
        grid.extent = 45;
        // The log accumulates, so without this each case would also see the batches of the one
        // before.
        backEnd.log.Clear();
        DrawGrid(set, &context);
        EXPECT_EQ(LinesAcrossX(backEnd.log), c.lines) << c.what;
        for (const scenetest::Batch& b : backEnd.log.batches)
            for (const scenetest::Vertex& v : b.vertices)
                ASSERT_EQ(v.position[2], 3) << c.what;
    }
    // A tiny spacing over a huge extent stops at the line limit.
    grid.size = 1;
    grid.thickLines = 0;
    grid.axisVisible = true;
    // Spacing 1 would ask for two billion lines on each side.
    grid.extent = 2000000000;
    backEnd.log.Clear();
    DrawGrid(set, &context);
    ASSERT_FALSE(backEnd.log.batches.empty());
    // Two directions, two sides and two vertices a line. Without thick lines and with the origin
    // left to the axes, the limit applies entirely to the first batch.
    EXPECT_EQ(backEnd.log.batches[0].vertices.size(), size_t(2 * 2 * 2 * kGridMaxLinesPerSide));
}

TEST(Grid, SavedWithSevenChildrenWithoutTheExtents)
{
    saxtest::TempDir dir;
    const std::string file = dir.File("g.xml");
    GridParameters grid;
    grid.visible = true;
    grid.size = 2500;
    grid.thickLines = 4;
    grid.height = -30;
    grid.autoExtendFactor = 3;
    // Differs from the default, so an extent that slipped into the file would show up after
    // reading.
    grid.extent = 77;
    // The tag object lives until the lambda returns, so the children are written inside the Grid
    // element.
    ASSERT_TRUE(saxtest::WriteXml(file, [&grid](MSAXWriter& w) {
        MSAXTagWriter tag(w, L"Grid");
        return SAXGridParameters(&grid).Write(w);
    }));
    const std::string text = saxtest::ReadText(file);
    // Matched as one string, which fixes the names, the order and the absence of anything between
    // the children. A new or moved child has to be changed here too.
    EXPECT_NE(text.find("<Grid><Visible>true</Visible><AxisVisible>true</AxisVisible><Size>2500</Size>"
                        "<AutoExtend>true</AutoExtend><AutoExtendFactor>3</AutoExtendFactor>"
                        "<ThickLines>4</ThickLines><HeightZ>-30</HeightZ></Grid>"),
              std::string::npos)
        << text;

    GridParameters read;
    saxtest::Root root(L"Grid", [&read](MSAXReader& r) { r.PushTagHandlerHelper(new SAXGridParameters(&read)); });
    MSAXReader reader;
    saxtest::ReadXml(file, root, reader);
    EXPECT_TRUE(read.visible);
    EXPECT_EQ(read.size, 2500);
    EXPECT_EQ(read.thickLines, 4);
    EXPECT_EQ(read.height, -30);
    EXPECT_EQ(read.autoExtendFactor, 3);
    // Nothing in the file sets the extent, so the reading grid keeps the value it was constructed
    // with.
    EXPECT_EQ(read.extent, 1000000);

    // A copy starts from the default extent, not the computed one.
    EXPECT_EQ(GridParameters(grid).extent, grid.defaultExtent);
}

TEST(Grid, AnotherValueUnderTheNameGivesNoGrid)
{
    Application app;
    DataSet& set = *app.GetDatabase()->GetActiveDataSet();
    // The name is taken by an integer before any grid is asked for. The lookup then returns null
    // instead of replacing the value, so callers have to be ready for null.
    set.SetProperty(L"Grid", new SimplePropertyValue<int32_t>(5));
    EXPECT_EQ(GetOrCreateGridParameters(set), nullptr);
}

} // namespace
