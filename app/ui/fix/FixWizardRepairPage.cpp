/*
 * Provides what the repair pages share: running a fix step or an analysis on the current part,
 * showing its result, and building and storing their controls. A fix step moves page input into
 * the current profile, sets the automatic steps, and runs the repair inside one undo step and one
 * history entry. An analysis goes through the mesh's analyser, whose stored results ShowResult can
 * display later without counting again. Format texts come from resources, so their conversions are
 * checked before arguments are passed to them.
 */
#include "ui/fix/FixWizardRepairPage.h"

#include <cwctype>
#include <sstream>
#include <vector>

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "dyndialog/layout/GridLayout.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "ui/controlkit/dialogs/CDropContainer.h"
#include "ui/fix/FixCommands.h"
#include "ui/fix/FixRunner.h"
#include "ui/fix/MarkingTools.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/DialogSettings.h"

namespace Corvan::Fix {

namespace {

constexpr uint32_t kAnalysingText = 1551;
constexpr unsigned kProfileNameText = 36451;
constexpr unsigned kStitchResultText = 36589;
constexpr int32_t kFixUndoKind = 95;
// The main frame's "Tools.Mark.Color" and "Tools.Mark.Unmark" commands.
constexpr UINT kMarkByColorCommand = 33533, kUnmarkCommand = 32916;
constexpr unsigned kDistanceFormat = 35372;

// Which printf conversions the text holds, in order ("%%" is none): the conversion letter,
// and whether its width or precision takes an argument. False for a text cut off inside a
// conversion or with a sized one.
struct Conversion {
    wchar_t type;
    int starArguments;
};

// Conversions found before a failure stay in the output, so callers must look at the result before
// using the list.
bool ReadConversions(const std::wstring& format, std::vector<Conversion>& out)
{
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%')
            continue;
        // Steps past the percent sign. With "%%" the index now rests on the second sign and the
        // loop moves beyond it; with a lone sign at the end the index equals the size and the
        // check further down returns false.
        if (++i < format.size() && format[i] == L'%')
            continue;
        Conversion c{0, 0};
        while (i < format.size() && std::wcschr(L"-+ #0", format[i]))
            ++i;
        // The first turn reads the width, the second the precision, and the second applies only
        // when a point follows. For "%-8.*f" the flag loop takes the minus, the first turn takes
        // 8, the second takes the star, and the type is f with one star argument.
        for (int part = 0; part < 2; ++part) {
            if (part == 1) {
                if (i >= format.size() || format[i] != L'.')
                    break;
                ++i;
            }
            if (i < format.size() && format[i] == L'*') {
                ++c.starArguments;
                ++i;
            }
            while (i < format.size() && std::iswdigit(format[i]))
                ++i;
        }
        // A size changes what the conversion reads (narrow text, a long double): the
        // arguments passed are never of such a kind, so a sized conversion is unusable.
        if (i >= format.size() || std::wcschr(L"hlLqjztwI", format[i]))
            return false;
        c.type = format[i];
        out.push_back(c);
    }
    return true;
}

// An int precision and a double, then a string.
bool TakesPrecisionLengthAndName(const std::wstring& format)
{
    std::vector<Conversion> c;
    if (!ReadConversions(format, c) || c.size() != 2)
        return false;
    // The star must directly follow the point, so that the int argument is a precision. "%.*f %s"
    // has the point at 1 and the star at 2 and passes; "%*.3f %s" has them at 2 and 1 and is
    // refused, because there the int would be a width.
    const size_t star = format.find(L'*');
    const size_t point = format.find(L'.');
    return c[0].starArguments == 1 && point != std::wstring::npos && star == point + 1 &&
           std::wcschr(L"fFeEgG", c[0].type) && c[1].starArguments == 0 && c[1].type == L's';
}

// Null when the preferences or their dialog settings don't exist; callers then do without a stored
// group state.
CPreferencesRPDialogSettingsFixWizard* WizardChapter()
{
    CPreferencesRP* root = CPreferencesRP::GetInstance();
    CPreferencesRPDialogSettings* settings = root ? root->GetDialogSettings() : nullptr;
    return settings ? settings->fixWizard : nullptr;
}

} // namespace

