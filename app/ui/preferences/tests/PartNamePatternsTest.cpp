// Part-name patterns: validity per operation, expansion, and the renaming of parts, their
// virtual copies and the results of the mirror and rescale operations.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/strings/LoadResourceText.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationMirror.h"
#include "model/operations/parts/OperationRescale.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/PartNamePatterns.h"
#include "../../../model/scene/tests/SceneTestSupport.h"

using namespace partnames;
using CorvanCore::Part;

namespace {

// Supplies the default patterns from a table filled here, so expected names do not hang on
// installed resource strings. The table is declared before the provider because the provider holds
// its address: members are destroyed in reverse order, so the provider goes first.
struct Defaults {
    Defaults()
    {
        texts.Set(1612, L"* mirrored");
        texts.Set(1615, L"* $p");
        texts.Set(1617, L"*_#");
        texts.Set(1620, L"* copy #");
    }
    ResourceTextTable texts;
    ScopedResourceTextProvider provider{&texts};
};

// The pattern in use once the operation's list holds exactly `pattern`.
std::wstring PatternFor(CPreferencesRP& root, int32_t operation, const std::wstring& pattern)
{
    CPreferencesRPPartNameAfterOperations& names = *root.GetGeneral()->partNames;
    // The default names are put in before the list is cleared, so that the given pattern ends up
    // as its sole entry.
    names.EnsureDefaultNames();
    names.List(operation)->Clear();
    names.List(operation)->AppendValue(pattern);
    return GetNamePattern(operation);
}

// Member order matters: the resource texts are in place before the preference root is built, and
// the database reference is bound to an application that already exists.
class NamedScene : public ::testing::Test {
protected:
    Part* Add(const wchar_t* name)
    {
        auto* part = new Part(scenetest::Cube(10000));
        part->SetName(name);
        db.MoveItemToDataSet(db.GetMainDataSet(), part, false);
        return part;
    }
    Part* AddVirtualCopy(Part* of)
    {
        Part* copy = of->CreateVirtualCopy();
        db.MoveItemToDataSet(db.GetMainDataSet(), copy, false);
        return copy;
    }
    // Takes over the operation: it must come from new, with its parameters already set, and must
    // not be used after the call. The parts enter the undo scope before execution.
    template <class Op>
    bool Run(Op* op, const std::vector<Part*>& parts)
    {
        for (Part* p : parts)
            op->AddToUndoScope(p);
        std::unique_ptr<CorvanCore::IOperation> owned(op);
        return ExecuteOperation(owned);
    }

    Defaults defaults;
    CPreferencesRP root;
    CorvanCore::Application app;
    CorvanCore::Database& db = *app.GetDatabase();
    OperationManager manager;
};

} // namespace

