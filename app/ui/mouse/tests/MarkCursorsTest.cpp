// The marking modes' cursors come from the language library: each mode, and each sub-mode
// group of the triangle and border modes, shows its own.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "MouseTestSupport.h"
#include "ui/mouse/marking/MarkPlane.h"
#include "ui/mouse/marking/MarkRegionModes.h"
#include "ui/mouse/marking/MarkShellModes.h"
#include "ui/mouse/marking/MarkTriangle.h"

using namespace mousetest;

// Creates one mode per row, sets its sub-mode and compares its cursor with the one of that number
// in the language library.
TEST(MarkingCursors, EachModeShowsItsOwnCursorFromTheLanguageLibrary)
{
    // Has to outlive the loop, since both the modes and the comparison take their cursors from
    // this library; without a loaded module the rows below would mean nothing.
    const EnglishResources english;
    ASSERT_NE(english.Module(), nullptr);
    SceneView view;
    struct Case {
        const char* name;
        // A factory instead of a finished mode, so each row starts with a fresh one and no cursor
        // is carried over from the row before.
        std::function<MMouseMarkBase*()> make;
        int subMode;
        int cursor;
    };
    // One class can need several rows: the border mode shows 198 along a border but 199 for
    // filling a hole. The last three modes are checked with sub-mode 0 only.
    const Case cases[] = {
        {"toggle", [&] { return new MMouseMarkTriangle(&view); }, MarkTriangleSubMode::Toggle, 194},
        {"invert", [&] { return new MMouseMarkTriangle(&view); }, MarkTriangleSubMode::Invert, 193},
        {"delete", [&] { return new MMouseMarkTriangle(&view); }, MarkTriangleSubMode::Delete, 195},
        {"take colour", [&] { return new MMouseMarkTriangle(&view); }, MarkTriangleSubMode::TakeColour, 629},
        {"colour area", [&] { return new MMouseMarkTriangle(&view); }, MarkTriangleSubMode::ColourArea, 630},
        {"analysed value", [&] { return new MMouseMarkTriangle(&view); }, MarkTriangleSubMode::AnalysedValue, 672},
        {"shell", [&] { return new MMouseMarkShell(&view); }, MarkShellSubMode::MarkShell, 196},
        {"surface", [&] { return new MMouseMarkSurface(&view); }, MarkShellSubMode::MarkSurface, 230},
        {"border", [&] { return new MMouseMarkEdge(&view); }, MarkShellSubMode::MarkAlongBorder, 198},
        {"fill hole", [&] { return new MMouseMarkEdge(&view); }, MarkShellSubMode::FillHole, 199},
        {"plane", [&] { return new MMouseMarkPlane(&view); }, MarkPlaneSubMode::Mark, 192},
        {"window", [&] { return new MMouseMarkWindow(&view); }, 0, 658},
        {"polyline", [&] { return new MMouseMarkPolyline(&view); }, 0, 662},
        {"polygon", [&] { return new MMouseMarkPolygon(&view); }, 0, 1052},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MMouseMarkBase> mode(c.make());
        // The sub-mode goes in before the cursor is read, because it decides which cursor the mode
        // shows.
        mode->SetSubMode(c.subMode);
        // An EXPECT, so one wrong row doesn't hide the others.
        EXPECT_TRUE(english.ShowsCursor(*mode, c.cursor));
    }
}
