// The no-support zones dialog from its template over parts of four triangles: what adding,
// removing and clearing do to the zones and marks, one undo for each edit with its
// unmarking, copies sharing a mesh, the warning's preference, the marking mode while open,
// and the machine's option as an undo step that leaves the project modified.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../mouse/tests/MouseTestSupport.h"
#include "document/CorvanDoc.h"
#include "kernel/formats/SurfaceZones.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "ui/controlkit/dialogs/CDropContainer.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/supports/NoSupportZonesDialog.h"
#include "ui/tooldialogs/QuestionDialogs.h"

namespace {

using Dlg = CDlgNoSupportZones;

class NoSupportZones : public ::testing::Test {
protected:
    NoSupportZones()
    {
        // The index is captured by value, because the factory runs later, when the loop variable
        // is gone. The log is reached through the fixture, which outlives the manager.
        for (int index : {Dlg::kMarkingMode, Dlg::kSelectMode})
            RegisterMouseMode(index, [this, index](CWnd* owner) -> std::unique_ptr<MMOUSE> {
                return std::make_unique<mousetest::Tool>(owner, index, log);
            });
        mouse = std::make_unique<MMouseManager>();
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
        for (int index : {Dlg::kMarkingMode, Dlg::kSelectMode})
            mouse->GetOrCreateMode(&main, index);
        mouse->ActivateMode(Dlg::kSelectMode);
        // A notifier has to be enabled to pass messages on; the button checks rely on the dialog
        // hearing about changed marks.
        document.MNotifier::SetEnabled(true);
        CorvanCore::SetDocumentNotifier(&document);
        // The warning starts switched off; the one test about it turns it on itself.
        Warn(false);
    }
    ~NoSupportZones() override
    {
        if (Dlg* dialog = Dlg::GetInstance())
            dialog->DestroyWindow();
        // The document is a member of the fixture, so it is withdrawn as the global notifier
        // before it is destroyed.
        CorvanCore::SetDocumentNotifier(nullptr);
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        app.m_pMainWnd = nullptr;
        mouse.reset();
        main.DestroyWindow();
        for (int index : {Dlg::kMarkingMode, Dlg::kSelectMode})
            RegisterMouseMode(index, {});
    }
    static void Warn(bool on)
    {
        CorvanCore::IPreferences::GetInstance()->SetValue(Dlg::kChapter, L"show_warning_message", on);
    }
    CorvanCore::Database& Db() { return *application.GetDatabase(); }
    // Four triangles in a row, selected.
    CorvanCore::Part* AddPart()
    {
        auto* mesh = new MStlBase();
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t a[3] = {100 * i, 0, 0}, b[3] = {100 * i + 100, 0, 0}, c[3] = {100 * i, 100, 0};
            mesh->AddTriangle(a, b, c);
        }
        return Place(new CorvanCore::Part(mesh));
    }
    // Shared by new parts and virtual copies: the item goes into the active data set and is then
    // selected, as the dialog works on selected parts.
    CorvanCore::Part* Place(CorvanCore::Part* part)
    {
        Db().MoveItemToDataSet(Db().GetActiveDataSet(), part, false);
        part->SetSelected(true);
        return part;
    }
    // The order of this walk defines the positions that Mark and Zone use, so both have to go
    // through this helper to mean the same triangle.
    static std::vector<MStlTriangle*> Triangles(CorvanCore::Part* part)
    {
        std::vector<MStlTriangle*> out;
        part->GetStl()->ForEachTriangle([&out](MStlTriangle* t) { out.push_back(t); });
        return out;
    }
    // Marks directly on the part and posts no DocMarkingChanged itself; a test that looks at the
    // buttons afterwards has to refresh them or post the message.
    static void Mark(CorvanCore::Part* part, std::vector<int> which)
    {
        const std::vector<MStlTriangle*> all = Triangles(part);
        for (int i : which)
            part->GetMarking()->Mark(all[size_t(i)]);
    }
    static uint32_t Marked(CorvanCore::Part* part) { return part->GetMarking()->CountMarkedTriangles(); }
    // The zone's members by triangle position; -1: the mesh has no zone.
    static std::vector<int> Zone(CorvanCore::Part* part)
    {
        SurfaceZone* zone = GetSurfaceZone(part->GetStl(), false);
        if (!zone)
            return {-1};
        std::vector<int> members;
        const std::vector<MStlTriangle*> all = Triangles(part);
        for (size_t i = 0; i < all.size(); ++i)
            if (zone->Contains(MStlTriangleRef::Of(all[i])))
                members.push_back(int(i));
        return members;
    }
    static bool Enabled(Dlg& d, UINT id) { return d.GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }

    CWinApp app{L"NoSupportZones"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    CCorvanDoc document;
    mousetest::Log log;
    std::unique_ptr<MMouseManager> mouse;
    CWnd main;
};

// Follows one zone through its edits: adding {0, 2} creates it, and removing {2, 3} leaves {0},
// with 3 ignored because it was not a member. Each edit also clears the marks, and both changes
// lie in one undo step, so undoing restores {0, 2} together with the two marks.
TEST_F(NoSupportZones, AddingCreatesTheZoneRemovingNeverDoesAndEachIsOneUndoWithItsUnmarking)
{
    CorvanCore::Part* part = AddPart();
    Mark(part, {0, 2});
    Dlg* dialog = Dlg::Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(mouse->GetActiveModeIndex(), Dlg::kMarkingMode);
    EXPECT_TRUE(Enabled(*dialog, Dlg::kAdd));
    EXPECT_FALSE(Enabled(*dialog, Dlg::kClear));

    // With no zone present, removing still uses up the marks, so they have to be set again before
    // adding.
    dialog->RemoveMarkedFromZones();
    EXPECT_EQ(GetSurfaceZones(part->GetStl(), false)->data, nullptr) << "removing creates nothing";
    EXPECT_EQ(Marked(part), 0u);

    Mark(part, {0, 2});
    // Counted after the marking and just before the edit, so the one new entry comes from adding.
    const size_t steps = operations.GetUndoList().size();
    dialog->AddMarkedToZones();
    EXPECT_EQ(Zone(part), (std::vector<int>{0, 2}));
    EXPECT_EQ(Marked(part), 0u);
    EXPECT_FALSE(Enabled(*dialog, Dlg::kAdd)) << "the unmarking was heard";
    EXPECT_TRUE(Enabled(*dialog, Dlg::kClear));
    ASSERT_EQ(operations.GetUndoList().size(), steps + 1);

    Mark(part, {2, 3});
    dialog->RemoveMarkedFromZones();
    EXPECT_EQ(Zone(part), (std::vector<int>{0}));
    EXPECT_EQ(Marked(part), 0u);

    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(Zone(part), (std::vector<int>{0, 2}));
    EXPECT_EQ(Marked(part), 2u) << "one undo brings back the zone and the marks";
    ASSERT_TRUE(operations.Undo());
    const std::vector<int> none = Zone(part);
    // Undoing the creation may leave an empty zone or none, and both count as having no members.
    EXPECT_TRUE(none.empty() || none == std::vector<int>{-1});
    // These are marks 0 and 2, set before adding, and no longer 2 and 3.
    EXPECT_EQ(Marked(part), 2u);
}

// The copy has its own marks on the same mesh. With 1 marked on the first part and 3 on the copy,
// the mesh is handled once with the first part's marks, so the zone becomes {1} and 3 is not
// added, although both parts lose their marks.
TEST_F(NoSupportZones, CopiesOfOneMeshAreProcessedOnceAndClearingKeepsTheMarks)
{
    CorvanCore::Part* first = AddPart();
    CorvanCore::Part* copy = Place(first->CreateVirtualCopy());
    Mark(first, {1});
    Mark(copy, {3});
    Dlg* dialog = Dlg::Open();
    ASSERT_NE(dialog, nullptr);
    dialog->AddMarkedToZones();
    EXPECT_EQ(Zone(first), (std::vector<int>{1})) << "the mesh's first part's marks only";
    EXPECT_EQ(Marked(copy), 0u) << "every selected part is unmarked";

    Mark(first, {0});
    // Called directly because the helper above posted no message that would refresh the buttons.
    dialog->UpdateAddRemoveButtons();
    dialog->ClearZones();
    EXPECT_EQ(Zone(first), std::vector<int>{-1});
    // Clearing concerns the zone alone: mark 0 survives, which is why Add stays enabled while
    // Clear goes off.
    EXPECT_EQ(Marked(first), 1u);
    EXPECT_FALSE(Enabled(*dialog, Dlg::kClear));
    EXPECT_TRUE(Enabled(*dialog, Dlg::kAdd));
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(Zone(first), (std::vector<int>{1}));
}

// The message appears only while the preference is on. Confirming it leaves the preference as it
// was unless the box is ticked, which turns it off for later calls.
TEST_F(NoSupportZones, TheWarningShowsWhileItsPreferenceIsOnAndItsBoxTurnsItOff)
{
    struct Case {
        bool on;
        bool tick;
        bool asked, onAfter;
    } cases[] = {{false, false, false, false}, {true, false, true, true}, {true, true, true, false}};
    for (const Case& c : cases) {
        Warn(c.on);
        bool asked = false;
        // The step runs when a prompt opens: it notes that it was called, ticks the box if the
        // case says so, and presses OK so that the modal prompt ends. If no prompt opens, the step
        // stays unused and asked remains false.
        hvn::win::Prompter::ScriptSteps({{0,
                                          [&](HWND d) {
                                              asked = true;
                                              if (c.tick)
                                                  ::CheckDlgButton(d, int(CDlgMessageBoxWithCheckbox::kCheck),
                                                                   BST_CHECKED);
                                              ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                          },
                                          {}}});
        Dlg::ShowNoSupportZonesWarning();
        // The step refers to locals of this pass, so it must not remain scripted beyond it.
        hvn::win::Prompter::ClearScript();
        EXPECT_EQ(asked, c.asked) << c.on << c.tick;
        // The fallback is the opposite of the expected value, so a preference that was not stored
        // fails the check.
        EXPECT_EQ(CorvanCore::GetPreference<bool>(Dlg::kChapter, L"show_warning_message", !c.onAfter), c.onAfter)
            << c.on << c.tick;
    }
}

// The dialog takes the option from the machine when it opens and writes it back on OK, but only if
// it changed. Changing it gives one undo entry and a modified document; a second OK without a
// change must add nothing.
TEST_F(NoSupportZones, TheMachinesOptionChangesAsOneUndoStepAndLeavesTheProjectModified)
{
    auto* machine = new MachineLayer::MachineRP;
    MachineLayer::SetMachine(Db().GetActiveDataSet(), machine);
    // Asks for the active machine anew on each call, so the value after closing and after undoing
    // is the current one.
    const auto option = [&] {
        return MachineLayer::GetActiveMachine(&Db())->GetMachineDefinition().GetExportPart().PylonixNoBuildZones;
    };
    ASSERT_FALSE(option());
    // Reset after the machine was set up, so that a modified document later can only come from the
    // dialog.
    document.SetModifiedFlag(FALSE);
    const size_t steps = operations.GetUndoList().size();

    Dlg* dialog = Dlg::Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->handOver, 0);
    // This sets the control alone; the machine keeps its old option until OK is handled.
    dialog->CheckDlgButton(int(Dlg::kHandOver), BST_CHECKED);
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Dlg::GetInstance(), nullptr) << "closed and gone";
    EXPECT_EQ(mouse->GetActiveModeIndex(), Dlg::kSelectMode);
    EXPECT_TRUE(option());
    EXPECT_TRUE(document.IsModified());
    ASSERT_EQ(operations.GetUndoList().size(), steps + 1);

    // Closing destroyed the earlier dialog, so the old pointer must not be used and a new instance
    // is opened.
    dialog = Dlg::Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->handOver, 1);
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(operations.GetUndoList().size(), steps + 1) << "closing without a change records nothing";

    ASSERT_TRUE(operations.Undo());
    EXPECT_FALSE(option());
}

} // namespace