// Writes each of these switches, so a step missing from the flags is turned off and not left as it
// was. With kStepUnify | kStepSharpTriangles, unify and sharpTriangles become true while normals,
// stitch and holes become false.
void SetAutomaticSteps(MStlBaseOperatorFixerProfile& profile, unsigned flags)
{
    FixProfileAutomatic& a = profile.automatic;
    a.normals = flags & kStepNormals;
    a.stitch = flags & kStepStitch;
    a.holes = flags & kStepHoles;
    a.unify = flags & kStepUnify;
    a.sharpTriangles = flags & kStepSharpTriangles;
    a.removeNoiseShellsBeforeHoles = flags & kStepNoiseShellsBeforeHoles;
    a.removeNoiseShellsAfterFilter = flags & kStepNoiseShellsAfterFilter;
}

std::wstring FormatParameterLineText(const std::wstring& name, const std::wstring& text)
{
    std::wstring line;
    return CorvanCore::FormatParameterLine(line, name, text);
}

std::wstring FixProfileParameterLine(const MStlBaseOperatorFixerProfile& profile)
{
    return FormatParameterLineText(LoadResourceText(kProfileNameText), profile.name);
}

std::wstring FormatLengthWithPrecision(unsigned formatId, int precision, double value, const std::wstring& unit)
{
    std::wstring format = LoadResourceText(formatId);
    // A variadic call can't check its arguments, and a text with other conversions would read them
    // wrongly. Such a text is replaced as a whole: precision 3, value 0.05 and unit "mm" then give
    // "0.050 mm".
    if (!TakesPrecisionLengthAndName(format))
        format = L"%.*f %s";
    return hvn::win::FormatW(format.c_str(), precision, value, unit.c_str());
}

std::wstring FormatLengthAndName(unsigned formatId, double value, const std::wstring& unit)
{
    std::wstring format = LoadResourceText(formatId);
    std::vector<Conversion> c;
    // Exactly a floating-point number and then a string, neither with a star, because no int is
    // passed here. The replacement text uses four decimals, so 0.1 and "mm" give "0.1000 mm".
    if (!ReadConversions(format, c) || c.size() != 2 || c[0].starArguments != 0 || !std::wcschr(L"fFeEgG", c[0].type) ||
        c[1].starArguments != 0 || c[1].type != L's')
        format = L"%.4f %s";
    return hvn::win::FormatW(format.c_str(), value, unit.c_str());
}

std::wstring FormatWithName(unsigned formatId, const std::wstring& name, const wchar_t* fallback)
{
    std::wstring format = LoadResourceText(formatId);
    std::vector<Conversion> c;
    // The fallback is not checked itself, so the caller has to pass a text with a single plain %s.
    if (!ReadConversions(format, c) || c.size() != 1 || c[0].type != L's' || c[0].starArguments != 0)
        format = fallback;
    return hvn::win::FormatW(format.c_str(), name.c_str());
}

std::wstring StitchDistanceResult(double value)
{
    std::wostringstream out;
    // A stream's default precision is six significant digits, so 0.123456789 is written as
    // 0.123457.
    out << value;
    return LoadResourceText(kStitchResultText) + out.str();
}

bool RunFixThroughDocument(int32_t kind, const MStlBaseOperatorFixerProfile& profile, CorvanCore::Part& part)
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    // False both when no document is open and when the document reports failure.
    return document && document->RunFixProfileOnPart(kind, profile, &part);
}

} // namespace Corvan::Fix

using namespace Corvan::Fix;

