// The hatch-profile dialog over a data set with a ZUV machine: what its rows show, how a
// chosen name becomes an identifier, the green of selected rows, and the assignment it
// hands over with undo and redo.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../../../document/tests/DocumentFixture.h"
#include "document/project/ModuleItemsSax.h"
#include "machines/MSAXMachine.h"
#include "machines/buildprep/preparation/HatchProfileDialog.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Prompter.h"

namespace {

using CorvanCore::Part;
using MStlRevisionSystem::MGuid;

// The identifiers ascend from A to C, which the tests rely on where two profiles share a name.
constexpr const wchar_t* kA = L"{0000000A-0000-0000-0000-000000000000}";
constexpr const wchar_t* kB = L"{0000000B-0000-0000-0000-000000000000}";
constexpr const wchar_t* kC = L"{0000000C-0000-0000-0000-000000000000}";

// Chosen names go through the list's own edit notification.
class Dialog final : public ZUV::UI::Dialog::HatchProfile {
public:
    // The message is sent and not posted, so the dialog has handled it when this returns and the
    // structure may live on the stack.
    void Choose(int item, const wchar_t* text)
    {
        NMLVDISPINFOW info{};
        info.hdr.hwndFrom = ::GetDlgItem(m_hWnd, IDC_REPORT);
        info.hdr.idFrom = IDC_REPORT;
        info.hdr.code = LVN_ENDLABELEDITW;
        info.item.iItem = item;
        info.item.iSubItem = ValueColumn();
        info.item.pszText = const_cast<wchar_t*>(text);
        ::SendMessageW(m_hWnd, WM_NOTIFY, IDC_REPORT, reinterpret_cast<LPARAM>(&info));
    }
    std::wstring Shown(int item)
    {
        const MCtrlReportCell* cell = GetReport().GET_CELL(item, ValueColumn());
        // A cell that doesn't exist is told apart from one that shows an empty text.
        return cell ? cell->GetText().C_STR() : L"<none>";
    }
};

class HatchProfiles : public doctest_support::DocumentTest {
protected:
    Part* AddPart(const std::wstring& name, const wchar_t* profile = nullptr)
    {
        // The second argument grows with the number of parts already there: 0 for the first, 20000
        // for the second.
        auto* part = new Part(doctest_support::CubeMesh(10000, 20000 * int32_t(Parts().size())));
        part->SetName(name);
        if (profile)
            part->SetProperty(ZUV::Profile::PROFILE_PROPERTY, new CorvanCore::SimplePersistPropertyValue<std::wstring>(
                                                                  ZUV::Profile::PROFILE_PROPERTY, profile));
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        return part;
    }
    // Two profiles named "Fine" (A before B by identifier) and "Coarse" (C).
    void AddMachine(const std::wstring& defaultProfile)
    {
        auto* machine = new MachineLayer::MachineRP();
        MSAXZuvSlicer& slicer = machine->GetMachineDefinition().GetZuvSlicer();
        // B is added before A on purpose, so a lookup in order of insertion would give a different
        // result from one in order of identifier.
        for (auto [id, name] : {std::pair{kB, L"Fine"}, std::pair{kA, L"Fine"}, std::pair{kC, L"Coarse"}}) {
            auto profile = std::make_unique<MSAXZuvSlicer::ZUVComplexProfile>();
            profile->PartProfile.ID = id;
            profile->PartProfile.Name = name;
            slicer.AddProfile(std::move(profile));
        }
        slicer.DefaultProfile = defaultProfile;
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), machine, false);
    }
    // The dialog with the steps done on it, closed with the button.
    bool Run(Dialog& dialog, const std::function<void()>& steps, int button = IDOK)
    {
        hvn::win::PromptStep step;
        step.action = [&, button](HWND d) {
            // Runs inside the dialog's modal loop: first the test's steps, then the click that
            // closes the dialog. Without that click DoModal wouldn't return.
            steps();
            ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        };
        // The script has to be in place before DoModal, which blocks until the dialog is closed.
        // The captured references stay valid because both happen within this call.
        hvn::win::Prompter::ScriptSteps({step});
        return dialog.DoModal() == IDOK;
    }
    static std::wstring Profile(const Part* part)
    {
        auto* value = dynamic_cast<CorvanCore::SimplePropertyValue<std::wstring>*>(
            part->GetProperty(ZUV::Profile::PROFILE_PROPERTY));
        return value ? value->GetValue() : L"<none>";
    }
    static std::wstring Id(const MGuid& guid) { return guid.ToString(); }
};

