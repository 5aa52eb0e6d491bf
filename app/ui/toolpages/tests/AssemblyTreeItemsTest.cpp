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
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/scene/items/SubPart.h"
#include "platform/win/window/Prompter.h"
#include "slicing/properties/PersistentProperties.h"
#include "ui/controlkit/dialogs/QuestionDialogs.h"
#include "guicontrols/lists/MCtrlReport.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/controls/CommCtrl.h"
#include "ui/controlkit/trees/CtrlReportTree.h"
#include "ui/toolpages/assemblies/AssemblyColumns.h"
#include "ui/toolpages/assemblies/AssemblyTreeItems.h"

using CorvanCore::Part;
using HvnAM::AssemblyComponent;
using hvn::win::Prompter;

namespace {

constexpr int32_t kMm = 10000; // internal units per millimetre

class AssemblyTreeItemsTest : public doctest_support::DocumentTest {
protected:
    // Hands back the pointer it was given, so a creation can be wrapped in the call, as with the
    // virtual copy in the rename test.
    Part* Add(Part* part)
    {
        Db()->MoveItemToDataSet(Db()->GetMainDataSet(), part, false);
        return part;
    }
    // The default edge is 1 mm, which gives a part round figures to count with: 6 mm² of surface
    // and 1 mm³ of volume.
    Part* AddPart(const std::wstring& name, int32_t size = kMm) { return Add(scenetest::NewPart(name, size)); }
    // The part's own 1 mm cube, a 2 mm child and under it a 3 mm grandchild.
    struct Tree {
        // Plain pointers into the model; nothing in this fixture deletes them.
        Part* part;
        AssemblyComponent *root, *child, *grandchild;
    };
    // Builds a chain, not two siblings: the second child hangs under the first. Child indices {0}
    // therefore lead to the child and {0, 0} to the grandchild. The three edge lengths differ so
    // that each mesh adds its own recognisable amount to a sum.
    Tree MakeTree()
    {
        Tree t{AddPart(L"asm"), nullptr, nullptr, nullptr};
        // The result is dropped; the call is made for its effect on the mesh, before the root
        // component is asked for.
        HvnAM::GetAssemblyInfo(t.part->GetStl(), true);
        t.root = HvnAM::GetAssemblyComponent(t.part->GetStl());
        t.child = Operations::AddNamedChild(t.root);
        t.child->SetMesh(scenetest::Cube(2 * kMm), true);
        t.grandchild = Operations::AddNamedChild(t.child);
        t.grandchild->SetMesh(scenetest::Cube(3 * kMm), true);
        return t;
    }
    // Walks down from the part's top sub-part, one child index per level, and an empty path gives
    // the top one itself. Neither the indices nor the pointers are checked, so the path must exist
    // in the tree.
    CorvanCore::SubPart* SubPartOf(Part* part, std::vector<uint32_t> path)
    {
        CorvanCore::SubPart* s = part->GetSubPart();
        for (uint32_t i : path)
            s = s->GetChild(i);
        return s;
    }
    // Filters the recorded codes down to those equal to 25. The callers use just the size of the
    // result: one after a successful rename, none after a refused or cancelled one.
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
        // The step runs later than this call, so it carries its own copy of the text and not the
        // pointer.
        std::wstring t = text;
        // The first field is 0 here, where the answering steps hold IDOK or IDCANCEL. Each use of
        // this step is therefore followed by one that presses a button.
        return {0, [t](HWND d) { ::SetWindowTextW(::GetDlgItem(d, questiondialogs::kNameEdit), t.c_str()); }, {}};
    }

    // Needs the base class's document, which exists by the time the members are built.
    doctest_support::CodeRecorder codes{*document};
};

} // namespace

