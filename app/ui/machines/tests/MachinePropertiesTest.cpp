// The machine properties: where an edited machine goes, and the dialog's frame around the
// machine's pages.
#include "FakeCatalogue.h"
#include "MachineUiTestSupport.h"
#include "document/commands/LockedAreas.h"
#include "ui/machines/MachinePropertiesDialog.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Window.h"
#include "ui/preferences/PreferencesDialog.h"

namespace {

using namespace machines_ui;
using CorvanCore::DataSet;
using hvn::win::Prompter;
using machines_ui_test::FakeCatalogue;
using machines_ui_test::MachineUiTest;

// A catalogue whose printer is connected to one platform and takes its edited machine.
class PrinterCatalogue : public FakeCatalogue {
public:
    // PlatformPrinter compares this by address, and the fixture points it at the third platform.
    DataSet* printerPlatform = nullptr;
    PrinterId printer{};
    std::wstring printerMachine;
    bool PlatformPrinter(DataSet* platform, PrinterId& id) override
    {
        // The identifier is written for every platform asked about, connected or not, so a caller
        // has to go by the return value.
        id = printer;
        return platform == printerPlatform;
    }
    void SetPrinterMachine(const PrinterId& id, const MSAXMachine& machine) override
    {
        // A call for another printer leaves printerMachine as it was, so a test that expects
        // "edited" also proves that the right identifier was passed.
        if (id == printer)
            printerMachine = machine.GetComments();
    }
};

// Three platforms: two with the machine "Desk" (the first active), one with "Bench".
class PropertiesTargetsTest : public MachineUiTest {
protected:
    // The edited machine is called "Desk" while the printer's platform holds "Bench". An edit that
    // lands on the third platform can therefore only have got there through the printer
    // connection, not through a match of names.
    PropertiesTargetsTest()
    {
        for (const wchar_t* name : {L"Desk", L"Desk", L"Bench"}) {
            auto* set = new DataSet();
            database.AddDataSet(set);
            MSAXMachine definition;
            definition.SetName(name);
            auto* machine = new MachineLayer::MachineRP();
            machine->SetMachineDefinition(definition);
            MachineLayer::SetMachine(set, machine);
            platforms.push_back(set);
        }
        database.ActivateDataSet(platforms[0]);
        printer.fill(0);
        printer[3] = 7;
        catalogue.printer = printer;
        catalogue.printerPlatform = platforms[2];
        // The hook is global and captures this fixture, so the destructor has to clear it; a
        // redraw after that would otherwise count into a destroyed object.
        PreferencesHooks().redrawAllViews = [this] { ++redraws; };
        edited.SetName(L"Desk");
        edited.SetComments(L"edited");
    }
    ~PropertiesTargetsTest() override { PreferencesHooks().redrawAllViews = nullptr; }

    PropertiesTargets Targets() { return {&database, folders, &catalogue}; }
    // Which platforms hold the edited machine, as "1" or "0" each, and whether those have
    // locked areas that follow it.
    std::string Edited() const
    {
        // The comments serve as the marker, because two platforms carry the name "Desk" before
        // anything is applied. With only the active platform changed, the result is "100".
        std::string marks;
        for (DataSet* set : platforms) {
            MachineLayer::IMachine* machine = MachineLayer::GetMachine(set);
            const bool took = machine->GetMachineDefinition().GetComments() == L"edited";
            marks += took ? "1" : "0";
            if (took) {
                EXPECT_NE(LockedAreas::GetManager(machine), nullptr);
            }
        }
        return marks;
    }