TEST_F(HatchProfiles, OkWithoutChangeGivesEveryPartItsOwnTheDefaultOrNone)
{
    struct Case {
        bool machine;
        std::wstring defaultProfile;
        std::wstring plainShown, plainId;
    };
    // The all-zero identifier stands for "no profile" in the assignments.
    const std::wstring zero = MGuid().ToString();
    // In turn: a machine whose default is C, a machine without a default, and no machine at all.
    // The part without a profile shows "Coarse" in the first case and nothing in the other two.
    for (const Case& c : {Case{true, kC, L"Coarse", kC}, Case{true, L"", L"", zero}, Case{false, L"", L"", L""}}) {
        SCOPED_TRACE(c.plainShown + L"/" + c.defaultProfile);
        // Each case needs a new document, or the machine and parts of the case before would still
        // be in the data set.
        document = std::make_unique<CCorvanDoc>();
        document->OnNewDocument();
        if (c.machine)
            AddMachine(c.defaultProfile);
        Part* own = AddPart(L"own", kB);
        Part* plain = AddPart(L"plain");
        Dialog dialog;
        std::wstring ownShown, plainShown;
        ASSERT_TRUE(Run(dialog, [&] {
            // Rows follow the order in which the parts were added, so row 0 is the part with its
            // own profile. The texts are taken while the dialog is open.
            ownShown = dialog.Shown(0);
            plainShown = dialog.Shown(1);
        }));
        // The part stores an identifier, but the row shows the name found among the machine's
        // profiles. Without a machine the name can't be found and the row stays empty.
        EXPECT_EQ(c.machine ? L"Fine" : L"", ownShown);
        EXPECT_EQ(c.plainShown, plainShown);
        ZUV::Profile::Parameters choices;
        // The assignments are read after the dialog has closed, so they don't depend on its
        // window.
        dialog.GetHatchProfileAssignments(choices);
        // Without a machine there are no profiles to assign.
        ASSERT_EQ(c.machine ? 2u : 0u, choices.partProfiles.size());
        if (!c.machine)
            continue;
        EXPECT_EQ(std::wstring(kB), Id(choices.partProfiles.at(own)));
        EXPECT_EQ(c.plainId, Id(choices.partProfiles.at(plain)));
    }
}

TEST_F(HatchProfiles, AChosenNameTakesTheFirstProfileOfThatNameAndUndoRestoresTheTexts)
{
    AddMachine(L"");
    Part* own = AddPart(L"own", kC);
    Part* plain = AddPart(L"plain");
    Dialog dialog;
    ASSERT_TRUE(Run(dialog, [&] {
        dialog.GetReport().SelectSingleItem(0);
        dialog.Choose(0, L"Fine");
        dialog.GetReport().SelectSingleItem(1);
        // This part had no profile, and the machine has no default, so the value stored later can
        // only come from this choice.
        dialog.Choose(1, L"Coarse");
        dialog.Choose(1, L"No such profile"); // keeps Coarse
    }));
    ZUV::Profile::Parameters choices;
    dialog.GetHatchProfileAssignments(choices);
    // The dialog only collects choices. The parts change here, in an operation that the manager
    // can undo.
    ZUV::Profile::ExecuteAssignment(choices.partProfiles);
    auto* op = dynamic_cast<ZUV::Profile::AssignOperation*>(manager.GetLastOperation());
    ASSERT_NE(nullptr, op);
    EXPECT_EQ(2006, op->GetKind());
    // Both A and B are called "Fine". A is taken because its identifier sorts first, although B
    // was added first.
    EXPECT_EQ(std::wstring(kA), Profile(own));
    EXPECT_EQ(std::wstring(kC), Profile(plain));
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(std::wstring(kC), Profile(own));
    // Undo takes the property away again; it doesn't leave an empty or all-zero profile behind.
    EXPECT_EQ(L"<none>", Profile(plain));
    ASSERT_TRUE(manager.Redo());
    EXPECT_EQ(std::wstring(kA), Profile(own));
    EXPECT_EQ(std::wstring(kC), Profile(plain));
}

TEST_F(HatchProfiles, SelectedRowsShowGreenUntilTheDialogCloses)
{
    AddMachine(L"");
    Part* first = AddPart(L"first");
    Part* second = AddPart(L"second");
    // Taken before any dialog opens, as the reference for the colour that both ways of closing
    // must bring back.
    const MColor before = CorvanCore::GetOrCreatePartMaterial(*first)->GetColor();
    for (int button : {IDOK, IDCANCEL}) {
        Dialog dialog;
        MColor firstWhile{}, secondWhile{};
        // The result is ignored because it is false for Cancel, which is one of the two expected
        // ways out.
        Run(
            dialog,
            [&] {
                dialog.GetReport().SelectSingleItem(0);
                firstWhile = CorvanCore::GetOrCreatePartMaterial(*first)->GetColor();
                secondWhile = CorvanCore::GetOrCreatePartMaterial(*second)->GetColor();
            },
            button);
        EXPECT_EQ(0.0f, firstWhile.red);
        EXPECT_EQ(1.0f, firstWhile.green);
        // Only the selected row's part is coloured; the other one keeps its green component.
        EXPECT_EQ(before.green, secondWhile.green);
        // The dialog object still exists at this point, so it is the closing that restores the
        // colour and not the destructor.
        const MColor after = CorvanCore::GetOrCreatePartMaterial(*first)->GetColor();
        EXPECT_EQ(before.red, after.red);
        EXPECT_EQ(before.green, after.green);
    }
}

} // namespace
