// Which parts a fix takes (the wizard's chosen part, the selection, every part for product
// code 72), the opening of the one wizard, and the document's repair through the fix
// subsystem's hook.
#include "FixTestSupport.h"

#include "document/CorvanDoc.h"
#include "document/tests/DocumentFixture.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "platform/mfc/CDocView.h"
#include "ui/fix/FixUtilities.h"

using namespace fixtest;

namespace {

// Two cubes, with a selected and b not, so a result shows whether it came from the selection, from
// the wizard's part or from taking every part.
class FixWizardAndParts : public FixTest {
protected:
    FixWizardAndParts()
    {
        a = AddPart(L"a", Cube(10000), true);
        b = AddPart(L"b", Cube(10000), false);
        // The wizard opens only when the main window is a frame, so the fixture supplies one.
        winApp.m_pMainWnd = &frame;
    }
    // The pointer is cleared before the frame member is destroyed, so the application is not left
    // pointing at a dead window.
    ~FixWizardAndParts() override { winApp.m_pMainWnd = nullptr; }

    static std::vector<std::wstring> Names(const std::vector<CorvanCore::Part*>& parts)
    {
        std::vector<std::wstring> out;
        for (CorvanCore::Part* p : parts)
            out.push_back(p->GetName());
        return out;
    }
    // The creator and the chosen part have to be in place before the opening, which uses them.
    // With wizard.windowFails set beforehand, this leaves a wizard that does not count as running.
    void OpenWizardOn(CorvanCore::Part* chosen)
    {
        UseWizardStandIn();
        wizard.chosen = chosen;
        Corvan::Fix::OpenFixWizard();
    }

    CFrameWnd frame;
    CorvanCore::Part* a = nullptr;
    CorvanCore::Part* b = nullptr;
};

} // namespace

