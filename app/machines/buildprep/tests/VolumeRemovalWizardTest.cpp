// The volume removal wizard's two steps on a marked cube: nothing marked changes nothing,
// copying leaves the part whole, moving takes the triangles out, and the first step is one
// undo step, logged with both parts' names.
#include <gtest/gtest.h>

#include "../../../document/tests/DocumentFixture.h"
#include "base/tests/LogCapture.h"
#include "platform/win/CodePage.h"
#include "../../../kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "machines/buildprep/preparation/VolumeRemovalWizard.h"
#include "model/scene/parts/PartPropertySnapshot.h"
#include "model/scene/parts/StlMarking.h"

namespace {

using CorvanCore::Part;
using Step = MRemoveVolumeWizard::Step;

// Each test fills the active data set with cubes of 12 triangles, marks some of them and runs the
// wizard's first step. The helpers then read the result from the meshes themselves: triangle
// counts tell what was copied or moved, and the signed volume tells which way the triangles face.
class VolumeRemoval : public doctest_support::DocumentTest {
protected:
    Part* AddCube(const wchar_t* name, bool selected)
    {
        // The part is handed to the active data set below and stays in the document; the tests use
        // the returned pointer without deleting it.
        auto* part = new Part(doctest_support::CubeMesh(10000));
        part->SetName(name);
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        part->SetSelected(selected);
        return part;
    }
    static void MarkTriangles(Part* part, int count)
    {
        // The cursor walks the mesh in its own order, so the marks fall on the first `count`
        // triangles. There is no check for the end, so `count` must not exceed the triangles the
        // part has; the tests mark 3 or 4 of 12.
        MStlTriangleCursor cursor(part->GetStl());
        for (int i = 0; i < count; ++i)
            part->GetMarking()->Mark(cursor.Take());
    }
    static uint32_t Triangles(const Part* part) { return part->GetStl()->CountTriangles(); }
    // Six times the signed volume the triangles enclose: its sign tells their orientation.
    static double SixVolume(const Part* part)
    {
        double v = 0;
        // Corners a, b and c add a·(b×c). For a=(1,0,0), b=(0,1,0), c=(0,0,1) that is 1, and with
        // b and c swapped it is -1, so reversing the corner order of a whole part negates the sum.
        for (const auto& t : fixtures::CornerTriangles(*part->GetStl()))
            v += double(t[0][0]) * (double(t[1][1]) * t[2][2] - double(t[1][2]) * t[2][1]) -
                 double(t[0][1]) * (double(t[1][0]) * t[2][2] - double(t[1][2]) * t[2][0]) +
                 double(t[0][2]) * (double(t[1][0]) * t[2][1] - double(t[1][1]) * t[2][0]);
        return v;
    }
};

TEST_F(VolumeRemoval, NextWithNothingMarkedKeepsTheFirstPageAndEveryPart)
{
    // The unselected part is added first, so finding the cube as the source shows that selection
    // decides and not position.
    AddCube(L"other", false);
    Part* cube = AddCube(L"cube", true);
    MRemoveVolumeWizard wizard(nullptr);
    EXPECT_EQ(wizard.GetSourcePart(), cube) << "the first selected part";
    EXPECT_EQ(wizard.MoveMarkedTriangles(false), Step::NothingMarked);
    EXPECT_EQ(wizard.GetPage(), 0);
    EXPECT_EQ(Parts().size(), 2u);
    EXPECT_EQ(Triangles(cube), 12u);
    EXPECT_TRUE(manager.GetUndoList().empty());

    AddCube(L"unselected", false)->SetSelected(false);
    // The other two parts are already unselected, so this leaves three parts in the document and
    // none to work on.
    cube->SetSelected(false);
    MRemoveVolumeWizard none(nullptr);
    EXPECT_EQ(none.MoveMarkedTriangles(true), Step::NoPart) << "no part selected, nothing to move";
}

TEST_F(VolumeRemoval, CopyingLeavesThePartWholeAndMovingTakesTheTrianglesOut)
{
    for (bool copy : {true, false}) {
        // Both passes start from an empty document; otherwise the parts of the copying pass would
        // be counted in the moving pass.
        Db()->Clear();
        Part* cube = AddCube(L"a", true);
        // The status is set before the step because the new part's status is expected to follow
        // from its source's.
        CorvanCore::SetZCompensationStatus(cube, ZCompensation::Compensated);
        MarkTriangles(cube, 4);
        MRemoveVolumeWizard wizard(nullptr);
        ASSERT_EQ(wizard.MoveMarkedTriangles(copy), Step::Done);
        Part* made = wizard.GetNewPart();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(Parts().size(), 2u);
        // With 4 of 12 triangles marked, copying ends with 12 and 4, moving with 8 and 4.
        EXPECT_EQ(Triangles(cube), copy ? 12u : 8u) << copy;
        EXPECT_EQ(Triangles(made), 4u);
        EXPECT_NE(made->GetName(), cube->GetName());
        EXPECT_NE(made->GetName().find(L"a"), std::wstring::npos) << "named after its source";
        EXPECT_EQ(CorvanCore::GetZCompensationStatus(made), ZCompensation::DerivedFromCompensated);
        // The marks are gone from the source in both modes, even when its triangles stayed.
        EXPECT_EQ(cube->GetMarking()->CountMarkedTriangles(), 0u);
        EXPECT_EQ(wizard.GetPage(), 1);

        // Finish turns the new part inside out: its volume changes sign.
        const double before = SixVolume(made);
        // Zero equals its own negation, so without this check the comparison below would hold even
        // if nothing had been turned.
        ASSERT_NE(before, 0.0);
        wizard.CloseNewPart();
        EXPECT_EQ(wizard.GetPage(), 2);
        EXPECT_EQ(SixVolume(made), -before) << copy;
    }
}

TEST_F(VolumeRemoval, TheFirstStepIsOneUndoStepLoggedWithBothNames)
{
    Part* cube = AddCube(L"a", true);
    MarkTriangles(cube, 3);
    MRemoveVolumeWizard wizard(nullptr);
    // The capture starts before the step and asks for the lowest level, so the message is caught
    // whatever level it is logged at.
    testlog::Capture log{"Log", log4cxx::Level::getTrace()};
    ASSERT_EQ(wizard.MoveMarkedTriangles(false), Step::Done);
    // Adding a part and taking triangles out of another count as a single entry, so one Undo must
    // revert both.
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    std::string made;
    // The wizard picks the new name, so it is read from the one part that is not the cube. This
    // has to happen before Undo, which takes that part out of the document.
    for (const Part* part : Parts())
        if (part != cube)
            made = hvn::win::WideToUtf8(part->GetName());
    ASSERT_FALSE(made.empty());
    bool logged = false;
    for (const testlog::Event& e : log.Events())
        logged = logged || e.message.find("Marked triangles of the \"a\" part moved to the \"" + made + "\" part.") !=
                               std::string::npos;
    EXPECT_TRUE(logged);
    ASSERT_TRUE(manager.Undo());
    // The parts are fetched again after Undo, so the count comes from what the document now holds:
    // one part, whole again with 12 triangles.
    const std::vector<Part*> parts = Parts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(Triangles(parts.front()), 12u);
}

} // namespace
