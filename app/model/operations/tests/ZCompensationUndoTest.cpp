/*
 * Checks the undo block that the provider writes: its word layout, its round trip, and what
 * happens on empty, stale and truncated input. The fixture holds three parts, two of which share
 * one unique part. Save turns their state into 32-bit words and Restore feeds words back with a
 * marker behind them, so a test can see that the provider read exactly its own block. A last test
 * pins the parameter defaults.
 */
#include <gtest/gtest.h>

#include "model/operations/undo/PluginUndoProviders.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "../../scene/tests/SceneTestSupport.h"

using namespace CorvanCore;
using ZCompensation::ZCompensateUndoProvider;

namespace {

constexpr uint32_t kNextBlock = 0xABCD1234u; // stands for whatever follows the block

struct ZCompensationUndo : ::testing::Test {
    Application app;
    // Members are initialised in declaration order, so app must stay above db, which binds to
    // app's database.
    Database& db = *app.GetDatabase();
    Part* a = scenetest::NewPart(L"A");
    Part* copy = nullptr;
    Part* b = scenetest::NewPart(L"B");
    ZCompensateUndoProvider provider;
    UndoStateInfo withUnique, without;

    ZCompensationUndo()
    {
        db.MoveItemToDataSet(db.GetMainDataSet(), a, false);
        copy = a->CreateVirtualCopy();
        db.MoveItemToDataSet(db.GetMainDataSet(), copy, false);
        db.MoveItemToDataSet(db.GetMainDataSet(), b, false);
        // Only withUnique gets a unique part record. The provider writes and reads its block only
        // when such a record is present, so the two lists must stay different.
        withUnique.Add(new UndoStateInfoUniquePart(1));
    }

    std::vector<uint32_t> Save(const UndoStateInfo& infos, const UndoScope& scope)
    {
        scenetest::Record rec;
        UndoStreamOut out(rec.Out());
        provider.SaveUndo(out, infos, scope);
        EXPECT_TRUE(out.IsOk());
        return scenetest::Words(rec.Bytes());
    }
    // Restores from the words followed by the next block's marker; true when the marker is
    // still the next thing in the stream.
    bool Restore(const UndoStateInfo& infos, std::vector<uint32_t> words)
    {
        // A provider that reads one word too few or too many leaves something other than the
        // marker next. With no words given, a provider that still looked for a count would swallow
        // the marker itself.
        words.push_back(kNextBlock);
        scenetest::Record rec;
        UndoStreamOut out(rec.Out());
        for (uint32_t w : words)
            out.WriteDword(w);
        UndoStreamIn in(rec.In());
        provider.RestoreUndo(in, infos);
        uint32_t next = 0;
        return in.ReadValue(next) && next == kNextBlock;
    }
    // The raw property, null when none is stored. It tells a missing status from a stored 0, which
    // the saved words do not.
    static const IPropertyValue* Stored(const Part* p) { return p->GetUniquePart()->GetProperty(L"ZCompensation"); }
};

} // namespace

TEST_F(ZCompensationUndo, NoUniquePartRecordMeansNoBlock)
{
    ZCompensation::SetStatus(*a, 3);
    EXPECT_TRUE(Save(without, {a, b}).empty());
    EXPECT_TRUE(Restore(without, {}));
    EXPECT_EQ(ZCompensation::GetStatus(*a), 3);
}

TEST_F(ZCompensationUndo, OneEntryPerMeshRoundTrip)
{
    ZCompensation::SetStatus(*copy, 5); // lands on the unique part a shares
    EXPECT_EQ(ZCompensation::GetStatus(*a), 5);
    const std::vector<uint32_t> words = Save(withUnique, {a, copy, b});
    // One count and two pairs of reference and status: 1 + 2 * 2 = 5. Three parts give two entries
    // because a and copy share a unique part.
    ASSERT_EQ(words.size(), 5u);
    EXPECT_EQ(words[0], 2u);
    // The map makes the comparison independent of the order of the entries.
    std::map<uint32_t, uint32_t> entries{{words[1], words[2]}, {words[3], words[4]}};
    const uint32_t first = std::min(a->GetUndoReference(), copy->GetUndoReference());
    EXPECT_EQ(entries, (std::map<uint32_t, uint32_t>{{first, 5u}, {b->GetUndoReference(), 0u}}));

    // A value other than the saved 5, so that the restore has something to change back.
    ZCompensation::SetStatus(*a, 9);
    const IPropertyValue* kept = Stored(a);
    ASSERT_EQ(Stored(b), nullptr);
    EXPECT_TRUE(Restore(withUnique, words));
    EXPECT_EQ(Stored(a), kept); // changed in place
    EXPECT_EQ(ZCompensation::GetStatus(*copy), 5);
    ASSERT_NE(Stored(b), nullptr); // a part without status gets a 0
    EXPECT_EQ(ZCompensation::GetStatus(*b), 0);
}

TEST_F(ZCompensationUndo, EmptySetsAndStaleReferences)
{
    EXPECT_EQ(Save(withUnique, {}), (std::vector<uint32_t>{0u}));
    EXPECT_TRUE(Restore(withUnique, {0u}));
    // A reference that names no live part is read and passed over.
    EXPECT_TRUE(Restore(withUnique, {2u, 0x7FFFFFF0u, 4u, b->GetUndoReference(), 6u}));
    // The 6 arrives only if the stale entry's status word, 4, was consumed along with its
    // reference.
    EXPECT_EQ(ZCompensation::GetStatus(*b), 6);
    // A count the stream cannot hold is not trusted.
    scenetest::Record rec;
    UndoStreamOut out(rec.Out());
    out.WriteDword(1000000u);
    UndoStreamIn in(rec.In());
    // RestoreUndo returns nothing, so the failure has to show in the stream's state.
    provider.RestoreUndo(in, withUnique);
    EXPECT_FALSE(in.IsOk());
}

TEST(ZCompensationParameters, Defaults)
{
    const ZCompensation::ZCompensationParameters p;
    EXPECT_EQ(p.compensation, 0.125f);
    EXPECT_EQ(p.removeSelfIntersections, 1);
    EXPECT_EQ(p.preserveSmallFeatures, 0);
    EXPECT_EQ(p.preserveThinThickness, 0.01f);
    EXPECT_EQ(p.saveCompensationToPartName, 1);
    EXPECT_EQ(p.useAngleCorrection, 0);
    EXPECT_EQ(p.filterSharpTriangles, 1);
    EXPECT_EQ(p.angleCorrectionFactors, (std::vector<float>{1.0f, 0.74f, 0.5f, 0.293f, 0.134f, 0.034f, 0.0f}));
    EXPECT_TRUE(p.logText.empty());
    const ZCompensation::ZCompensationParameters copied = p;
    EXPECT_EQ(copied.angleCorrectionFactors, p.angleCorrectionFactors);
}
