/*
 * Checks how the installed support services act on part operations: mirroring or translating a
 * part carries its support along or drops it, and the query and removal hooks tell supported parts
 * from plain ones. The services are reached through free functions and so are shared state, which
 * the fixture installs and removes around each test. The tests put a box with a support in the
 * scene, run an operation and read the support back from the part's mesh.
 */
#include <memory>

#include "../../model/operations/tests/PartOperationsTestSupport.h"
#include "SupportTestSupport.h"
#include "model/operations/manager/ContractValidators.h"
#include "model/operations/parts/OperationMirror.h"
#include "model/operations/parts/OperationTranslateParts.h"
#include "model/operations/undo/OperationKinds.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/SupportServices.h"

namespace {

// The signed volume: its sign says which way the triangles face.
double SignedVolume(MStlBase& m)
{
    // Reflecting the coordinates alone would negate this sum, so an equal value before and after a
    // mirror shows that the triangles were turned round too.
    double v = 0;
    m.ForEachTriangle([&](MStlTriangle* t) { v += t->GetSignedVolumeAbove(0); });
    return v;
}

class SupportHooks : public partops::Scene {
protected:
    SupportHooks() { InstallSupportServices(); }
    ~SupportHooks() override { RemoveSupportServices(); }

    // A part whose support has one surface with a support mesh.
    CorvanCore::Part* SupportedPart(MSupport*& support)
    {
        CorvanCore::Part* part = Add(supporttest::MakeBox().release(), L"p");
        support = SupportAttachment::Create(nullptr, part->GetStl())->support;
        // A surface of type 16 starts with one mesh item, so items[0] exists without a call to
        // AddItem.
        support->NewSurface(16)->meshes.items[0]->raw = supporttest::MakeBox(20, 0, 2);
        return part;
    }
};

TEST_F(SupportHooks, MirroringAboutXYRemovesTheSupportAboutYZMirrorsItsMeshes)
{
    MSupport* support = nullptr;
    CorvanCore::Part* part = SupportedPart(support);
    MStlBase* item = support->Surface(0)->meshes.items[0]->raw.get();
    const double before = SignedVolume(*item);
    ASSERT_GT(before, 0);

    // Mirroring at x = 0 swaps the ends of the x range: the item's largest x, 250000, becomes its
    // smallest, -250000.
    auto* yz = new OperationMirror(43);
    yz->GetParameters().planeKind = 0;
    yz->GetParameters().plane.v[0] = 1;
    ASSERT_TRUE(Run(yz, {part}));
    ASSERT_EQ(SupportAttachment::Get(part->GetStl())->support, support);
    // Mirrored with the part, and turned back to face outwards.
    EXPECT_DOUBLE_EQ(item->GetBoundingBoxMinX(), -250000);
    EXPECT_DOUBLE_EQ(SignedVolume(*item), before);

    auto* xy = new OperationMirror(43);
    xy->GetParameters().planeKind = 2;
    xy->GetParameters().plane.v[2] = 1;
    ASSERT_TRUE(Run(xy, {part}));
    // The attachment itself has to remain, as the result of Get is dereferenced; its support
    // pointer is what becomes null.
    EXPECT_EQ(SupportAttachment::Get(part->GetStl())->support, nullptr);
}

TEST_F(SupportHooks, ASupportedPartMovingInZTakesItsMeshAndSupportAlong)
{
    MSupport* support = nullptr;
    CorvanCore::Part* part = SupportedPart(support);
    MStlBase* mesh = part->GetStl();
    const double bottom = mesh->GetBoundingBoxMinZ();
    // A move in x goes into the part's transformation and leaves the mesh alone; a move in z
    // shifts the mesh by 30000 and leaves the transformation at identity.
    struct Case {
        int32_t offset[3];
        bool meshMoves;
    } cases[] = {
        {{10000, 0, 0}, false},
        {{0, 0, 30000}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meshMoves);
        ASSERT_TRUE(Run(new CorvanCore::OperationTranslateParts({part}, c.offset, {}, 40), {}));
        EXPECT_EQ(part->GetStl(), mesh);
        EXPECT_EQ(SupportAttachment::Get(mesh)->support, support) << "the support stays on its mesh";
        EXPECT_DOUBLE_EQ(mesh->GetBoundingBoxMinZ(), c.meshMoves ? bottom + 30000 : bottom);
        EXPECT_EQ(part->GetTransformation().IsNearlyEqual(MMTransformMatrix()), c.meshMoves);
        // The checks compare with the starting state, so each case is undone before the next one
        // runs.
        ASSERT_TRUE(manager.Undo());
        EXPECT_DOUBLE_EQ(mesh->GetBoundingBoxMinZ(), bottom);
    }
}

TEST_F(SupportHooks, PartsSeeAndLoseTheirSupports)
{
    MSupport* support = nullptr;
    CorvanCore::Part* supported = SupportedPart(support);
    CorvanCore::Part* plain = Add(supporttest::MakeBox().release(), L"q");
    const auto& hasSupport = CorvanCore::GetKindScopeServices().hasSupport;
    ASSERT_TRUE(hasSupport);
    EXPECT_TRUE(hasSupport(supported));
    EXPECT_FALSE(hasSupport(plain));
    EXPECT_FALSE(hasSupport(nullptr));
    EXPECT_TRUE(CorvanCore::GetPartOperationServices().hasSupport(supported->GetStl()));
    EXPECT_TRUE(CorvanCore::GetContractValidatorServices().removeSupportsOfParts({plain, supported}, false));
    EXPECT_FALSE(hasSupport(supported));

    // The slots are emptied, not replaced by a default, so an uninstalled hook tests false.
    RemoveSupportServices();
    EXPECT_FALSE(CorvanCore::GetKindScopeServices().hasSupport);
    EXPECT_FALSE(CorvanCore::GetContractValidatorServices().removeSupportsOfParts);
}

TEST_F(SupportHooks, TheTrimmerPreferenceIsReadAtInstallation)
{
    EXPECT_FALSE(GetSupportContext().newTrimmer);
    prefs.values[L"Support_Generation_Module|m_enable_new_trimmer__internal_version_only"] = true;
    EXPECT_FALSE(GetSupportContext().newTrimmer);
    // Changing the preference does nothing by itself; installing again is what reads it, and a
    // missing value reads as false.
    InstallSupportServices();
    EXPECT_TRUE(GetSupportContext().newTrimmer);
    prefs.values.clear();
    InstallSupportServices();
    EXPECT_FALSE(GetSupportContext().newTrimmer);
}

} // namespace