TEST_F(AssemblyTreeItemsTest, PartRowsSumTheirSubPartsAndSubPartRowsShowTheirOwnMesh)
{
    // Expected in mm: surfaces of 6, 24 and 54 and volumes of 1, 8 and 27 for the cubes of 1, 2
    // and 3 mm. The part row shows the sums, 84 and 36. The child row shows 24 and 8 and leaves
    // out the grandchild beneath it.
    Tree t = MakeTree();
    AssemblyTreeItemPart part(t.part);
    AssemblyTreeItemSubPart child(SubPartOf(t.part, {0}));
    AssemblyTreeItemSubPart grandchild(SubPartOf(t.part, {0, 0}));
    // Makes sure that path {0} and the component pointer mean the same node before any figures are
    // compared.
    ASSERT_EQ(child.GetName(), t.child->GetName());

    MUserUnit& unit = MUserUnit::GetInstance();
    // The unit belongs to a shared instance, so it is put back after the loop. The checks in
    // between are EXPECTs, which go on after a failure, so the restoring line is still reached.
    const auto kept = unit.GetUnit();
    struct Case {
        MUserUnit::UNIT_TYPE unit;
        double length; // millimetres per user unit
    };
    for (const Case& c : {Case{MUserUnit::UNIT_MM, 1.0}, Case{MUserUnit::UNIT_INCH, 25.4}}) {
        unit.SetUnit(c.unit);
        // Areas shrink with the square of the unit and volumes with its cube. In inches a is
        // 645.16 and v is 16387.064, so the part's 84 mm² become about 0.1302 and its 36 mm³ about
        // 0.0022.
        const double a = c.length * c.length, v = a * c.length;
        EXPECT_NEAR(part.GetSurfaceArea(), (6 + 24 + 54) / a, 1e-9) << c.unit;
        EXPECT_NEAR(part.GetVolume(), (1 + 8 + 27) / v, 1e-9) << c.unit;
        EXPECT_NEAR(child.GetSurfaceArea(), 24 / a, 1e-9) << c.unit;
        EXPECT_NEAR(child.GetVolume(), 8 / v, 1e-9) << c.unit;
        EXPECT_NEAR(grandchild.GetVolume(), 27 / v, 1e-9) << c.unit;
    }
    unit.SetUnit(kept);

    // Six faces of two triangles each, again without the grandchild's.
    EXPECT_EQ(child.GetTriangleCount(), 12);
    EXPECT_EQ(child.GetShellCount(), 1);
    // A sub-part never carries a number; a part keeps the one it is given.
    child.SetNumber(4);
    EXPECT_EQ(child.GetNumber(), -1);
    // No number has been given to the part yet, so it also answers -1.
    EXPECT_EQ(part.GetNumber(), -1);
    part.SetNumber(3);
    EXPECT_EQ(part.GetNumber(), 3);

    // A part row lands in the list of parts. A sub-part row lands in the list of components,
    // paired with the part that owns the whole tree and not with its direct parent.
    AssemblySelection selection;
    part.AddTo(selection);
    grandchild.AddTo(selection);
    EXPECT_EQ(selection.parts, std::vector<Part*>{t.part});
    ASSERT_EQ(selection.components.size(), 1u);
    EXPECT_EQ(selection.components[0], std::make_pair(t.part, t.grandchild));

    // A component without a mesh counts nothing.
    t.grandchild->SetMesh(nullptr, false);
    // The row was built while the mesh was still there, so these zeros show that it reads the
    // component at each call. Zero means there is nothing to count, unlike the -1 for shells that
    // cannot be counted at the moment.
    EXPECT_EQ(grandchild.GetTriangleCount(), 0);
    EXPECT_EQ(grandchild.GetShellCount(), 0);
    EXPECT_EQ(grandchild.GetVolume(), 0.0);
}

TEST_F(AssemblyTreeItemsTest, ShellsAreUnavailableWhileTheMeshIsNotInMemory)
{
    Part* part = AddPart(L"p");
    AssemblyTreeItemPart item(part);
    // The starting point: with the mesh in memory the cube counts as one shell.
    EXPECT_EQ(item.GetShellCount(), 1);
    for (MStlStorageState state : {MStlStorageState::Compact, MStlStorageState::OnDisk}) {
        // Each round ends in Standard, so OnDisk is entered from a mesh in memory and not from
        // Compact. In both states the triangle count stays known while the shell count turns to
        // -1.
        part->GetStl()->GetHybrid().SetStorageState(state);
        EXPECT_EQ(item.GetShellCount(), -1) << int(state);
        EXPECT_EQ(item.GetTriangleCount(), 12) << int(state);
        part->GetStl()->GetHybrid().SetStorageState(MStlStorageState::Standard);
    }
}

