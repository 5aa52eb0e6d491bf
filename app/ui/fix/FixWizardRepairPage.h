#pragma once
// What the repair pages (normals, bad edges, holes and the rest) share: the fix step that
// runs the fix runner on the wizard's part with a page's choice of steps and records it in
// the part's history, the analysis step that counts the page's defects, the result display
// that picks the description (and so what the wizard's Go does next), the memory of the
// page's collapsible group and the start of a marking task.
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <string>

#include "guicontrols/buttons/MButtonColor.h"
#include "ui/fix/FixWizardPage.h"

class MStlAnalyser;
class MStlBaseOperatorFixerProfile;

namespace Corvan::Fix {

// The automatic step flags of a fix step.
enum FixStepFlag : unsigned {
    kStepNormals = 1u << 0,
    kStepStitch = 1u << 1,
    kStepHoles = 1u << 2,
    kStepUnify = 1u << 3,
    kStepSharpTriangles = 1u << 4,
    kStepNoiseShellsBeforeHoles = 1u << 5,
    kStepNoiseShellsAfterFilter = 1u << 6,
};

// The seven flags of the profile: those named set, every other one cleared.
void SetAutomaticSteps(MStlBaseOperatorFixerProfile& profile, unsigned flags);

// "[name] = text" and a line end, as the parameter lines of the history.
std::wstring FormatParameterLineText(const std::wstring& name, const std::wstring& text);
// The line of the fix profile's name under text 36451.
std::wstring FixProfileParameterLine(const MStlBaseOperatorFixerProfile& profile);

// The text of the id used as a format of an int precision, a length and a unit name; a
// text whose conversions are not exactly those falls back to a built-in one, so a
// translation can never make the format read what was not passed.
std::wstring FormatLengthWithPrecision(unsigned formatId, int precision, double value, const std::wstring& unit);
// The same for a format of a length and a unit name (built-in: 4 decimals).
std::wstring FormatLengthAndName(unsigned formatId, double value, const std::wstring& unit);
// The text of the id used as a format of one name (one plain "%s"); any other text falls
// back to the given format, for the same reason.
std::wstring FormatWithName(unsigned formatId, const std::wstring& name, const wchar_t* fallback);
// The length after the prefix of text 36589, in the stream's default form (6 significant
// digits).
std::wstring StitchDistanceResult(double value);

// A bitmap button of a page: its id, text and cell of the wizard's image strip.
struct PageButton {
    UINT id;
    unsigned text;
    int image;
};

// The fix-step history type and text, and how the run itself is made.
struct FixStep {
    unsigned flags = 0;
    bool countsRuns = false;
    std::function<void(MStlBaseOperatorFixerProfile&)> fields;
    int32_t historyType = 0;
    // Empty: the parameter line of the profile's name.
    std::function<std::wstring()> historyText;
    // Empty: the document's run under undo kind 95.
    std::function<void(CorvanCore::Part&, MStlBaseOperatorFixerProfile&)> run;
    // The text naming the undo step in the page's words ("Fill holes"); 0: the names of the
    // operations the step runs.
    unsigned stepName = 0;
};

// The run of a fix step under the undo kind through the current document; false when there
// is no document or it refused.
bool RunFixThroughDocument(int32_t kind, const MStlBaseOperatorFixerProfile& profile, CorvanCore::Part& part);

// A page that owns its wizard face from its construction on; without a page nobody does,
// so the face is deleted.
template <class Impl>
CDlgFixWizardPage* CreateRepairPage(IFixWizard* wizard)
{
    auto* page = new (std::nothrow) CDlgFixWizardPageAdapter<Impl>(wizard);
    if (!page)
        delete wizard;
    return page;
}

} // namespace Corvan::Fix

class CDlgFixWizardRepairPage : public CDlgFixWizardPageImpl {
public:
    using CDlgFixWizardPageImpl::CDlgFixWizardPageImpl;

