// The alignment tool (module 3) and the fixture module (module 4): entering and leaving them,
// the alignment tool's notification and the fixture module's files.
#include "base/files/MTag.h"
#include "common/files/MFileName.h"
#include "document/dialogs/FileDialogCorvan.h"
#include "document/dialogs/SmallDialogs.h"
#include "model/operations/undo/UndoableAction.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CDocView.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/MainFrameHooks.h"
#include "ui/mainframe/handlers/FrameBinding.h"

namespace FrameHandling {

namespace {

constexpr int32_t kMainModule = 0;
constexpr int32_t kAlignmentModule = 3;
constexpr int32_t kFixtureModule = 4;
constexpr int32_t kAlignmentAction = 124;
constexpr int64_t kAlignmentFinished = 9;
// One number serves three receivers: it is bound to the frame, which passes it on to the active
// view and the alignment window.
constexpr UINT kAlignmentMessage = 1425;

IFrameServices& S() { return Services(); }
bool Quotation() { return S().GetFact(Fact::QuotationProject) != 0; }

void SwitchModuleTo(int32_t module)
{
    MainFrameHooks::IFrameHost& host = MainFrameHooks::FrameHost();
    // The alignment's messages can arrive while a switch is rebuilding the tool boxes (a page
    // that pumps messages as it is made): the module already is the one asked for, and a
    // second switch would rebuild the boxes under that page.
    if (host.GetModule() == module)
        return;
    host.SwitchModule(host.GetModule(), module);
}

// Sent, not posted, so the view has dealt with the message before the caller goes on to close the
// window or remove the alignment data.
void ToView(CMainFrame& frame, WPARAM wParam)
{
    if (CView* view = frame.GetActiveView(); view && view->m_hWnd)
        view->SendMessage(kAlignmentMessage, wParam, 0);
}

// The checks that can refuse come first, so a refused entry has made no window, prepared no data
// and opened no undo action.
void OnEnterAlignment(CMainFrame&)
{
    if (S().GetFact(Fact::SelectedItems) <= 0) {
        S().MessageBox(37334, MB_ICONERROR);
        return;
    }
    if (!S().CheckContract(Contract::StandardMode))
        return;
    const bool quotation = Quotation();
    // An open window is used again. The argument is 0 in a quotation project and 1 otherwise.
    if (!S().WindowExists(Window::Alignment))
        S().Run(Action::MakeAlignmentWindow, quotation ? 0 : 1);
    if (S().GetFact(Fact::CoordinateSystemAligns))
        S().Run(Action::AlignmentWindowAlignsSystem);
    S().Run(Action::PrepareAlignmentData);
    {
        // Reverting the alignment undoes back to and including this action.
        CorvanCore::UndoableActionScope action(kAlignmentAction);
        // For a part named Base the log gets "Part to be transformed: Base"; an empty name writes
        // no line.
        if (const std::wstring part = S().GetAlignedPartName(); !part.empty()) {
            CString line;
            line.Format(L"Part to be transformed: %s", part.c_str());
            CorvanCore::OperationFake::LogExtendedInfo(static_cast<LPCWSTR>(line));
        }
        S().ShowWindow(Window::Alignment, true);
        // A quotation keeps its own module; the alignment runs inside it.
        if (!quotation) {
            // When module 3 is already current this returns at once, so entering again does not
            // rebuild the tool boxes, though the view interaction is still reset.
            SwitchModuleTo(kAlignmentModule);
            S().Run(Action::ResetViewInteraction);
        }
        S().Run(Action::RefreshViewOverlays);
    }
}

// The window is destroyed and not just hidden, so the next entry has to make a new one. The
// handlers call this before they switch the module.
void CloseAlignmentWindow()
{
    S().DestroyWindow(Window::Alignment);
}

// Without alignment data there is no question to ask and only the module changes.
void OnLeaveAlignment(CMainFrame& frame)
{
    if (S().GetFact(Fact::AlignmentData)) {
        // Cancel does not keep the user in the tool: it ends the alignment with 0 instead of 1,
        // and both answers go on to the main module.
        const bool apply = S().MessageBox(3378, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
        S().Run(Action::EndAlignment, apply ? 1 : 0);
        ToView(frame, 0);
        if (S().WindowExists(Window::Alignment)) {
            // The window gets IDOK for either answer, because the choice has already gone to
            // EndAlignment.
            S().SendWindowCommand(Window::Alignment, IDOK);
            CloseAlignmentWindow();
            S().Run(Action::RemoveAlignmentData);
        }
    }
    SwitchModuleTo(kMainModule);
}

// With the window open there are three cases. If the data is gone or the state is 9, the window
// closes and, outside a quotation, module 0 returns. Otherwise the alignment is still running and
// the window gets the message, then the view. Without a window only the view gets it.
LRESULT OnAlignmentMessage(CMainFrame& frame, WPARAM wParam, LPARAM)
{
    const bool quotation = Quotation();
    // Done ahead of the window test, so in a quotation it happens for each message, even with no
    // window open.
    if (quotation)
        S().Run(Action::RelinkQuotation);
    if (S().WindowExists(Window::Alignment)) {
        // The view is not told in this case; the window is merely tidied away.
        if (!S().GetFact(Fact::AlignmentData)) {
            CloseAlignmentWindow();
            if (!quotation)
                SwitchModuleTo(kMainModule);
            return 0;
        }
        if (S().GetFact(Fact::AlignmentState) == kAlignmentFinished) {
            // The view comes first, while window and data still exist; the data goes last, after
            // the window that works on it.
            ToView(frame, wParam);
            CloseAlignmentWindow();
            S().Run(Action::RemoveAlignmentData);
            if (!quotation)
                SwitchModuleTo(kMainModule);
            return 0;
        }
        S().SendWindowMessage(Window::Alignment, kAlignmentMessage, wParam);
    }
    ToView(frame, wParam);
    return 0;
}

// Checks no selection itself, unlike OnEnterAlignment; it relies on the enabling rule it is bound
// with.
void OnEnterFixtures(CMainFrame&)
{
    S().Run(Action::PrepareFixtureData);
    SwitchModuleTo(kFixtureModule);
    S().Run(Action::ResetViewInteraction);
    S().Run(Action::UpdateAllViews);
}

void OnLeaveFixtures(CMainFrame&)
{
    if (S().GetFact(Fact::ActiveHasFixtureData)) {
        // Yes removes the fixtures, No leaves them in place, and Cancel returns before anything
        // has changed, so the module stays 4.
        const int answer = S().MessageBox(38109, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES) {
            S().Run(Action::RemoveAllFixtures);
            S().Run(Action::RefreshSelectedParts);
        }
    }
    // Goes through the host directly and not through SwitchModuleTo, so the test for an unchanged
    // module is not made here.
    MainFrameHooks::FrameHost().ReturnToApplicationMode0(kFixtureModule);
    S().Run(Action::UpdateAllViews);
    S().Run(Action::ZoomToFit);
}

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// A file that does not open changes nothing and says nothing: the dialog let the user pick
// only files that exist.
void OnLoadFixtureFile(CMainFrame& frame)
{
    const CString filter = Text(35721), title = Text(35464);
    auto dialog = CFileDialogCorvan::CreateInstance(TRUE, static_cast<LPCWSTR>(title), &frame,
                                                    OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, L"hjx",
                                                    static_cast<LPCWSTR>(filter), L"");
    if (!dialog || dialog->DoModal() != IDOK)
        return;
    // Made only after the dialog has closed, and it lasts until the function returns by whichever
    // path.
    CWaitCursorScope wait(frame);
    MFileTagged file;
    if (!file.OPEN_READ(MFileName(static_cast<LPCWSTR>(dialog->GetPathName()))))
        return;
    if (S().ReadFixtureFile(file)) {
        // The project's parts and plates may lie anywhere: the view shows them all.
        S().Run(Action::ZoomToFit);
        S().Run(Action::UpdateAllViews);
    } else {
        S().MessageBox(35465, MB_ICONERROR);
    }
    // Reached after a good and a failed read alike; the error box above appears while the file is
    // still open.
    file.CLOSE();
}

void OnExportFixtures(CMainFrame& frame)
{
    CDlgDirectory dialog(CString(S().GetWorkingFolder().c_str()), true, CString(), nullptr, &frame);
    // The selected folder is read only after OK, so a cancelled dialog exports nothing.
    if (dialog.DoModal() != IDOK)
        return;
    CWaitCursorScope wait(frame);
    if (!S().ExportFixtureStls(static_cast<LPCWSTR>(dialog.m_selected)))
        S().MessageBox(35467, MB_ICONERROR);
}

void OnExportFixturesCompressed(CMainFrame&)
{
    const DialogRun run = S().ExportFixturesCompressed();
    // A cancelled run is no error: accepted is false and nothing is said. Only an accepted run
    // that did not succeed shows 35468.
    if (run.accepted && !run.succeeded)
        S().MessageBox(35468, MB_ICONERROR);
}

} // namespace

// Both takes a handler with its enabling rule. The leave commands 33468 and 33535 are bound
// without a rule, and the ids 33722 and 38765 share one handler.
void BindAlignmentHandlers(Binder& b)
{
    b.Both(33441, &OnEnterAlignment, &EnabledWhenSelected);
    b.Command(33468, &OnLeaveAlignment);
    b.Message(kAlignmentMessage, &OnAlignmentMessage);
    b.Both(33536, &OnEnterFixtures, &EnabledWhenPresent);
    b.Command(33535, &OnLeaveFixtures);
    b.Both(33545, &OnLoadFixtureFile, &AlwaysEnabled);
    b.Both(33544, &OnExportFixtures, &AlwaysEnabled);
    b.Both(33722, &OnExportFixturesCompressed, &AlwaysEnabled);
    b.Both(38765, &OnExportFixturesCompressed, &AlwaysEnabled);
}

} // namespace FrameHandling