TEST_F(FixWizardAndParts, WhichPartsAFixTakes)
{
    // WithoutWindow also chooses a, but its window fails to open, so the choice must have no
    // effect.
    enum class Wizard { None, ChoosingA, ChoosingB, WithoutWindow };
    struct Case {
        const char* what;
        Wizard wizard;
        int productCode;
        std::vector<std::wstring> parts; // empty: false
    };
    // Part b shows the rule best: it is not selected, so as the wizard's part it gives an empty
    // list under code 0 and {b} under code 72. Code 72 without a wizard gives both parts.
    const Case cases[] = {
        {"no wizard: the selection", Wizard::None, 0, {L"a"}},
        {"no wizard, code 72: every part", Wizard::None, 72, {L"a", L"b"}},
        {"the wizard's part, still selected", Wizard::ChoosingA, 0, {L"a"}},
        {"the wizard's part, no longer selected", Wizard::ChoosingB, 0, {}},
        {"the wizard's part under code 72 needs no selection", Wizard::ChoosingB, 72, {L"b"}},
        {"a wizard whose window failed counts as none", Wizard::WithoutWindow, 0, {L"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The wizard of the previous case would otherwise still be there, and opening would not
        // make a new one. The counts are reset after it is gone, and windowFails is set after that
        // because the reset replaces the whole struct.
        Corvan::Fix::DestroyFixWizard();
        wizard = WizardCounts();
        // The code is captured by value, so the provider does not depend on the case table after
        // the test has ended.
        SetFixProfileProductCodeProvider([code = c.productCode] { return code; });
        wizard.windowFails = c.wizard == Wizard::WithoutWindow;
        if (c.wizard != Wizard::None)
            OpenWizardOn(c.wizard == Wizard::ChoosingB ? b : a);
        std::vector<CorvanCore::Part*> parts{b, b, b}; // replaced, not appended to
        // The return value and the list must agree: false goes with an empty list, even though
        // three entries were passed in.
        EXPECT_EQ(Corvan::Fix::GetPartsToFix(parts), !c.parts.empty());
        EXPECT_EQ(Names(parts), c.parts);
        // The wizard's part is reported under the same condition as it is taken for the fix: b is
        // null under code 0 because it is not selected. A wizard without a window reports null
        // although it chose a.
        EXPECT_EQ(Corvan::Fix::GetFixWizardPart(), c.wizard == Wizard::ChoosingA   ? a
                                                    : c.wizard == Wizard::ChoosingB && c.productCode == 72 ? b
                                                                                                           : nullptr);
    }
}

TEST_F(FixWizardAndParts, TheWizardOpensOnceAndOnlyWithPartsAFrameAndACreator)
{
    // Nothing selected: closed, unless code 72 lets every part count.
    a->SetSelected(false);
    // With a deselected no part is selected, as b never was.
    UseWizardStandIn();
    EXPECT_FALSE(Corvan::Fix::HasPartsForFixWizard());
    Corvan::Fix::RunFixWizardCommand();
    EXPECT_EQ(wizard.created, 0);
    SetFixProfileProductCodeProvider([] { return 72; });
    EXPECT_TRUE(Corvan::Fix::HasPartsForFixWizard());
    // The second command finds the wizard already running, so creation, window and showing each
    // stay at one.
    Corvan::Fix::RunFixWizardCommand();
    Corvan::Fix::RunFixWizardCommand();
    EXPECT_EQ(wizard.created, 1);
    EXPECT_EQ(wizard.windows, 1);
    EXPECT_EQ(wizard.shown, 1);
    EXPECT_TRUE(Corvan::Fix::IsFixWizardRunning());
    // Opening it leaves no undo step.
    EXPECT_EQ(UndoEntries(), 0u);
}

TEST_F(FixWizardAndParts, WhatKeepsTheWizardClosed)
{
    // The last three numbers are the totals expected after two attempts to open.
    struct Case {
        const char* what;
        bool frame;
        bool creator;
        bool windowFails;
        int created, windows, shown;
    };
    // In the last case the wizard object is made once and kept, while its window is tried at both
    // openings: created 1, windows 2. It is never shown, so it does not count as running.
    const Case cases[] = {
        {"the main window is no frame", false, true, false, 0, 0, 0},
        {"nobody makes wizards yet", true, false, false, 0, 0, 0},
        {"its window cannot be made: tried again next time", true, true, true, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Corvan::Fix::DestroyFixWizard();
        // An empty creator undoes the one a previous case may have installed, which the second
        // case relies on.
        Corvan::Fix::SetFixWizardCreator({});
        wizard = WizardCounts();
        wizard.windowFails = c.windowFails;
        CWnd plain;
        winApp.m_pMainWnd = c.frame ? static_cast<CWnd*>(&frame) : &plain;
        if (c.creator)
            UseWizardStandIn();
        Corvan::Fix::OpenFixWizard();
        Corvan::Fix::OpenFixWizard();
        EXPECT_EQ(wizard.created, c.created);
        EXPECT_EQ(wizard.windows, c.windows);
        EXPECT_EQ(wizard.shown, c.shown);
        EXPECT_FALSE(Corvan::Fix::IsFixWizardRunning());
        // plain dies at the end of each pass, so the main window must point back to the
        // longer-lived frame first.
        winApp.m_pMainWnd = &frame;
    }
}

TEST_F(FixWizardAndParts, TheFrameReachesOnlyARunningWizardsPages)
{
    // The same three calls are made in each of the wizard's states, and the record in pageCalls
    // shows which of them got through.
    auto ask = [] {
        Corvan::Fix::RefreshFixWizardPage(6);
        Corvan::Fix::ActivateFixWizardPage(6);
        Corvan::Fix::BroadcastFixWizardUnitChanged();
    };
    ask(); // no wizard
    wizard.windowFails = true;
    OpenWizardOn(a);
    ask(); // a wizard without its window
    EXPECT_TRUE(wizard.pageCalls.empty());
    wizard.windowFails = false;
    // The part and creator set earlier still apply, so opening again with the window allowed is
    // enough to get a running wizard.
    Corvan::Fix::OpenFixWizard();
    ASSERT_TRUE(Corvan::Fix::IsFixWizardRunning());
    ask();
    // One set of calls, in order: the two earlier rounds left nothing behind to be delivered
    // later.
    EXPECT_EQ(wizard.pageCalls, (std::vector<std::string>{"refresh 6", "activate 6", "units"}));
    Corvan::Fix::DestroyFixWizard();
}

TEST_F(FixWizardAndParts, TheDocumentRepairsTheSelectionThroughTheHook)
{
    CorvanFixProfileCurrent current;
    Corvan::Fix::InstallFixUtilities();
    auto document = std::make_unique<CCorvanDoc>();
    document->OnNewDocument();
    // The new document's data set: parts again.
    CorvanCore::Part* first = AddPart(L"first", Cube(10000), true);
    CorvanCore::Part* second = AddPart(L"second", Cube(10000), false);
    doctest_support::CodeRecorder codes(*document);
    DocumentHooks::IFixUtilities& fix = DocumentHooks::GetFixUtilities();
    // Addresses are compared, so the hook must hand out the current profile itself and not a copy.
    EXPECT_EQ(fix.GetCurrentFixProfile(), &current.GetProfile());
    EXPECT_FALSE(fix.IsFixWizardRunning());

    Corvan::Fix::SetPartRepair(AddFarTriangle);
    MStlBaseOperatorFixerProfile profile;
    profile.automatic.stitch = true;
    profile.badEdges.selfEstimate = true;
    // Only the selected part goes from 12 to 13 triangles. The 89 passed here comes back below as
    // the kind of the newest undo operation.
    EXPECT_TRUE(document->RunFixOnParts(profile, 89));
    EXPECT_EQ(first->GetStl()->CountTriangles(), 13u);
    EXPECT_EQ(second->GetStl()->CountTriangles(), 12u);
    EXPECT_EQ(codes.codes, std::vector<int32_t>{17});
    EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), 89);

    // While the wizard runs, its part is the one repaired.
    UseWizardStandIn();
    wizard.chosen = first;
    Corvan::Fix::OpenFixWizard();
    ASSERT_TRUE(fix.IsFixWizardRunning());
    // Both parts are now selected, so the selection alone would take second too. The running
    // wizard limits the repair to first, which goes from 13 to 14 while second stays at 12.
    second->SetSelected(true);
    EXPECT_EQ(fix.GetFixWizardPart(), first);
    EXPECT_TRUE(document->RunFixOnParts(profile, 89));
    EXPECT_EQ(first->GetStl()->CountTriangles(), 14u);
    EXPECT_EQ(second->GetStl()->CountTriangles(), 12u);

    // Removal also takes down the running wizard. The current profile object still exists here, so
    // the null profile below shows that the hook no longer leads to it.
    Corvan::Fix::RemoveFixUtilities();
    EXPECT_EQ(Corvan::Fix::GetFixWizard(), nullptr);
    EXPECT_EQ(DocumentHooks::GetFixUtilities().GetCurrentFixProfile(), nullptr);
    document.reset();
}
