// The assemblies tree's items against a real model: the figures of part and sub-part rows,
// the permission masks and the rename paths through the prompter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../document/tests/DocumentFixture.h"
#include "../../../model/scene/tests/SceneTestSupport.h"
#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/assemblies/AssemblyHelpers.h"
#include "model/projectmodel/Assembly.h"
#include "model/scene/items/SubPart.h"
#include "platform/win/window/Prompter.h"
#include "slicing/properties/PersistentProperties.h"
#include "ui/controlkit/QuestionDialogs.h"
#include "ui/toolpages/AssemblyTreeItems.h"

using CorvanCore::Part;
using HvnAM::AssemblyComponent;
using hvn::win::Prompter;

namespace {

constexpr int32_t kMm = 10000; // internal units per millimetre

class AssemblyTreeItemsTest : public doctest_support::DocumentTest {
protected:
    Part* Add(Part* part)
    {
        Db()->MoveItemToDataSet(Db()->GetMainDataSet(), part, false);
        return part;
    }
    Part* AddPart(const std::wstring& name, int32_t size = kMm) { return Add(scenetest::NewPart(name, size)); }
    // The part's own 1 mm cube, a 2 mm child and under it a 3 mm grandchild.
    struct Tree {
        Part* part;
        AssemblyComponent *root, *child, *grandchild;
    };
    Tree MakeTree()
    {
        Tree t{AddPart(L"asm"), nullptr, nullptr, nullptr};
        HvnAM::GetAssemblyInfo(t.part->GetStl(), true);
        t.root = HvnAM::GetAssemblyComponent(t.part->GetStl());
        t.child = Operations::AddNamedChild(t.root);
        t.child->SetMesh(scenetest::Cube(2 * kMm), true);
        t.grandchild = Operations::AddNamedChild(t.child);
        t.grandchild->SetMesh(scenetest::Cube(3 * kMm), true);
        return t;
    }
    CorvanCore::SubPart* SubPartOf(Part* part, std::vector<uint32_t> path)
    {
        CorvanCore::SubPart* s = part->GetSubPart();
        for (uint32_t i : path)
            s = s->GetChild(i);
        return s;
    }
    std::vector<int32_t> Renames() const
    {
        std::vector<int32_t> out;
        for (int32_t c : codes.codes)
            if (c == 25)
                out.push_back(c);
        return out;
    }
    // Types the text into the rename dialog and answers it.
    static hvn::win::PromptStep Type(const wchar_t* text)
    {
        std::wstring t = text;
        return {0, [t](HWND d) { ::SetWindowTextW(::GetDlgItem(d, questiondialogs::kNameEdit), t.c_str()); }, {}};
    }

    doctest_support::CodeRecorder codes{*document};
};

} // namespace

TEST_F(AssemblyTreeItemsTest, PartRowsSumTheirSubPartsAndSubPartRowsShowTheirOwnMesh)
{
    Tree t = MakeTree();
    AssemblyTreeItemPart part(t.part);
    AssemblyTreeItemSubPart child(SubPartOf(t.part, {0}));
    AssemblyTreeItemSubPart grandchild(SubPartOf(t.part, {0, 0}));
    ASSERT_EQ(child.GetName(), t.child->GetName());

    MUserUnit& unit = MUserUnit::GetInstance();
    const auto kept = unit.GetUnit();
    struct Case {
        MUserUnit::UNIT_TYPE unit;
        double length; // millimetres per user unit
    };
    for (const Case& c : {Case{MUserUnit::UNIT_MM, 1.0}, Case{MUserUnit::UNIT_INCH, 25.4}}) {
        unit.SetUnit(c.unit);
        const double a = c.length * c.length, v = a * c.length;
        EXPECT_NEAR(part.GetSurfaceArea(), (6 + 24 + 54) / a, 1e-9) << c.unit;
        EXPECT_NEAR(part.GetVolume(), (1 + 8 + 27) / v, 1e-9) << c.unit;
        EXPECT_NEAR(child.GetSurfaceArea(), 24 / a, 1e-9) << c.unit;
        EXPECT_NEAR(child.GetVolume(), 8 / v, 1e-9) << c.unit;
        EXPECT_NEAR(grandchild.GetVolume(), 27 / v, 1e-9) << c.unit;
    }
    unit.SetUnit(kept);

    EXPECT_EQ(child.GetTriangleCount(), 12);
    EXPECT_EQ(child.GetShellCount(), 1);
    // A sub-part never carries a number; a part keeps the one it is given.
    child.SetNumber(4);
    EXPECT_EQ(child.GetNumber(), -1);
    EXPECT_EQ(part.GetNumber(), -1);
    part.SetNumber(3);
    EXPECT_EQ(part.GetNumber(), 3);

    AssemblySelection selection;
    part.AddTo(selection);
    grandchild.AddTo(selection);
    EXPECT_EQ(selection.parts, std::vector<Part*>{t.part});
    ASSERT_EQ(selection.components.size(), 1u);
    EXPECT_EQ(selection.components[0], std::make_pair(t.part, t.grandchild));

    // A component without a mesh counts nothing.
    t.grandchild->SetMesh(nullptr, false);
    EXPECT_EQ(grandchild.GetTriangleCount(), 0);
    EXPECT_EQ(grandchild.GetShellCount(), 0);
    EXPECT_EQ(grandchild.GetVolume(), 0.0);
}

