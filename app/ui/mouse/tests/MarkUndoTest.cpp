// Marks made by the marking modes come back and go again through the operation manager's
// undo and redo, when the parts belong to the document's database.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MouseTestSupport.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/StlMarking.h"
#include "ui/mouse/marking/MarkRegionModes.h"
#include "ui/mouse/marking/MarkTriangle.h"

using namespace mousetest;
using CorvanCore::Part;

namespace {

// The scene view over the database's main data set, its camera set up alike.
class MainSetView : public SceneView {
public:
    // The base class has already measured width and height and set up the camera of its own data
    // set. That set is not the one shown here, so the main set's camera needs the same setup for a
    // pixel to stand for one model unit.
    explicit MainSetView(CorvanCore::DataSet* main) : m_main(main)
    {
        CorvanCore::ViewPoint& camera = main->GetViewPoint();
        camera.SetViewportRect(0, 0, width, height);
        camera.SetViewWindow(-width / 2.0, -height / 2.0, width / 2.0, height / 2.0);
        camera.SetDepthRange(-1000, 1000);
        camera.SetAngles(0, 0, 0);
    }
    CorvanCore::DataSet* GetDataSet() override { return m_main; }

private:
    CorvanCore::DataSet* m_main;
};

class MarkUndo : public ::testing::Test {
protected:
    MarkUndo()
    {
        // Two squares 20 wide about x = -30 and x = 30, two triangles each.
        for (int32_t cx : {-30, 30}) {
            auto* mesh = new MStlBase();
            const int32_t a[3] = {cx - 10, -10, 0}, b[3] = {cx + 10, -10, 0}, c[3] = {cx + 10, 10, 0},
                          d[3] = {cx - 10, 10, 0};
            mesh->AddTriangle(a, b, c);
            mesh->AddTriangle(a, c, d);
            auto* part = new Part(mesh);
            db.MoveItemToDataSet(db.GetMainDataSet(), part, false);
            part->SetSelected(true);
            parts.push_back(part);
        }
    }
    // One count per part in the order they were added, the square about x = -30 first.
    std::vector<uint32_t> Marked() const
    {
        std::vector<uint32_t> out;
        for (Part* p : parts)
            out.push_back(p->GetMarking()->CountMarkedTriangles());
        return out;
    }

    // The order of these members matters: db and view are initialised from what stands above them,
    // and the constructor body needs them all. The parts are plain pointers, as the database owns
    // what they point to.
    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    OperationManager manager;
    std::vector<Part*> parts;
    MainSetView view{db.GetMainDataSet()};
};

TEST_F(MarkUndo, ToggleAndWindowMarksUndoAndRedo)
{
    MMouseMarkTriangle triangle(&view);
    triangle.SetSubMode(MarkTriangleSubMode::Toggle);
    // Pixel 125 is x = -25 in the model and pixel 150 is y = 0. The 5 moves the click off the
    // square's centre, which lies on the diagonal shared by both triangles, so just one triangle
    // is hit.
    triangle.OnLButtonDown(MK_LBUTTON, POINT{150 - 30 + 5, 150});
    triangle.OnLButtonUp(0, POINT{150 - 30 + 5, 150});
    ASSERT_EQ(Marked(), (std::vector<uint32_t>{1, 0}));

    MMouseMarkWindow window(&view);
    // The window spans x from 20 to 50 and y from -20 to 20, which holds the whole right square
    // (20 to 40, -10 to 10) and stays clear of the left one.
    window.OnLButtonDown(MK_LBUTTON, POINT{170, 130});
    window.OnMove(MK_LBUTTON, POINT{200, 170});
    window.OnLButtonUp(0, POINT{200, 170});
    ASSERT_EQ(Marked(), (std::vector<uint32_t>{1, 2}));
    // Each gesture leaves one entry, so each undo below takes back one gesture, the latest first.
    ASSERT_EQ(UndoKinds(manager), (std::vector<int32_t>{70, 133}));

    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Marked(), (std::vector<uint32_t>{1, 0}));
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Marked(), (std::vector<uint32_t>{0, 0}));
    ASSERT_TRUE(manager.Redo());
    ASSERT_TRUE(manager.Redo());
    EXPECT_EQ(Marked(), (std::vector<uint32_t>{1, 2}));
}

} // namespace