TEST_F(AssemblyTreeItemsTest, PermissionsComeFromTheAssemblyAndComponentProperties)
{
    // No assembly info is requested for this part, unlike the one MakeTree builds, and its mask
    // still has all eight low bits set.
    Part* plain = AddPart(L"plain");
    EXPECT_EQ(AssemblyTreeItemPart(plain).GetPermissions(), 255);

    Tree t = MakeTree();
    AssemblyTreeItemPart part(t.part);
    AssemblyTreeItemSubPart child(SubPartOf(t.part, {0}));
    EXPECT_EQ(part.GetPermissions(), 255);
    EXPECT_EQ(child.GetPermissions(), 255);

    // Sets bits 0 and 5 after the row was created; the row returns the mask as stored, so it looks
    // the property up at each call. The property name and the uint32_t type both have to match
    // what the row reads.
    HvnAM::GetAssemblyInfo(t.part->GetStl(), false)->GetProperties()->SetTyped<uint32_t>(L"AssemblyPermissions", 0x21u);
    EXPECT_EQ(part.GetPermissions(), 0x21);
    // The component's mask is its own, not the assembly's.
    EXPECT_EQ(child.GetPermissions(), 255);
    t.child->GetProperties()->SetTyped<uint32_t>(L"AssemblyComponentPermissions", 0u);
    // Checks just the drag and drop bits and the low five, and makes no claim about any other bit
    // in the mask.
    EXPECT_EQ(child.GetPermissions() & (AssemblyPermission::kDrag | AssemblyPermission::kDrop | 0x1F), 0);
}

TEST_F(AssemblyTreeItemsTest, VisibilityAndSelectionReachThePartAndTheSubPart)
{
    Tree t = MakeTree();
    AssemblyTreeItemPart part(t.part);
    AssemblyTreeItemSubPart child(SubPartOf(t.part, {0}));
    // Both changes go in through the rows and are read back from the model objects, so a row that
    // merely remembered its own state would fail here.
    part.SetSelected(true);
    child.SetVisible(false);
    EXPECT_TRUE(t.part->IsSelected());
    // The sub-part is looked up afresh from the part. Hiding it must leave the part itself
    // visible, as the next line checks.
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
    // The copy shares its origin with the gear, which is why its name may be taken over in the
    // last case while the unrelated Shaft's may not.
    Part* copy = Add(gear->CreateVirtualCopy());
    copy->SetName(L"Gear copy");
    AddPart(L"Shaft");
    struct Case {
        // Played in order, one step for each time the dialog or a message box waits for an answer.
        std::vector<hvn::win::PromptStep> steps;
        bool renamed;
        const wchar_t* name;
        // Message boxes the case is expected to raise; a cancel or an unchanged name raises none.
        size_t boxes;
    };
    // The third case, step by step: Shaft is typed and confirmed, the name is refused with a box,
    // the second IDOK closes that box, and the rename dialog is still open for IDCANCEL to end.
    // The first case types nothing, so OK confirms the name already there and counts as no rename.
    const Case cases[] = {
        {{{IDOK, nullptr, {}}}, false, L"Gear", 0},                            // unchanged
        {{Type(L"Wheel"), {IDCANCEL, nullptr, {}}}, false, L"Gear", 0},         // cancelled
        {{Type(L"Shaft"), {IDOK, nullptr, {}}, {IDOK, nullptr, {}}, {IDCANCEL, nullptr, {}}}, false, L"Gear", 1},
        {{Type(L"Gear copy"), {IDOK, nullptr, {}}}, true, L"Gear copy", 0},    // a virtual copy's name
    };
    AssemblyTreeItemPart item(gear);
    for (const Case& c : cases) {
        // The loop variable is a reference into the array, so the distance from its start is the
        // index of the case.
        const size_t k = size_t(&c - cases);
        // The last case really renames the gear, and each case has to start from the same name.
        // The codes are cleared after this line, so nothing this call may send is counted as a
        // rename.
        gear->SetName(L"Gear");
        codes.codes.clear();
        Prompter::ClearLog();
        Prompter::ScriptSteps(c.steps);
        EXPECT_EQ(item.Rename(), c.renamed) << k;
        EXPECT_EQ(gear->GetName(), c.name) << k;
        EXPECT_EQ(MessageBoxes(), c.boxes) << k;
        EXPECT_EQ(Renames().size(), c.renamed ? 1u : 0u) << k;
        // A step left over would mean that fewer dialogs came up than the case expects.
        EXPECT_EQ(Prompter::StepsLeft(), 0u) << k;
    }
}