namespace {

// The dialog listens on two ways: mark changes come through the document and refresh the buttons
// at once, while a changed machine is picked up when the database reports a completed operation.
TEST_F(NoSupportZones, WhatItHearsWhileOpenRefreshesTheButtonsAndTheMachinesOption)
{
    // Enabled before the dialog opens and the machine changes, so that the database's messages are
    // passed on.
    Db().GetNotificationProxy()->SetEnabled(true);
    auto* machine = new MachineLayer::MachineRP;
    MachineLayer::SetMachine(Db().GetActiveDataSet(), machine);
    CorvanCore::Part* part = AddPart();
    Dlg* dialog = Dlg::Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(Enabled(*dialog, Dlg::kAdd));

    // Marks made by a marking tool arrive as code 20 on the document.
    Mark(part, {1});
    CorvanCore::PostDocumentNotification(CorvanCore::DocMarkingChanged, part);
    EXPECT_TRUE(Enabled(*dialog, Dlg::kAdd));

    // The machine changed elsewhere (its setup, an undo): the check box follows.
    MSAXMachine definition = machine->GetMachineDefinition();
    definition.GetExportPart().PylonixNoBuildZones = true;
    machine->SetMachineDefinition(definition);
    ASSERT_TRUE(CorvanCore::SendOperationCompleted(*Db().GetNotificationProxy())) << "the idle step";
    EXPECT_EQ(dialog->IsDlgButtonChecked(int(Dlg::kHandOver)), 1u);
}

TEST_F(NoSupportZones, TheContainerIsAFramedOpenBackgroundWithoutDropButton)
{
    // The icon is a setting for the whole class. With it in place, a missing button is due to this
    // container's own style and not to a missing icon.
    CDropContainer::SetDropIcon(1253); // as the main frame sets it
    Dlg* dialog = Dlg::Open();
    // Reset before the first assertion, so that a failure does not carry the icon into other
    // tests.
    CDropContainer::SetDropIcon(0);
    ASSERT_NE(dialog, nullptr);
    CWnd* container = dialog->GetDlgItem(int(Dlg::kDropContainer));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetDlgItem(int(CDropContainer::kButtonId)), nullptr);
    EXPECT_TRUE(dialog->IsDrop(Dlg::kDropContainer));
}

} // namespace
