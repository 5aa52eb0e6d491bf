/*
 * Checks the history of milestones kept for a mesh, the scopes that record into it, and the
 * generators that turn event codes into stored keys and display texts. A scope opened on a history
 * yields one milestone however many top-level scopes are nested in it, and sub scopes attach their
 * comment to that milestone. Keys are fixed strings, while display texts are looked up by number
 * in whatever text provider is installed. Clock, defaults and provider are set outside the history
 * object, so each test that changes one puts it back or lets a guard do so.
 */
#include <gtest/gtest.h>
#include "common/strings/LoadResourceText.h"
#include "kernel/mesh/tracking/MHistory.h"

namespace {

// Makes new milestones carry a known time for as long as the guard lives. The destructor hands
// over an empty function and does not bring back an earlier clock, so two guards must not be
// nested.
struct FixedClock {
    explicit FixedClock(int64_t t) { SetHistoryClock([t] { return t; }); }
    ~FixedClock() { SetHistoryClock({}); }
};

} // namespace

TEST(MHistory, DuplicatesByTimestampKeyAndCommentKeepTheFirst)
{
    MHistory h;
    MStlRevisionSystem::MGuid g;
    // All four milestones share one guid, yet three survive, so the guid plays no part in the
    // comparison. The second differs from the first in its user alone and is dropped; the other
    // two differ in comment or timestamp and stay.
    h.AddMilestone(L"Import", L"", L"c", 100, L"ann", L"pc", L"app", g);
    h.AddMilestone(L"Import", L"", L"c", 100, L"bob", L"pc", L"app", g);
    h.AddMilestone(L"Import", L"", L"d", 100, L"bob", L"pc", L"app", g);
    h.AddMilestone(L"Import", L"", L"c", 99, L"bob", L"pc", L"app", g);
    h.RemoveDuplicates();
    ASSERT_EQ(h.GetCount(), 3u);
    EXPECT_EQ(h.Get(0)->user, L"ann");
    EXPECT_EQ(h.Get(1)->comment, L"d");
    // The older timestamp stays last: removing duplicates keeps the order of adding and does not
    // sort by time.
    EXPECT_EQ(h.Get(2)->timestamp, 99);
}

TEST(MHistory, CopiesKeepGuidAndTimestampNewMilestonesGetFreshOnes)
{
    SetHistoryDefaults(L"user", L"host", L"Corvan 1.0");
    MHistory h;
    MHistoryMilestone* a;
    {
        FixedClock clock(1234);
        a = h.AddMilestone();
    }
    EXPECT_EQ(a->timestamp, 1234);
    EXPECT_EQ(a->user, L"user");
    EXPECT_TRUE(a->guid.IsSet());
    // Added before the copy is made, to show that sub events are copied along with the milestone.
    a->subEvents.push_back({L"h", L"c"});
    MHistory copy(h);
    ASSERT_EQ(copy.GetCount(), 1u);
    EXPECT_EQ(copy.Get(0)->guid, a->guid);
    EXPECT_EQ(copy.Get(0)->timestamp, 1234);
    EXPECT_EQ(copy.Get(0)->subEvents.size(), 1u);
    EXPECT_NE(copy.AddMilestone()->guid, a->guid);
    // The defaults outlive this history, so they are emptied for the tests that follow.
    SetHistoryDefaults(L"", L"", L"");
}

TEST(MHistoryEventScope, NestedTopLevelScopesMakeOneMilestoneAndSubEventsAttach)
{
    MHistory h;
    {
        MHistoryEventScope outer(&h, MStlEventKeyGen(34));
        EXPECT_EQ(h.GetOpenDepth(), 1);
        outer.SetComment(L"mirrored");
        // A second top-level scope on a history that already has one open. It raises the depth to
        // 2, but its key and comment are dropped, so the milestone keeps those of code 34.
        MHistoryEventScope inner(&h, MStlEventKeyGen(35));
        inner.SetComment(L"ignored");
        inner.Close();
        EXPECT_EQ(h.GetOpenDepth(), 2); // the inner scope made nothing and lowers nothing
        MHistoryEventScope sub(&h, MUserDefinedEventKeyGen(L"x"), true);
        sub.SetComment(L"detail");
        // The sub scope is still open when the outer one closes. Its comment must nevertheless end
        // up in the milestone, as the checks after the block show.
        outer.Close();
    }
    ASSERT_EQ(h.GetCount(), 1u);
    EXPECT_EQ(h.Get(0)->key, L"Mirror");
    EXPECT_EQ(h.Get(0)->comment, L"mirrored");
    ASSERT_EQ(h.Get(0)->subEvents.size(), 1u);
    EXPECT_EQ(h.Get(0)->subEvents[0].comment, L"detail");
    MHistory empty;
    // A sub scope needs a milestone to attach to. On an empty history it records nothing, and it
    // does not create a milestone of its own.
    MHistoryEventScope orphan(&empty, MStlEventKeyGen(1), true);
    orphan.SetComment(L"nothing");
    EXPECT_EQ(empty.GetCount(), 0u);
}

