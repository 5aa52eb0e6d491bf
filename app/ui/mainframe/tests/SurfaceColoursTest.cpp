// The surface colour reset over a document: coloured meshes lose their colours, an
// uncoloured one gets no colour mask but its history event, an empty one no event; one undo
// step of kind 304 brings the colours back; the document hears 29; the fix wizard's parts
// win over the selection.
#include <gtest/gtest.h>

#include "document/tests/DocumentFixture.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/tracking/MHistory.h"
#include "model/operations/manager/MemoryStates.h"
#include "model/scene/database/History.h"
#include "ui/mainframe/commands/SurfaceColours.h"
#include "ui/mainframe/tests/FixUtilitiesDouble.h"

using namespace doctest_support;

namespace {

// Both answers are plain fields, so a test can have a wizard that runs but has no part, a case of
// its own for the reset.
class FixWizard : public FixUtilitiesDouble {
public:
    bool IsFixWizardRunning() const override { return running; }
    CorvanCore::Part* GetFixWizardPart() const override { return part; }
    bool running = false;
    CorvanCore::Part* part = nullptr;
};

class SurfaceColours : public DocumentTest {
protected:
    // The wizard is installed but not running, so the reset falls back to the selection, which
    // holds all three parts because Add selects each one.
    SurfaceColours()
    {
        DocumentHooks::InstallFixUtilities(&wizard);
        coloured = Add(CubeMesh(10));
        plain = Add(CubeMesh(10, 50));
        empty = Add(new MStlBase());
        MStlBase& mesh = *coloured->GetStl();
        int k = 0;
        // The colours alternate, 0x00FF00 for the first triangle, 0x0000FF for the second and so
        // on, so a list restored in the wrong order would differ from the one taken before.
        ForEachTriangle(mesh, [&](MStlTriangle* t) { SetTriangleColor(mesh, t, k++ % 2 ? 0x0000FFu : 0x00FF00u); });
    }
    // The hook holds a pointer to the wizard member, so it is cleared before the members are
    // destroyed.
    ~SurfaceColours() override { DocumentHooks::InstallFixUtilities(nullptr); }

    CorvanCore::Part* Add(MStlBase* mesh)
    {
        auto* part = new CorvanCore::Part(mesh);
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        part->SetSelected(true);
        return part;
    }
    // Visits triangles surface by surface in list order. Two walks over an unchanged mesh give the
    // same order, which lets Colours be compared index by index; on a mesh without triangles f is
    // not called.
    template <class F>
    static void ForEachTriangle(MStlBase& mesh, F&& f)
    {
        mesh.GetSurfaceList().VisitSurfaces([&](MStlSurface* s) {
            for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next())
                f(t);
        });
    }
    static std::vector<MStlColor> Colours(CorvanCore::Part* part)
    {
        std::vector<MStlColor> out;
        MStlBase& mesh = *part->GetStl();
        ForEachTriangle(mesh, [&](MStlTriangle* t) { out.push_back(GetTriangleColor(mesh, t)); });
        return out;
    }
    static size_t Events(CorvanCore::Part* part)
    {
        return CorvanCore::HistoryUtilities::GetMeshHistory(part->GetStl())->GetCount();
    }

    FixWizard wizard;
    CorvanCore::Part* coloured = nullptr;
    CorvanCore::Part* plain = nullptr;
    CorvanCore::Part* empty = nullptr;
};

} // namespace

TEST_F(SurfaceColours, SelectedPartsLoseTheirColoursInOneUndoableStep)
{
    const std::vector<MStlColor> before = Colours(coloured);
    // Taken before the reset because the checks below count only what the reset adds, whatever
    // history the meshes start with.
    const size_t events[3] = {Events(coloured), Events(plain), Events(empty)};
    const size_t steps = manager.GetUndoList().size();
    // Has to exist before the reset, as it can only record codes sent during its life.
    CodeRecorder codes(*document);

    // Cleared here so that a set flag afterwards can only come from the reset.
    document->SetModifiedFlag(FALSE);
    ResetSurfaceColours();
    // A cube has six faces of two triangles each, hence 12 entries.
    EXPECT_EQ(Colours(coloured), std::vector<MStlColor>(12, STL_NO_COLOR));
    EXPECT_FALSE(HasTriangleColors(*coloured->GetStl()));
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(plain->GetStl()->GetTriangleColors().GetMask(), nullptr) << "no mask is made for a plain mesh";
    EXPECT_EQ(Events(coloured), events[0] + 1);
    EXPECT_EQ(Events(plain), events[1] + 1) << "walked but unchanged: the event stays";
    EXPECT_EQ(Events(empty), events[2]) << "nothing walked: the event is dropped";
    // Other codes may be sent as well; only the presence of 29 is required.
    EXPECT_NE(std::find(codes.codes.begin(), codes.codes.end(), 29), codes.codes.end());
    ASSERT_EQ(manager.GetUndoList().size(), steps + 1);
    EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), 304);

    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Colours(coloured), before);
}

// The coloured part stays selected throughout, so its unchanged colours show that the selection
// was not used.
TEST_F(SurfaceColours, TheFixWizardsPartsWinOverTheSelection)
{
    const std::vector<MStlColor> before = Colours(coloured);
    wizard.running = true;
    wizard.part = plain;
    const size_t events = Events(plain);
    ResetSurfaceColours();
    EXPECT_EQ(Colours(coloured), before);
    EXPECT_EQ(Events(plain), events + 1);

    // A wizard working on no part: nothing happens, no undo step.
    wizard.part = nullptr;
    // Counted after the first reset, so that reset's own step is not mistaken for one made by the
    // second.
    const size_t steps = manager.GetUndoList().size();
    ResetSurfaceColours();
    EXPECT_EQ(manager.GetUndoList().size(), steps);
    EXPECT_EQ(Colours(coloured), before);
}

TEST_F(SurfaceColours, ACompactPartComesBackToStandardStorageWithoutItsColours)
{
    ASSERT_TRUE(CorvanCore::SwitchPartsMemoryState({coloured}, 1));
    ResetSurfaceColours();
    // Must hold before Colours runs, since that dereferences the mesh pointer.
    ASSERT_TRUE(coloured->GetStl());
    EXPECT_EQ(Colours(coloured), std::vector<MStlColor>(12, STL_NO_COLOR));
    EXPECT_FALSE(HasTriangleColors(*coloured->GetStl()));
}