// The result says whether the step was carried out, not whether the repair succeeded: what the run
// returns is not looked at. The order matters throughout, from taking over page input to closing
// the history events.
bool CDlgFixWizardRepairPage::RunFixStep(const FixStep& step, const std::function<void()>& followUp)
{
    CorvanCore::Part* part = GetCurrentPart();
    // Saves what the user entered on the page into the profile before the repair reads it.
    Deactivate();
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    // A part the repair may not touch gets nothing of the step: no count, no history, no
    // undo step of the page's own, no follow-up.
    if (!part || !profile || !ValidateFixParts({part}))
        return false;
    if (step.countsRuns)
        CountFixRun();
    // One press of Fix is one undo step, however many runs the step makes.
    CorvanCore::OneUndoStep oneStep(GetGlobalOperationManager());
    SetAutomaticSteps(*profile, step.flags);
    // Called after the flags are set, so a step can adjust the profile further, including the
    // switches just written.
    if (step.fields)
        step.fields(*profile);
    {
        // Only the part that is repaired gets the history entry; the other selected parts
        // are not touched by the run.
        const std::vector<CorvanCore::Part*> repaired{part};
        CorvanCore::HistoryUtilities::BatchOfScopedEvents history(repaired, step.historyType);
        history.SetDescription(step.historyText ? step.historyText() : FixProfileParameterLine(*profile));
        // Notes are collected per run; without this the description would repeat those of the
        // previous one.
        ClearLastRepairNotes();
        if (step.run)
            step.run(*part, *profile);
        else
            RunFixThroughDocument(kFixUndoKind, *profile, *part);
        // Comes before the notes are shown, so a follow-up that replaces the description doesn't
        // wipe them.
        if (followUp)
            followUp();
        ShowRepairNotes();
    }
    // Runs after the inner block, when the scoped history entry has already ended.
    CorvanCore::HistoryUtilities::CloseOpenEventsOfMainParts({part});
    return true;
}

// Appends the run's notes to the description and remembers the exact text added, line breaks
// included, so that the next call can cut it off again. With "Ready" and the notes A and B, the
// remembered part is "\r\nA\r\nB"; a later run with note C goes back to "Ready" and adds "\r\nC".
void CDlgFixWizardRepairPage::ShowRepairNotes()
{
    if (!m_description || !m_description->m_hWnd)
        return;
    CString shown;
    m_description->GetWindowText(shown);
    std::wstring text = shown.GetString();
    // The notes of an earlier run go, when the description still ends with them.
    if (!m_shownNotes.empty() && text.size() >= m_shownNotes.size() &&
        text.compare(text.size() - m_shownNotes.size(), m_shownNotes.size(), m_shownNotes) == 0)
        text.erase(text.size() - m_shownNotes.size());
    m_shownNotes.clear();
    // The line break is left out just for the first note under an empty description, so the text
    // doesn't begin with a blank line.
    for (const std::wstring& note : GetLastRepairNotes())
        m_shownNotes += (text.empty() && m_shownNotes.empty() ? L"" : L"\r\n") + note;
    text += m_shownNotes;
    if (text != shown.GetString())
        m_description->SetWindowText(text.c_str());
}

void CDlgFixWizardRepairPage::OnMarkTrianglesTool()
{
    StartMarkingTask(1);
    Refresh();
}

void CDlgFixWizardRepairPage::OnCreateTrianglesTool()
{
    StartMarkingTask(2);
    Refresh();
}

void CDlgFixWizardRepairPage::OnMarkByColorTool()
{
    // SendMessage returns after the frame has handled the command. Without a main window the
    // button does nothing.
    if (CWnd* frame = AfxGetMainWnd())
        frame->SendMessage(WM_COMMAND, kMarkByColorCommand, 0);
}

void CDlgFixWizardRepairPage::OnUnmarkTool()
{
    if (CWnd* frame = AfxGetMainWnd())
        frame->SendMessage(WM_COMMAND, kUnmarkCommand, 0);
}