TEST(PartNamePatterns, InvalidPatternsFallBackToTheDefault)
{
    Defaults defaults;
    CPreferencesRP root;
    // Each pattern needs exactly one star, so "x" and "* *" fall back. Mirror refuses # and $p.
    // Rescale takes $p not at all, once or twice, but "$p" alone still lacks the star.
    // ShellsToParts needs exactly one #, so "*" and "* # #" both give "*_#". The characters : ? <
    // > are refused in the rows that try them.
    const struct {
        int32_t operation;
        const wchar_t* pattern;
        const wchar_t* inUse;
    } rows[] = {
        {Mirror, L"* x", L"* x"},
        {Mirror, L"x", L"* mirrored"},
        {Mirror, L"* *", L"* mirrored"},
        {Mirror, L"* #", L"* mirrored"},
        {Mirror, L"*:x", L"* mirrored"},
        {Mirror, L"* $p", L"* mirrored"},
        {Mirror, L"", L"* mirrored"},
        {Rescale, L"* $p", L"* $p"},
        {Rescale, L"* $p $p", L"* $p $p"},
        {Rescale, L"*", L"*"},
        {Rescale, L"$p", L"* $p"},
        {ShellsToParts, L"*_#", L"*_#"},
        {ShellsToParts, L"*", L"*_#"},
        {ShellsToParts, L"* # #", L"*_#"},
        {ShellsToParts, L"*?#", L"*_#"},
        {CopyMarked, L"* <#>", L"* copy #"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(PatternFor(root, r.operation, r.pattern), r.inUse) << r.operation << " " << r.pattern;
    // An empty list gives the default as well.
    root.GetGeneral()->partNames->List(Mirror)->Clear();
    root.GetGeneral()->partNames->Flag(Mirror)->SetValue(true);
    EXPECT_EQ(GetNamePattern(Mirror), L"* mirrored");
}

TEST(PartNamePatterns, Expansion)
{
    // The width is a minimum filled with zeros: 7 in width 3 gives 007, while 1234 keeps its four
    // digits. An absent extra leaves $p standing and an absent name leaves the stars standing,
    // which is why both are optional instead of empty strings. A $ before another letter, or at
    // the end, is plain text.
    const struct {
        const wchar_t* pattern;
        std::optional<std::wstring> name, extra;
        int64_t number;
        int32_t width;
        const wchar_t* expanded;
    } rows[] = {
        {L"*_#", L"A", std::nullopt, 7, 3, L"A_007"},
        {L"*_#", L"A", std::nullopt, 7, 0, L"A_7"},
        {L"*_#", L"A", std::nullopt, 1234, 3, L"A_1234"},
        {L"* $p", L"A", L"2", 0, 0, L"A 2"},
        {L"* $P", L"A", L"2", 0, 0, L"A 2"},
        {L"* $p", L"A", std::nullopt, 0, 0, L"A $p"},
        {L"$x $", L"A", L"2", 0, 0, L"$x $"},
        {L"* and *", std::nullopt, std::nullopt, 0, 0, L"* and *"},
        {L"$p$p*", L"B", L"x", 0, 0, L"xxB"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ExpandNamePattern(r.pattern, r.name, r.extra, r.number, r.width), r.expanded) << r.pattern;
}

TEST_F(NamedScene, RenamingTakesVirtualCopiesFirstAndStaysUnique)
{
    Part* a = Add(L"A");
    Part* copy = AddVirtualCopy(a);
    PatternFor(root, Mirror, L"* left");
    EXPECT_TRUE(RenamePartsAfterOperation(a, Mirror));
    // The copy took the name first; the part itself is made unique beside it.
    EXPECT_EQ(copy->GetName(), L"A left");
    EXPECT_EQ(a->GetName(), L"A left_1");

    PatternFor(root, ShellsToParts, L"*_#");
    Part* shell = Add(L"S");
    // The arguments 3 and 7 give the number seven filled to three digits, hence S_007.
    EXPECT_TRUE(RenamePartsNumbered(shell, 3, 7));
    EXPECT_EQ(shell->GetName(), L"S_007");

    PatternFor(root, CopyMarked, L"*_#");
    // The numbers 1 and 2 are taken on purpose, so the search for a free name has to go on to 3.
    Add(L"B_1");
    Add(L"B_2");
    Part* b = Add(L"B");
    EXPECT_TRUE(RenamePartsUnique(b));
    EXPECT_EQ(b->GetName(), L"B_3");
}

TEST_F(NamedScene, MirrorAndRescaleRenameThroughTheInstalledHook)
{
    // The hook sits in services shared by the whole process, so it is taken out again at the end;
    // otherwise later operations would go on renaming parts.
    InstallPartRenaming(true);
    PatternFor(root, Mirror, L"* mirrored");
    PatternFor(root, Rescale, L"* x$p");
    Part* part = Add(L"P");
    auto* mirror = new OperationMirror(43);
    mirror->GetParameters().planeKind = 2;
    ASSERT_TRUE(Run(mirror, {part}));
    EXPECT_EQ(part->GetName(), L"P mirrored");
    auto* rescale = new OperationRescale();
    rescale->GetParameters().uniform = true;
    // All three factors are 2, which reaches the pattern as the extra text "2". The star stands
    // for the name the part has by now, so "* x$p" turns "P mirrored" into "P mirrored x2".
    rescale->GetParameters().factorX = rescale->GetParameters().factorY = rescale->GetParameters().factorZ = 2;
    ASSERT_TRUE(Run(rescale, {part}));
    EXPECT_EQ(part->GetName(), L"P mirrored x2");
    InstallPartRenaming(false);
    EXPECT_FALSE(CorvanCore::GetPartOperationServices().renameAfterOperation);
}
