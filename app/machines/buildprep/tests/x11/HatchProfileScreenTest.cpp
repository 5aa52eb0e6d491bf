// The hatch-profile dialog on a real screen (a private Xvfb), opened as the frame's
// "Tools.ZUVSlicing" opens it: a person sees each part with its profile's name, clicks the
// second row, which shows its part green, and confirms; the choices become one undo step.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "../../../../document/tests/DocumentFixture.h"
#include "document/project/ModuleItemsSax.h"
#include "machines/MSAXMachine.h"
#include "machines/buildprep/preparation/HatchProfileDialog.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/mainframe/handlers/FrameServices.h"
// Xlib's macros (None among them) come after the program's headers.
#include "platform/tests/x11/XServer.h"
#include "platform/tests/x11/XTestInput.h"

namespace {

// A part's property and the slicer's default both hold such an id, while the dialog shows the
// profile's name, so the test sees whether the one is looked up from the other.
constexpr const wchar_t* kFine = L"{0000000A-0000-0000-0000-000000000000}";
constexpr const wchar_t* kCoarse = L"{0000000C-0000-0000-0000-000000000000}";

// Looked up by title at each call: the handle is null before the dialog opens and after it closes,
// so a kept copy would go stale.
HWND Dialog() { return ::FindWindowW(nullptr, L"Hatch profiles"); }
HWND List() { return ::GetDlgItem(Dialog(), int(CDlgPartPropertiesSelect::IDC_REPORT)); }

// Only a window that already has a lasting C++ object is accepted, and the cast gives null when
// the object is of another class. Callers may therefore ask at any time and must expect null.
CDlgPartPropertiesSelect* DialogObject()
{
    return Dialog() ? dynamic_cast<CDlgPartPropertiesSelect*>(CWnd::FromHandlePermanent(Dialog())) : nullptr;
}

// A missing cell gives a text of its own, so it shows up in the comparison of rows instead of
// crashing the test.
std::wstring CellText(CDlgPartPropertiesSelect& dialog, int item, int column)
{
    const MCtrlReportCell* cell = dialog.GetReport().GET_CELL(item, column);
    return cell ? cell->GetText().C_STR() : L"<none>";
}

// Clicks the middle of a rectangle given in the window's client coordinates. XTest works in screen
// coordinates, so both corners are mapped first; `r` is a copy and the caller's rectangle stays as
// it was.
void ClickOn(HWND window, RECT r)
{
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    x11_test::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class HatchProfileScreen : public doctest_support::DocumentTest {};

TEST_F(HatchProfileScreen, ListsThePartsWithTheirProfilesAndAClickedRowShowsGreen)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    hvn::win::ResetInputState();
    // With no scripted responder the dialog really opens and waits for input, which the clicks
    // below supply.
    hvn::win::Prompter::SetResponder(nullptr);
    ASSERT_TRUE(hvn::win::PeopleAnswer());

    auto* machine = new MachineLayer::MachineRP();
    MSAXZuvSlicer& slicer = machine->GetMachineDefinition().GetZuvSlicer();
    for (auto [id, name] : {std::pair{kFine, L"Fine"}, std::pair{kCoarse, L"Coarse"}}) {
        auto profile = std::make_unique<MSAXZuvSlicer::ZUVComplexProfile>();
        profile->PartProfile.ID = id;
        profile->PartProfile.Name = name;
        slicer.AddProfile(std::move(profile));
    }
    // The second part gets no profile of its own, so its row can only show Coarse through this
    // default.
    slicer.DefaultProfile = kCoarse;
    Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), machine, false);
    std::vector<CorvanCore::Part*> parts;
    for (const wchar_t* name : {L"fine part", L"plain part"}) {
        // `parts.size()` is 0 and then 1, so the second argument is 0 and then 20000.
        auto* part = new CorvanCore::Part(doctest_support::CubeMesh(10000, 20000 * int32_t(parts.size())));
        part->SetName(name);
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        parts.push_back(part);
    }
    parts[0]->SetProperty(ZUV::Profile::PROFILE_PROPERTY,
                          new CorvanCore::SimplePersistPropertyValue<std::wstring>(ZUV::Profile::PROFILE_PROPERTY, kFine));

    CWnd owner;
    // This window exists to carry the timer, which has to run before the dialog has a window of
    // its own.
    ASSERT_TRUE(owner.CreateEx(0, L"STATIC", L"Corvan", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 480), nullptr, 0));
    std::vector<std::wstring> rows;
    // A value no colour has, so a sample that was never taken cannot pass for green.
    float greenWhileSelected = -1;
    bool done = false, stuck = false;
    int step = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // The timer's callback captures nothing, as a plain function pointer requires, so it can reach
    // `tick` only because that is static. `tick` itself refers to this test's locals and must be
    // emptied before they go.
    static std::function<void()> tick;
    tick = [&] {
        if (done)
            return;
        // Cancelling the dialog lets the modal call return, so the test fails with the step it
        // reached instead of waiting on.
        if (std::chrono::steady_clock::now() > deadline) {
            stuck = done = true;
            if (HWND d = Dialog())
                ::EndDialog(d, IDCANCEL);
            return;
        }
        CDlgPartPropertiesSelect* dialog = DialogObject();
        const HWND list = dialog ? List() : nullptr;
        if (step == 0 && list && x11_test::Mapped(Dialog())) {
            // The rows are read before the first click, while the dialog still shows what it
            // opened with.
            for (int i = 0; i < dialog->GetRowCount(); ++i)
                rows.push_back(CellText(*dialog, i, 1) + L": " + CellText(*dialog, i, dialog->ValueColumn()));
            // Row 1 counts from zero, so this is "plain part". The rectangle is in the list's
            // client coordinates, hence the click goes through the list window.
            RECT r{};
            dialog->GetReport()._GetCellRect(r, 1, 1);
            ClickOn(list, r);
            // The click comes back later as an input message, so the next step waits for the list
            // to report the row as selected.
            step = 1;
        } else if (step == 1 && list && (::SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED) & LVIS_SELECTED)) {
            // Sampled before OK is pressed, because closing the dialog puts the part's own colour
            // back.
            greenWhileSelected = CorvanCore::GetOrCreatePartMaterial(*parts[1])->GetColor().green;
            // The button's rectangle is in screen coordinates and is brought into the dialog's,
            // since ClickOn maps it back out.
            RECT r{};
            ::GetWindowRect(::GetDlgItem(Dialog(), IDOK), &r);
            ::MapWindowPoints(nullptr, Dialog(), reinterpret_cast<POINT*>(&r), 2);
            ClickOn(Dialog(), r);
            done = true;
        }
    };
    const UINT_PTR timer = ::SetTimer(owner.m_hWnd, 92, 20, [](HWND, UINT, UINT_PTR, DWORD) { tick(); });
    buildprep::InstallPreparationActions(true);
    ASSERT_TRUE(FrameHandling::IsFrameActionFilled(FrameHandling::Action::HatchProfile));
    // Returns once the dialog has closed; meanwhile its modal loop dispatches the timer messages
    // that drive `tick`.
    FrameHandling::Services().Run(FrameHandling::Action::HatchProfile);
    ::KillTimer(owner.m_hWnd, timer);
    // Emptied after the timer is gone, so no later tick can call an empty function or touch the
    // locals it refers to.
    tick = nullptr;
    buildprep::InstallPreparationActions(false);
    owner.DestroyWindow();

    EXPECT_FALSE(stuck) << "stopped at step " << step;
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"fine part: Fine", L"plain part: Coarse"}));
    EXPECT_EQ(1.0f, greenWhileSelected);
    EXPECT_NE(1.0f, CorvanCore::GetOrCreatePartMaterial(*parts[1])->GetColor().green) << "restored on OK";
    // No profile was changed in the dialog, yet confirming it still records an assignment as the
    // last operation.
    auto* op = dynamic_cast<ZUV::Profile::AssignOperation*>(manager.GetLastOperation());
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(2006, op->GetKind());
}

} // namespace