namespace {
// One expected row: the code given to the generator, the key it must return and the number of the
// text it must ask for.
struct KeyRow {
    int32_t code;
    const wchar_t* key;
    uint32_t id;
};

// The text numbers do not follow the codes (1 gives 11737, 2 gives 11700), so they cannot be
// computed from an offset. Keys are compared letter for letter, so a spelling such as IvertMarked
// has to stay exactly as it is.
const KeyRow kMeshRows[] = {
    {1, L"StlCreate", 11737}, {2, L"Import", 11700}, {3, L"ImportIGES", 11701},
    {4, L"Slice", 11705}, {5, L"SupportGeneration", 11706}, {6, L"Stitch", 11707},
    {7, L"AutoFixNormals", 11711}, {8, L"AutoFixStitch", 11712}, {9, L"AutoFixHole", 11713},
    {10, L"AutoFixTriangle", 11714}, {11, L"AutoFixShell", 11715}, {12, L"AutoFixOverlap", 11716},
    {13, L"AutoFixNoise", 11735}, {14, L"AutoFix", 11708}, {15, L"DeleteTriangle", 11709},
    {16, L"CreateTriangle", 11710}, {17, L"SeparateMarked", 11739}, {18, L"DeleteMarked", 11740},
    {19, L"CopyMarked", 11741}, {20, L"Trim", 11742}, {21, L"Unify", 11743},
    {22, L"DeleteShell", 11744}, {23, L"Shells2Parts", 11745}, {24, L"FilterSharp", 11746},
    {25, L"CreatePoint", 11747}, {26, L"DeletePoint", 11748}, {27, L"DeleteAllPoints", 11749},
    {28, L"InvertShell", 11750}, {29, L"InvertPart", 11751}, {30, L"InvertTriangle", 11752},
    {31, L"IvertMarked", 11753}, {32, L"FillHole", 11754}, {33, L"Duplicate", 11760},
    {34, L"Mirror", 11761}, {35, L"Rescale", 11762}, {36, L"ShrinkWrap", 11763},
    {37, L"Perforator", 11736}, {38, L"Label", 11764}, {39, L"Intersect", 11765},
    {40, L"Substract", 11766}, {41, L"Unite", 11767}, {42, L"CutNPunch", 11768},
    {43, L"AdvancedCut", 11769}, {44, L"Extrude", 11770}, {45, L"Offset", 11771},
    {46, L"Hollow", 11772}, {47, L"Smooth", 11704}, {48, L"Merge", 11773},
    {49, L"TriangleReduce", 11703}, {50, L"Alignment", 11774}, {51, L"RemoveIdenticalTriangles", 11775},
    {52, L"Surface2Solid", 11776}, {53, L"PaintPart", 11777}, {54, L"SplitByColor", 11778},
    {55, L"ZCompensate", 11702}, {56, L"SavePart", 11779}, {57, L"CommitPart", 11780},
    {58, L"MetalStructures", 11788}, {59, L"AddTexture", 11781}, {60, L"EditTexture", 11782},
    {61, L"DeleteTexture", 11783}, {62, L"DeleteTextureFromTriangles", 11784}, {63, L"InchToMM", 11785},
    {64, L"MMToInch", 11786}, {65, L"Created", 11787}, {66, L"CreateSupport", 11717},
    {67, L"EditSupport", 11718}, {68, L"DeleteSupport", 11719}, {69, L"RefineNSmooth", 11720},
    {70, L"TetraShell", 11728}, {71, L"CreateBridge", 11789}, {72, L"Extract", 11790},
    {73, L"CADImport", 11791}, {74, L"WallThicknessAnalysis", 11792}, {75, L"InvertedTrianglesAnalysis", 11793},
    {76, L"OverlappingTrianglesAnalysis", 11794}, {77, L"NoiseShellsAnalysis", 11795}, {78, L"FacetingScore", 11796},
    {79, L"CreatedAssembly", 11798}, {80, L"AddedAssemblyComponent", 11799}, {81, L"DeletedAssemblyComponent", 11800},
    {82, L"RenamedAssemblyComponent", 11801}, {83, L"AssemblyComponentPreprocessed", 11802}, {84, L"AssemblyComponentPreprocessingUndone", 11803},
    {85, L"ApplyPropGeneration", 11805}, {86, L"FoamBoxCreation", 11806}, {87, L"HullAndCore", 11808},
    {88, L"3DTextureAdded", 11809}, {89, L"3DTextureEdited", 11810}, {90, L"3DTextureDeleted", 11811},
    {91, L"AssemblySliceBasedStructuresParameters", 11812},
};

// Codes start again at 1 here, so a code means nothing without its generator: 1 is StlCreate in
// the table above and PlatformCreate in this one. The text numbers share one range, but no number
// occurs in both tables.
const KeyRow kPlatformRows[] = {
    {1, L"PlatformCreate", 11738}, {2, L"AddParts", 11729}, {3, L"RemoveParts", 11730},
    {4, L"Rebind", 11731}, {5, L"Trasnlate", 11755}, {6, L"AdvancedTranslate", 11756},
    {7, L"Rotate", 11757}, {8, L"PickNPlace", 11758}, {9, L"AutoPlacement", 11759},
    {10, L"SavePlatform", 11732}, {11, L"CommitPlatform", 11733}, {12, L"Group", 11721},
    {13, L"UnGroup", 11722}, {14, L"RemoveFromGroup", 11723}, {15, L"Align", 11724},
    {16, L"SmallPartFilter", 11725}, {17, L"TranslateToDefault", 11726}, {18, L"PlatfromCopy", 11727},
    {19, L"PlatfromDivazozodireParametersLoaded", 11804}, {20, L"Brimfold", 11807},
};

// Every text is "#<id>", so the display text shows which identifier was asked for.
class EchoTexts : public ResourceTextTable {
public:
    EchoTexts()
    {
        // Has to span the numbers used by both tables, 11700 to 11812. A generator that asks for a
        // wrong number in this range then shows that number in the failure.
        for (uint32_t id = 11700; id < 11820; ++id)
            Set(id, L"#" + std::to_wstring(id));
    }
};

// Runs one generator over its table. N is deduced from the array, so comparing it with lastCode
// catches a row that was added or lost without the other being adjusted.
template <class Gen, size_t N>
void CheckWholeTable(const KeyRow (&rows)[N], int32_t lastCode)
{
    ASSERT_EQ(int32_t(N), lastCode);
    EchoTexts texts;
    // Declared after the texts, so it is destroyed first and the provider is withdrawn while the
    // table still exists.
    ScopedResourceTextProvider scope(&texts);
    for (const KeyRow& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_STREQ(Gen(r.code).GetKey(), r.key);
        EXPECT_EQ(Gen(r.code).GetDisplayName(), L"#" + std::to_wstring(r.id));
    }
    // Codes just outside the table, such as 0 and 92 for the mesh events, give empty strings. The
    // provider is still installed here, so the empty name comes from the unknown code and not from
    // a lack of texts.
    for (int32_t code : {0, -1, lastCode + 1}) {
        EXPECT_STREQ(Gen(code).GetKey(), L"");
        EXPECT_EQ(Gen(code).GetDisplayName(), L"");
    }
}
} // namespace