void CDlgFixWizardRepairPage::OnDeleteMarkedTool()
{
    UpdateData(TRUE);
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->DeleteMarkedTriangles();
    Refresh();
}

void CDlgFixWizardRepairPage::OnClearColorsTool()
{
    ClearTriangleColors();
}

bool CDlgFixWizardRepairPage::CreateColorButton(MButtonColor& button, UINT id, uint32_t colour)
{
    if (!button.Create(L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, CRect(0, 0, 60, 28), this, id))
        return false;
    button.SetColor(colour, false);
    button.SetFont(m_font.get());
    return true;
}

// Entry i of the specs becomes buttons[i], the index page layouts use, so both arrays need at
// least count entries. The first failure ends the loop and leaves the earlier buttons in place,
// which is why teardown has to test each handle.
bool CDlgFixWizardRepairPage::CreateBitmapButtons(MButtonBitmap* buttons, const PageButton* specs, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const PageButton& b = specs[i];
        if (!buttons[i].Create(FixWizardText(b.text), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                               CRect(0, 0, 125, 28), this, b.id))
            return false;
        buttons[i].INIT_PNG(L"BUTTONS_FIX_WIZARD", 20, 20, b.image, 2);
        buttons[i].SetFont(m_font.get());
    }
    return true;
}

MStlAnalyser* CDlgFixWizardRepairPage::AnalyserOfPart(CorvanCore::Part* part)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    return mesh ? &GetMeshAnalyser(mesh) : nullptr;
}

// Prepares the part and profile, has the caller's function count, and puts the number in the first
// row. False means no count was made and the row is unchanged.
bool CDlgFixWizardRepairPage::RunAnalysisStep(const std::function<void(MStlBaseOperatorFixerProfile&)>& before,
                                              const std::function<int(MStlAnalyser&)>& count)
{
    CWaitCursorScope wait(*this);
    CorvanCore::Part* part = GetCurrentPart();
    MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!part || !profile || m_items.empty())
        return false;
    // A static initialiser runs once, so stale files are cleaned up at the first analysis that
    // gets this far and not again while the program runs.
    static const bool cleaned = [] {
        CleanupStaleStlOnDiskFiles();
        return true;
    }();
    (void)cleaned;
    if (!DocumentHooks::GetPartMemoryStates().EnsurePartMemoryState(part, 0, true))
        return false;
    Deactivate();
    // Follows Deactivate, so changes made to the profile here are not overwritten by the page's
    // own input.
    if (before)
        before(*profile);
    MStlAnalyser* analyser = AnalyserOfPart(part);
    if (!analyser)
        return false;
    analyser->profile = profile;
    // Lives to the end of the function and so covers the count, which is evaluated as SetValue's
    // argument.
    DocumentHooks::ScopedStatusMessage status(kAnalysingText);
    m_items.front()->SetValue(count(*analyser));
    m_items.front()->ShowBold();
    return true;
}

void CDlgFixWizardRepairPage::EmptyResultRow()
{
    if (m_items.empty())
        return;
    CAnalysisItem& row = *m_items.front();
    // -1 stands for an unknown result, as opposed to 0, which is a real count of nothing found.
    row.SetValue(-1);
    row.ShowState();
    row.ShowLight();
}

// Shows a stored result and tells three cases apart for the caller: an empty optional when there
// is no mesh or row, -1 when the analyser has no valid result, and otherwise the count itself. The
// held function must return an empty optional for a result that is not valid.
std::optional<int> CDlgFixWizardRepairPage::ShowResult(const std::function<std::optional<int>(MStlAnalyser&)>& held,
                                                       const Descriptions& descriptions, bool first, bool updateGo)
{
    CorvanCore::Part* part = GetCurrentPart();
    MStlAnalyser* analyser = AnalyserOfPart(part);
    if (!part || !analyser || m_items.empty()) {
        EmptyResultRow();
        return std::nullopt;
    }
    const std::optional<int> count = held(*analyser);
    if (count) {
        m_items.front()->SetValue(*count);
        m_items.front()->ShowBold();
    } else {
        EmptyResultRow();
    }
    // A count of 3 gives firstCondition when first is set or no otherwise text exists, and
    // otherwise the otherwise text. A count of 0 gives clean, and a missing count keeps notValid.
    unsigned id = descriptions.notValid;
    if (count && *count > 0)
        id = first || descriptions.otherwise == 0 ? descriptions.firstCondition : descriptions.otherwise;
    else if (count)
        id = descriptions.clean;
    SetDescription(id);
    if (updateGo && m_wizard)
        m_wizard->UpdateGoButton();
    return count ? count : std::optional<int>(-1);
}