TEST_F(AssemblyTreeItemsTest, ComponentRenamesRefuseAnInvalidName)
{
    Tree t = MakeTree();
    AssemblyTreeItemSubPart child(SubPartOf(t.part, {0}));
    const std::wstring before = t.child->GetName();
    // The name with the angle bracket is confirmed and refused, the next IDOK closes the box, and
    // the same dialog then takes Axle. One call to Rename thus covers both the refusal and the
    // success.
    Prompter::ScriptSteps({Type(L"a<b"), {IDOK, nullptr, {}}, {IDOK, nullptr, {}}, Type(L"Axle"), {IDOK, nullptr, {}}});
    EXPECT_TRUE(child.Rename());
    EXPECT_EQ(MessageBoxes(), 1u);
    EXPECT_EQ(t.child->GetName(), L"Axle");
    EXPECT_EQ(Renames().size(), 1u);
    // Had the component been called Axle from the start, the checks above would prove nothing.
    EXPECT_NE(before, L"Axle");
}

namespace {

struct Columns {
    AssembliesColumnDataID id;
    AssembliesColumnDataVisibility visibility;
    AssembliesColumnDataName name;
    AssembliesColumnDataVolume volume;
    AssembliesColumnDataSurface surface;
    AssembliesColumnDataTrianglesNumber triangles;
    AssembliesColumnDataShells shells;
    // This order decides the column indices: 0 is the ID, 1 the visibility, 2 the name and 6 the
    // shells. The header table and Cells rely on it. The pointers lead into this object and are
    // good only while it lives.
    std::vector<IAssembliesColumnData*> All() { return {&id, &visibility, &name, &volume, &surface, &triangles, &shells}; }
};

std::vector<std::wstring> Cells(Columns& columns, IAssemblyTreeItem& item)
{
    MCtrlReportRow row;
    // The columns share one row and each is expected to append its own cell, so the order of All()
    // is also the order of the cells.
    for (IAssembliesColumnData* c : columns.All())
        c->FillCell(row, item);
    std::vector<std::wstring> out;
    // Cell 1 is the visibility, which is a flag and has no text to compare; it is turned into a
    // word so that a row fits in one list of strings.
    for (unsigned k = 0; k < row.GetCellCount(); ++k)
        out.push_back(k == 1 ? (row.GET_CELL(k)->GetFlag() ? L"on" : L"off") : row.GET_CELL(k)->GetText().C_STR());
    return out;
}

} // namespace