TEST(MStlEventKeyGen, WholeTable) { CheckWholeTable<MStlEventKeyGen>(kMeshRows, 91); }

TEST(MPlatformEventKeyGen, WholeTable) { CheckWholeTable<MPlatformEventKeyGen>(kPlatformRows, 20); }

TEST(MStlEventKeyGen, StoredSpellingsAndTextsWithoutProvider)
{
    ScopedResourceTextProvider none(nullptr);
    EXPECT_STREQ(MStlEventKeyGen(52).GetKey(), L"Surface2Solid");
    // The number can be had without a provider; only turning it into a text needs one, which is
    // why the display name below is empty.
    EXPECT_EQ(MStlEventKeyGen::DisplayId(52), 11776u);
    EXPECT_STREQ(MStlEventKeyGen(31).GetKey(), L"IvertMarked");
    EXPECT_STREQ(MStlEventKeyGen(40).GetKey(), L"Substract");
    EXPECT_STREQ(MPlatformEventKeyGen(19).GetKey(), L"PlatfromDivazozodireParametersLoaded");
    EXPECT_EQ(MPlatformEventKeyGen::DisplayId(19), 11804u);
    EXPECT_EQ(MStlEventKeyGen(52).GetDisplayName(), L"");
}

TEST(MUserDefinedEventKeyGen, CommentFollowsText11734)
{
    ResourceTextTable texts;
    texts.Set(11734, L"Comment: ");
    {
        ScopedResourceTextProvider scope(&texts);
        EXPECT_STREQ(MUserDefinedEventKeyGen(L"abc").GetKey(), L"UserComments");
        EXPECT_EQ(MUserDefinedEventKeyGen(L"abc").GetDisplayName(), L"Comment: abc");
    }
    // Without a provider the prefix falls away, but the user's comment is still shown.
    ScopedResourceTextProvider none(nullptr);
    EXPECT_EQ(MUserDefinedEventKeyGen(L"abc").GetDisplayName(), L"abc");
}