TEST_F(AssemblyTreeItemsTest, ShellsAreUnavailableWhileTheMeshIsNotInMemory)
{
    Part* part = AddPart(L"p");
    AssemblyTreeItemPart item(part);
    EXPECT_EQ(item.GetShellCount(), 1);
    for (MStlStorageState state : {MStlStorageState::Compact, MStlStorageState::OnDisk}) {
        part->GetStl()->GetHybrid().SetStorageState(state);
        EXPECT_EQ(item.GetShellCount(), -1) << int(state);
        EXPECT_EQ(item.GetTriangleCount(), 12) << int(state);
        part->GetStl()->GetHybrid().SetStorageState(MStlStorageState::Standard);
    }
}

TEST_F(AssemblyTreeItemsTest, PermissionsComeFromTheAssemblyAndComponentProperties)
{
    Part* plain = AddPart(L"plain");
    EXPECT_EQ(AssemblyTreeItemPart(plain).GetPermissions(), 255);

    Tree t = MakeTree();
    AssemblyTreeItemPart part(t.part);
    AssemblyTreeItemSubPart child(SubPartOf(t.part, {0}));
    EXPECT_EQ(part.GetPermissions(), 255);
    EXPECT_EQ(child.GetPermissions(), 255);

    HvnAM::GetAssemblyInfo(t.part->GetStl(), false)->GetProperties()->SetTyped<uint32_t>(L"AssemblyPermissions", 0x21u);
    EXPECT_EQ(part.GetPermissions(), 0x21);
    // The component's mask is its own, not the assembly's.
    EXPECT_EQ(child.GetPermissions(), 255);
    t.child->GetProperties()->SetTyped<uint32_t>(L"AssemblyComponentPermissions", 0u);
    EXPECT_EQ(child.GetPermissions() & (AssemblyPermission::kDrag | AssemblyPermission::kDrop | 0x1F), 0);
}

TEST_F(AssemblyTreeItemsTest, VisibilityAndSelectionReachThePartAndTheSubPart)
{
    Tree t = MakeTree();
    AssemblyTreeItemPart part(t.part);
    AssemblyTreeItemSubPart child(SubPartOf(t.part, {0}));
    part.SetSelected(true);
    child.SetVisible(false);
    EXPECT_TRUE(t.part->IsSelected());
    EXPECT_FALSE(SubPartOf(t.part, {0})->IsVisible());
    EXPECT_TRUE(part.IsVisible());
    // Hiding a selected part deselects it.
    part.SetVisible(false);
    EXPECT_FALSE(part.IsVisible());
    EXPECT_FALSE(part.IsSelected());
}

TEST_F(AssemblyTreeItemsTest, PartRenamesGoThroughTheValidator)
{
    Part* gear = AddPart(L"Gear");
    Part* copy = Add(gear->CreateVirtualCopy());
    copy->SetName(L"Gear copy");
    AddPart(L"Shaft");
    struct Case {
        std::vector<hvn::win::PromptStep> steps;
        bool renamed;
        const wchar_t* name;
        size_t boxes;
    };
    const Case cases[] = {
        {{{IDOK, nullptr, {}}}, false, L"Gear", 0},                            // unchanged
        {{Type(L"Wheel"), {IDCANCEL, nullptr, {}}}, false, L"Gear", 0},         // cancelled
        {{Type(L"Shaft"), {IDOK, nullptr, {}}, {IDOK, nullptr, {}}, {IDCANCEL, nullptr, {}}}, false, L"Gear", 1},
        {{Type(L"Gear copy"), {IDOK, nullptr, {}}}, true, L"Gear copy", 0},    // a virtual copy's name
    };
    AssemblyTreeItemPart item(gear);
    for (const Case& c : cases) {
        const size_t k = size_t(&c - cases);
        gear->SetName(L"Gear");
        codes.codes.clear();
        Prompter::ClearLog();
        Prompter::ScriptSteps(c.steps);
        EXPECT_EQ(item.Rename(), c.renamed) << k;
        EXPECT_EQ(gear->GetName(), c.name) << k;
        EXPECT_EQ(MessageBoxes(), c.boxes) << k;
        EXPECT_EQ(Renames().size(), c.renamed ? 1u : 0u) << k;
        EXPECT_EQ(Prompter::StepsLeft(), 0u) << k;
    }
}

TEST_F(AssemblyTreeItemsTest, ComponentRenamesRefuseAnInvalidName)
{
    Tree t = MakeTree();
    AssemblyTreeItemSubPart child(SubPartOf(t.part, {0}));
    const std::wstring before = t.child->GetName();
    Prompter::ScriptSteps({Type(L"a<b"), {IDOK, nullptr, {}}, {IDOK, nullptr, {}}, Type(L"Axle"), {IDOK, nullptr, {}}});
    EXPECT_TRUE(child.Rename());
    EXPECT_EQ(MessageBoxes(), 1u);
    EXPECT_EQ(t.child->GetName(), L"Axle");
    EXPECT_EQ(Renames().size(), 1u);
    EXPECT_NE(before, L"Axle");
}