TEST_F(AssemblyTreeItemsTest, ColumnsAddTheirHeadersAndFillTheirCells)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
    MCtrlReport report;
    ASSERT_TRUE(report.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 380, 280), &parent, 3));
    // In both controls of this test INIT comes after Create and before the first column.
    report.INIT(nullptr);
    Columns columns;
    for (IAssembliesColumnData* c : columns.All())
        c->InsertColumn(report);
    struct Header {
        const wchar_t* text;
        int format, width;
        bool edit, flag;
    };
    const Header headers[] = {{L"ID", LVCFMT_LEFT, 25, false, false},      {L"Visible", LVCFMT_CENTER, 25, false, true},
                              {L"Name", LVCFMT_LEFT, 105, true, false},    {L"Volume", LVCFMT_LEFT, 40, false, false},
                              {L"Surface", LVCFMT_LEFT, 40, false, false}, {L"Triangles", LVCFMT_LEFT, 40, false, false},
                              {L"Shells", LVCFMT_LEFT, 30, false, false}};
    // Ends the test on a wrong count, because the loop below uses the column pointers without
    // checking them.
    ASSERT_EQ(report.GetColumnDescriptorCount(), 7);
    for (int k = 0; k < 7; ++k) {
        const MCtrlReportColumn* column = report.GetColumn(k);
        EXPECT_EQ(report.GetColumnIndexByName(headers[k].text), k);
        EXPECT_EQ(column->GetFormat(), headers[k].format) << k;
        EXPECT_EQ(report.GetColumnWidth(k), headers[k].width) << k;
        EXPECT_EQ(column->IsEditEnabled(), headers[k].edit) << k;
        EXPECT_EQ(column->IsFlagEnabled(), headers[k].flag) << k;
    }
    EXPECT_EQ(report.GetColumn(2)->GET_TYPE(), kAssemblyTreeColumnType);
    // The report refers to the visibility column's own image list, so the column objects must
    // outlive the control.
    EXPECT_EQ(report.GetColumn(1)->GetImageList(), &columns.visibility.GetImages());
    EXPECT_EQ(columns.visibility.GetImages().GetImageCount(), 2);
    // A set flag takes image 0 and a cleared one image 1, the reverse of the numeric value of the
    // flag.
    EXPECT_EQ(report.GetColumn(1)->GET_IMAGE(true), 0);
    EXPECT_EQ(report.GetColumn(1)->GET_IMAGE(false), 1);
    // In a plain report the name cell has no drawer of its own; the contrast is the report tree
    // below.
    EXPECT_EQ(report.GetColumn(2)->GetDrawCellProvider(), nullptr);
    report.DestroyWindow();
    // In the report tree the name column draws the tree.
    CtrlReportTree tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 380, 280), &parent, 4));
    tree.INIT(nullptr);
    // The same column objects serve a second control, since InsertColumn is told which one to
    // fill.
    for (IAssembliesColumnData* c : columns.All())
        c->InsertColumn(tree);
    EXPECT_EQ(tree.GetColumn(2)->GetDrawCellProvider(), &tree.GetCellDrawer());
    tree.DestroyWindow();
    parent.DestroyWindow();

    // Keeps the figures whole, so that the cells can be compared as plain text.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    Tree t = MakeTree();
    AssemblyTreeItemPart part(t.part);
    part.SetNumber(7);
    AssemblyTreeItemSubPart child(SubPartOf(t.part, {0}));
    child.SetVisible(false);
    // Two cells read 36 by coincidence: the volume is 1 + 8 + 27 and the triangle count is 3 cubes
    // of 12. The surface is 6 + 24 + 54.
    EXPECT_EQ(Cells(columns, part), (std::vector<std::wstring>{L"7", L"on", L"asm", L"36", L"84", L"36", L"3"}));
    // The sub-part's number is -1, which the ID column shows as an empty cell.
    EXPECT_EQ(Cells(columns, child), (std::vector<std::wstring>{L"", L"off", t.child->GetName(), L"8", L"24", L"12", L"1"}));
    t.part->GetStl()->GetHybrid().SetStorageState(MStlStorageState::OnDisk);
    // The shell count of -1 must not reach the user as a number.
    EXPECT_EQ(Cells(columns, part).back(), L"n/a");
    t.part->GetStl()->GetHybrid().SetStorageState(MStlStorageState::Standard);
}

TEST_F(AssemblyTreeItemsTest, VisibilityClicksTurnEachRowFromItsOwnState)
{
    Part* a = AddPart(L"a");
    Part* b = AddPart(L"b");
    // The two rows start in opposite states, so after one click each they must have swapped. A
    // column that gave every row the same new state would fail one of the two checks.
    b->SetVisible(false);
    AssemblyTreeItemPart first(a), second(b);
    AssembliesColumnDataVisibility visibility;
    AssembliesColumnDataName name;
    EXPECT_TRUE(visibility.IsClickable());
    EXPECT_FALSE(name.IsClickable());
    // The report reports one click per selected row.
    EXPECT_TRUE(visibility.OnClick(first));
    EXPECT_TRUE(visibility.OnClick(second));
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());
    // A double click in the name cell renames; a cancel changes nothing.
    Prompter::ScriptSteps({{IDCANCEL, nullptr, {}}});
    EXPECT_TRUE(name.IsDoubleClickable());
    // The false comes from the cancelled dialog. The visibility column's double click on the next
    // line has no step scripted for it and must answer false without asking.
    EXPECT_FALSE(name.OnDoubleClick(first));
    EXPECT_FALSE(visibility.OnDoubleClick(first));
}