bool CDlgFixWizardRepairPage::AddGroupContainer(UINT groupId, int manualGroup)
{
    CPreferencesRPDialogSettingsFixWizard* chapter = WizardChapter();
    // Without a stored preference the group starts undropped.
    const bool dropped = chapter && chapter->manual[manualGroup] && chapter->manual[manualGroup]->GetValue();
    AddDropContainer(nullptr, groupId, true, dropped, true);
    return true;
}

void CDlgFixWizardRepairPage::StoreGroupState(UINT groupId, int manualGroup)
{
    CPreferencesRPDialogSettingsFixWizard* chapter = WizardChapter();
    // Asks the drop container for its state, so pages call this at the start of their teardown.
    if (chapter && chapter->manual[manualGroup])
        chapter->manual[manualGroup]->SetValue(IsDrop(groupId));
}

void CDlgFixWizardRepairPage::StartMarkingTask(int task)
{
    // The task is set before the tool starts, so the starter finds the choice already in the
    // wizard.
    if (m_wizard)
        m_wizard->SetFlag(task);
    StartMarkingTool(true);
}

void CDlgFixWizardRepairPage::ShowDistanceDescription(unsigned id)
{
    const MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile();
    if (!profile || !m_description || !m_description->m_hWnd)
        return;
    const MUserUnit& unit = MUserUnit::GetInstance();
    const std::wstring text =
        FormatLengthWithPrecision(kDistanceFormat, unit.GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3,
                                  FixedToUnitValue(unit, profile->badEdges.tolerances.distance),
                                  unit.GetAbbreviation()) +
        L"\r\n" + FixWizardText(id).GetString();
    // Replaces the whole description, including repair notes shown earlier; ShowRepairNotes allows
    // for that by checking the ending.
    m_description->SetWindowText(text.c_str());
}

CGridItem* CDlgFixWizardRepairPage::AddGroupLayout(CWnd& group)
{
    // Null tells the page's Layout to skip its group rows, because there is no content row or the
    // group box was not created.
    if (!m_contentRow || !group.m_hWnd)
        return nullptr;
    CGridItem* holder = m_layout->AddRow(m_contentRow, 0, 0);
    holder->AddControl(group.m_hWnd);
    // The returned item lies inside the group box's own row, inset by 10, so rows added to it stay
    // clear of the frame.
    return m_layout->AddInsets(holder, 10);
}

void CDlgFixWizardRepairPage::SetResultText(const std::wstring& text)
{
    // Does nothing on a page that has no result link or whose link has no window.
    if (m_resultLink && m_resultLink->m_hWnd)
        m_resultLink->SetWindowText(text.c_str());
}

void CDlgFixWizardRepairPage::ShowStitchDistance(int32_t distance)
{
    SetResultText(StitchDistanceResult(FixedToUnitValue(MUserUnit::GetInstance(), distance)));
}

void CDlgFixWizardRepairPage::ShowProfileStitchDistance()
{
    // Shows the distance set in the profile, whereas ShowStitchDistance takes one from its caller.
    if (const MStlBaseOperatorFixerProfile* profile = GetCurrentFixProfile())
        ShowStitchDistance(profile->badEdges.tolerances.distance);
}