    CorvanCore::Database database;
    std::vector<DataSet*> platforms;
    PrinterCatalogue catalogue;
    PrinterId printer{};
    MSAXMachine edited;
    int redraws = 0;
};

TEST_F(PropertiesTargetsTest, EditedMachineGoesWhereTheOptionsSay)
{
    // Passed by the cases that aim at no printer, so that ApplyMachineProperties goes by the
    // options alone.
    const PrinterId none{};
    struct Case {
        const char* what;
        unsigned options;
        bool forPrinter;
        const char* platforms;
        bool saved;
    };
    // The platforms column reads like Edited(): "110" means both "Desk" platforms took the edit
    // and "Bench" did not. The printer case also passes kApplyToAll yet expects "001", so a
    // printer target takes precedence over the match by name.
    const Case cases[] = {
        {"every platform with the name", kApplyToAll, false, "110", false},
        {"all wins over current", kApplyToAll | kApplyToCurrent, false, "110", false},
        {"the active platform", kApplyToCurrent, false, "100", false},
        {"the printer's platform", kApplyToAll, true, "001", false},
        {"only the file", kSaveFile, false, "000", true},
    };
    for (const Case& c : cases) {
        // Each round starts with blank comments; without this the "110" of an earlier case would
        // still show where "100" is expected.
        for (DataSet* set : platforms)
            MachineLayer::GetMachine(set)->GetMachineDefinition().SetComments(L"");
        catalogue.printerMachine.clear();
        // Removing a file that does not exist is no error here, so this also works in the first
        // round. It makes the existence check below speak for this call alone.
        std::filesystem::remove(hvn::win::ToFsPath(MachineFilePath(folders, L"Desk")));
        redraws = 0;
        ApplyMachineProperties(Targets(), edited, L"Desk", c.forPrinter ? printer : none, c.options);
        EXPECT_EQ(Edited(), c.platforms) << c.what;
        EXPECT_EQ(catalogue.printerMachine, c.forPrinter ? L"edited" : L"") << c.what;
        // One redraw is expected however many platforms changed: "110" alters two of them and
        // still counts 1. Saving only the file touches no platform and redraws nothing.
        EXPECT_EQ(redraws, c.saved ? 0 : 1) << c.what;
        EXPECT_EQ(std::filesystem::exists(hvn::win::ToFsPath(MachineFilePath(folders, L"Desk"))), c.saved) << c.what;
    }
}

// A page whose check fails until the test lets it pass.
class CheckedPage : public IPreferencesPage {
public:
    explicit CheckedPage(bool& passes) : m_passes(passes) {}
    bool Activate() override { return true; }
    // Leaving the page and applying it hang on the same flag, so one variable makes the page
    // refuse both.
    bool Deactivate() override { return m_passes; }
    bool Apply() override { return m_passes; }
    bool CreatePageWindow(CWnd* parent, const RECT* rect) override
    {
        // Created without WS_VISIBLE, so the page stays hidden until ShowPageWindow is called.
        return m_window.Create(L"", WS_CHILD, CRect(*rect), parent, 4000) != FALSE;
    }
    BOOL ShowPageWindow(int show) override { return m_window.ShowWindow(show); }
    BOOL DestroyPageWindow() override { return m_window.DestroyWindow(); }
    HWND GetPageSafeHwnd() const override { return m_window.GetSafeHwnd(); }
    void ResetToDefaults() override {}

private:
    // A reference to the test's local variable, which lets the test change the answer while the
    // dialog is open. The variable has to outlive the page.
    bool& m_passes;
    CStatic m_window;
};

std::wstring WindowText(HWND window)
{
    // The zeroed buffer yields an empty string when there is no window or no text; longer texts
    // are cut at 255 characters.
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return text;
}

TEST_F(PropertiesTargetsTest, DialogFramesThePagesAndAppliesOnlyPastThePagesCheck)
{
    bool passes = false;
    // Both pages share one flag, so setting it lets both pass at once. The hook is global and
    // refers to a local variable, which is why it is cleared again before the test ends.
    MachinePropertyPages() = [&passes](CDlgMachineProperties& dialog) {
        EXPECT_EQ(dialog.EditedMachine().GetName(), L"Desk");
        dialog.AddPage(L"Platform", new CheckedPage(passes));
        dialog.AddPage(L"Build", new CheckedPage(passes));
    };
    hvn::win::SetScreenDpiForTesting(144);
    std::wstring title, ok, cancel, apply, page;
    RECT size{};
    MINMAXINFO smallest{};
    std::vector<int> checks, enables;
    bool doneBeforeAllowed = true, doneAfter = false;
    std::string afterApply;
    hvn::win::PromptStep step;
    // Runs while DoModal blocks. It only gathers values into the locals above, which are checked
    // after the dialog has closed, and its last message has to close the dialog for DoModal to
    // return.
    step.action = [&](HWND d) {
        title = WindowText(d);
        ::GetWindowRect(d, &size);
        ok = WindowText(::GetDlgItem(d, IDOK));
        cancel = WindowText(::GetDlgItem(d, IDCANCEL));
        apply = WindowText(::GetDlgItem(d, CDlgMachineProperties::IDC_APPLY));
        ::SendMessageW(d, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&smallest));
        const HWND current = ::GetDlgItem(d, CDlgMachineProperties::IDC_CURRENT);
        const HWND all = ::GetDlgItem(d, CDlgMachineProperties::IDC_ALL);
        const HWND save = ::GetDlgItem(d, CDlgMachineProperties::IDC_SAVE);
        const auto record = [&] {
            // Each call appends three values in the order current, all, save, so three calls give
            // the nine entries compared at the end.
            for (HWND box : {current, all, save}) {
                checks.push_back(static_cast<int>(::SendMessageW(box, BM_GETCHECK, 0, 0)));
                enables.push_back(::IsWindowEnabled(box) ? 1 : 0);
            }
        };
        record();                                // as opened: current only, all enabled
        ::SendMessageW(all, BM_CLICK, 0, 0);     // all takes current with it
        record();
        ::SendMessageW(current, BM_CLICK, 0, 0); // clearing current clears all
        record();
        ::SendMessageW(current, BM_CLICK, 0, 0);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(CDlgMachineProperties::IDC_APPLY, BN_CLICKED), 0);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // Apply and OK have both just been sent with the pages refusing: the window must still
        // exist and no platform may hold the edit.
        doneBeforeAllowed = ::IsWindow(d) && afterApply.empty() && Edited() == "000";
        passes = true;
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(CDlgMachineProperties::IDC_APPLY, BN_CLICKED), 0);
        // Current was clicked once more after it had been cleared, so it is the only box set and
        // the edit reaches just the active platform.
        afterApply = Edited();
        doneAfter = ::IsWindow(d) != FALSE;
        const auto selected = reinterpret_cast<HTREEITEM>(
            ::SendDlgItemMessageW(d, CDlgPreferences::kTree, TVM_GETNEXTITEM, TVGN_CARET, 0));
        // Runs at most once, as the step expression sets item to null; with nothing selected, page
        // stays empty.
        for (HTREEITEM item = selected; item; item = nullptr) {
            wchar_t text[64] = {};
            TVITEMW tv{};
            tv.mask = TVIF_TEXT;
            tv.hItem = item;
            tv.pszText = text;
            tv.cchTextMax = 64;
            ::SendDlgItemMessageW(d, CDlgPreferences::kTree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
            page = text;
        }
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    Prompter::ScriptSteps({step});
    MSAXMachine definition = edited;
    // The dialog is to open on "Build", although "Platform" is added first. The third argument
    // gives the boxes set at the start, the fourth those the user may change.
    CDlgMachineProperties dialog(definition, L"Build", kApplyToCurrent, kApplyToCurrent | kApplyToAll | kSaveFile);
    dialog.SetTargets(Targets());
    EXPECT_EQ(dialog.DoModal(), IDOK);
    hvn::win::SetScreenDpiForTesting(0);
    MachinePropertyPages() = nullptr;

    EXPECT_EQ(title, L"Machine properties : Desk");
    // Only the first term grows with the resolution: at 144 DPI, 550 becomes 825 and the width
    // 1125, while 520 becomes 780 and the height 910.
    EXPECT_EQ(size.right - size.left, 550 * 144 / 96 + 300);
    EXPECT_EQ(size.bottom - size.top, 520 * 144 / 96 + 130);
    EXPECT_EQ(smallest.ptMinTrackSize.x, 944);
    EXPECT_EQ(smallest.ptMinTrackSize.y, 600);
    EXPECT_EQ(ok, L"OK");
    EXPECT_EQ(cancel, L"Cancel");
    EXPECT_EQ(apply, L"Apply");
    // In threes: current alone as opened, then current and all, then nothing after current was
    // cleared.
    EXPECT_EQ(checks, (std::vector<int>{1, 0, 0, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(enables, std::vector<int>(9, 1));
    EXPECT_TRUE(doneBeforeAllowed) << "a refusing page keeps the dialog open and applies nothing";
    EXPECT_EQ(afterApply, "100");
    EXPECT_TRUE(doneAfter) << "Apply leaves the dialog open";
    EXPECT_EQ(page, L"Build");
    EXPECT_TRUE(dialog.Done());
    EXPECT_EQ(std::wstring(dialog.GetLastPage().GetString()), L"\\Build");
}

TEST_F(PropertiesTargetsTest, PrinterTargetAppliesToItsPlatformsWithNothingToChoose)
{
    std::vector<int> checks, enables;
    hvn::win::PromptStep step;
    step.action = [&](HWND d) {
        // The same order as the expected lists below: current, all, save.
        for (UINT id : {CDlgMachineProperties::IDC_CURRENT, CDlgMachineProperties::IDC_ALL, CDlgMachineProperties::IDC_SAVE}) {
            const HWND box = ::GetDlgItem(d, id);
            checks.push_back(static_cast<int>(::SendMessageW(box, BM_GETCHECK, 0, 0)));
            enables.push_back(::IsWindowEnabled(box) ? 1 : 0);
        }
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    Prompter::ScriptSteps({step});
    // The options ask for saving the file and leave two boxes open to change, but the printer
    // target overrides both: all is set, the other two are clear, and every box is disabled.
    CDlgMachineProperties dialog(edited, L"", kSaveFile, kApplyToAll | kSaveFile);
    dialog.SetPrinterTarget(printer);
    dialog.SetTargets(Targets());
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(checks, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(enables, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Edited(), "001");
    EXPECT_EQ(catalogue.printerMachine, L"edited");
}

} // namespace