    // What the descriptions of the result display are, by the page's count.
    struct Descriptions {
        unsigned notValid;
        unsigned firstCondition; // count > 0 while `first` holds
        unsigned otherwise;      // count > 0 after
        unsigned clean;
    };

protected:
    // The hand triangle tools the Triangles and Double-surfaces pages share: marking and
    // creating in the view (marking tasks 1 and 2), the main frame's mark-by-colour and
    // unmark commands, and deleting the marked triangles; each refreshes the page after.
    void OnMarkTrianglesTool();
    void OnCreateTrianglesTool();
    void OnMarkByColorTool();
    void OnUnmarkTool();
    void OnDeleteMarkedTool();
    // Takes every triangle colour of the wizard's part away (one undoable action).
    void OnClearColorsTool();

    // The page's colour button (an owner-drawn push button, no text) showing the colour.
    bool CreateColorButton(MButtonColor& button, UINT id, uint32_t colour);

    // Owner-drawn buttons of the wizard's image strip, 125 x 28, in the page's font; false
    // when one cannot be made.
    bool CreateBitmapButtons(MButtonBitmap* buttons, const Corvan::Fix::PageButton* specs, size_t count);

    // While the page's own controls are loaded their change notifications are the page's
    // echo, not the user's typing: pages that push shared values ignore them.
    class LoadingScope {
    public:
        LoadingScope(CDlgFixWizardRepairPage& page, bool loading) : m_page(page), m_before(page.m_loading)
        {
            page.m_loading = page.m_loading || loading;
        }
        ~LoadingScope() { m_page.m_loading = m_before; }
        LoadingScope(const LoadingScope&) = delete;
        LoadingScope& operator=(const LoadingScope&) = delete;

    private:
        CDlgFixWizardRepairPage& m_page;
        bool m_before;
    };
    bool IsLoading() const { return m_loading || !m_initialised; }

    // False when nothing ran (no part, no profile, or a part the repair may not touch); the
    // follow-up runs after the run. The lines of steps the repair took back (FixParts'
    // notes) are added below the description.
    bool RunFixStep(const Corvan::Fix::FixStep& step, const std::function<void()>& followUp = {});
    // The count the analyser gives, shown bold in the row; false when nothing was counted.
    bool RunAnalysisStep(const std::function<void(MStlBaseOperatorFixerProfile&)>& before,
                         const std::function<int(MStlAnalyser&)>& count);
    // The row and the description from what the analyser holds; nullopt without a part.
    // `first` picks between the two descriptions of a count above 0.
    std::optional<int> ShowResult(const std::function<std::optional<int>(MStlAnalyser&)>& held,
                                  const Descriptions& descriptions, bool first, bool updateGo = true);
    void EmptyResultRow();
    // The page's collapsible group, dropped as the preference says; true when registered.
    bool AddGroupContainer(UINT groupId, int manualGroup);
    void StoreGroupState(UINT groupId, int manualGroup);
    // The wizard keeps the task, the starter turns it into the view's mouse mode.
    void StartMarkingTask(int task);
    void SetResultText(const std::wstring& text);
    // The result line of a stitch: the distance (internal units) in the user unit.
    void ShowStitchDistance(int32_t distance);
    // The same for the distance the fix profile holds after a run.
    void ShowProfileStitchDistance();
    // The notes of the last repair below the description, in place of those shown before.
    void ShowRepairNotes();
    // The stitching distance of the profile in the user unit (text 35372), then the text of
    // the id, in the description box.
    void ShowDistanceDescription(unsigned id);
    // After the base layout, the row of the page's group in the content row; the inside of
    // the group, null when there is no content row or no group window.
    CGridItem* AddGroupLayout(CWnd& group);
    MStlAnalyser* AnalyserOfPart(CorvanCore::Part* part);

private:
    bool m_loading = false;
    // What ShowRepairNotes added to the description last.
    std::wstring m_shownNotes;
};
