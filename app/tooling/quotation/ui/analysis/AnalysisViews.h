#pragma once
// What the analysis window's pages work on: the quoted part (through the subject the shell
// fills), the analyses' parameters and results, and the current view kind. The wall
// thickness runs on a copy of the part (the result part, which the export writes), which
// stands in the scene as the quoted part's twin, in its place while the wall-thickness and
// sink-mark views show it; without a scene its colours show on the quoted part itself, whose
// own colours come back when the view is left, the result is reset or the window goes. The
// undercut slabs, mill bands and the curvature result stand in the scene as parts of their
// own. The probing read-out (marking kind 17) asks this object for the thickness at a
// clicked triangle of the part that shows the result.
#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <unordered_map>
#include <vector>

#include "tooling/quotation/analysis/CurvatureAnalysis.h"
#include "tooling/quotation/analysis/PricoraViews.h"
#include "tooling/quotation/analysis/ThicknessAnalysis.h"
#include "tooling/quotation/ui/analysis/ResultParts.h"
#include "ui/mouse/marking/MarkTriangle.h"

class CWnd;
class MNotifier;
namespace CorvanCore {
class Database;
class Part;
struct PartOwnDisplay;
} // namespace CorvanCore

namespace quotation::analysis_ui {

// View kinds, one per page.
enum ViewKind : int {
    kOrientationView = 0,
    kPartingLineView = 1,
    kUndercutView = 2,
    kWallThicknessView = 3,
    kDraftView = 4,
    kRoughnessView = 5,
    kDesignStudyView = 6,
    kCurvatureView = 7,
    kMillView = 8,
    kSinkMarkView = 9,
};

struct AnalysisSubject {
    // The quoted part; null without one.
    std::function<CorvanCore::Part*()> part;
    // The quotation data changed.
    std::function<void()> changed;
    // The undercut analysis found this projected surface (square millimetres), which the
    // quotation's reports give; null: nobody keeps it.
    std::function<void(double)> projectedSurface;
    // The frame is told that a page's view shows or is left.
    std::function<void(int kind)> viewShown;
    std::function<void(int kind)> viewLeft;
    std::function<void()> redraw;
    // The active view fitted to its data set.
    std::function<void()> fitView;
    // The window progress shows over; null: none.
    std::function<CWnd*()> progressParent;
    // The document's notifier, whose code 9 tells of moved or rotated parts.
    std::function<MNotifier*()> notifier;
    // The stage of the document's mould tooling (1 to 8), 0 without one; the design-study
    // buttons follow it.
    std::function<int()> toolingStage;
    // The scene the undercut slabs and mill bands stand in as parts of their own; null:
    // they are kept for the export only.
    std::function<CorvanCore::Database*()> scene;
    // The part analysed changed to another one or none: the document's mould tooling work
    // starts over on it. A rebinding of the same part (a move, an alignment step) keeps the
    // work. Null: no tooling.
    std::function<void(CorvanCore::Part*)> handToTooling;
    // Where the quotation keeps the analyses between windows and in its file; null: nowhere.
    std::function<CPricoraViews*()> record;
    // Where the roughness tables are read; empty: beside the program.
    std::wstring roughnessFolder;
};

class AnalysisViews : public IToolingAnalysisValues {
public:
    explicit AnalysisViews(AnalysisSubject subject);
    ~AnalysisViews() override;
    AnalysisViews(const AnalysisViews&) = delete;
    AnalysisViews& operator=(const AnalysisViews&) = delete;

    const AnalysisSubject& Subject() const { return m_subject; }
    CorvanCore::Part* Part() const;
    MStlBase* PartMesh() const;
    void Changed();
    void Redraw();

    int ViewKind() const { return m_viewKind; }
    // A page's view entered: the display switches to it and the frame hears of it.
    void ShowView(int kind);
    void LeaveView(int kind);
    // The display of the kind shown in place of the current one's; the kind already shown
    // is left as it is.
    void SetActiveView(int kind);
    // The quotation bound its part again. Another part than the one analysed (or none) drops
    // every result with the flags that tell of them and goes to the tooling work; the same
    // part shows the current view anew.
    void PartBound();
    // An undo or redo gave the parts the display states it recorded, the result parts' and
    // the quoted part's: the current view is shown anew over them.
    void ShowViewAgain();

    ThicknessSettings thickness = ThicknessSettings::Defaults();
    ThicknessColours colours;
    bool thicknessSet = false;
    const ThicknessResult& ThicknessResultPart() const { return m_thickness; }
    // Measures with a progress window whose Cancel ends the run (the last result and the
    // part's colours stay then).
    ThicknessOutcome RunThickness();
    // The result coloured again for the legend range (and its ends hidden as the hide flags
    // say).
    void RecolourThickness();
    // Whether the wall-thickness view shows the result's colours on the part.
    bool thicknessDisplayed = true;
    void SetThicknessDisplayed(bool on);
    // Draft: the side walls with less draft than the angle (degrees), found on a copy of
    // the part that the divider colours; their area in square millimetres.
    float draftAngle = 2.0f;
    bool draftSet = false;
    bool RunDraft(double& areaMm2);
    MStlBase* DraftResultPart() const { return m_draft.get(); }

    // The draft and roughness results show only the walls with enough draft (their marked
    // triangles hidden).
    bool draftFilter = false;
    void ApplyDraftFilter();

    // Surface roughness: the selection of the unit tables and the angle it gives; the check
    // is the draft check with that angle, on a result of its own.
    std::wstring roughnessTable, roughnessRow, roughnessColumn;
    float roughnessAngle = 2.0f;
    bool roughnessSet = false;
    bool RunRoughness(double& areaMm2);
    MStlBase* RoughnessResultPart() const { return m_roughness.get(); }

    // Curvature: a copy of the part coloured by how tightly it curves, a part of the scene
    // in the quoted part's place while the curvature view shows (on the quoted part itself
    // without a scene); with a progress window whose Cancel keeps the last result.
    CurvatureSettings curvature;
    bool curvatureSet = false;
    CurvatureOutcome RunCurvatureAnalysis();
    MStlBase* CurvatureResultPart() const { return m_curvature.get(); }

    // Parting line: a copy of the part coloured by the divider's draft groups (down, up and
    // the vertical band between), the band angle in degrees clamped to 0 to 90.
    float partingBandAngle = 0.2f;
    int partingRegion = 1;
    bool partingSet = false;
    bool RunPartingLine();
    MStlBase* PartingLineResultPart() const { return m_partingLine.get(); }

    // Undercut: the slabs of the coverage layers below the part, a part of the scene shown
    // while the undercut view shows; the length in internal units, the areas in square
    // millimetres.
    int32_t undercutLength = 0;
    double undercutArea = 0.0, projectedSurface = 0.0;
    bool undercutSet = false;
    // False without a part or when cancelled (the last slabs stay then).
    bool RunUndercut();
    MStlBase* UndercutBody() const { return m_undercut.get(); }

    // Sink marks: the wall-thickness result with only the walls thicker than two thirds of
    // this thickness (internal units) shown; it may measure the thickness again.
    int32_t sinkMarkThickness = 0;
    bool sinkMarkSet = false;
    bool RunSinkMarks();

    // Mill: the wall bands of what a tool of that diameter cannot reach, level by level, a
    // part of the scene with every triangle marked, shown while the mill view shows, with
    // the quoted part seen through then; user units, side 1 mills from the inside.
    double millDiameter = 2.0, millLength = 1.0;
    int millSide = 0;
    bool millSet = false;
    enum class MillOutcome { Done, NoPart, BadValues, Cancelled };
    MillOutcome RunMill();
    MStlBase* MillBody() const { return m_mill.get(); }

    // The result parts while they stand in the scene; null otherwise.
    CorvanCore::Part* UndercutPart() const;
    CorvanCore::Part* MillPart() const;
    CorvanCore::Part* CurvaturePart() const;
    CorvanCore::Part* ThicknessPart() const;

    // Results dropped (the part moved): the part's own colours back, the result parts out of
    // the scene, and out of the quotation's record too.
    void Reset();
    // The window goes: the record keeps what the views hold, the scene and the part are
    // given back as for Reset.
    void Release();

    // The settings and results into the quotation's record (the meshes copied only when a
    // run made new ones), unless the record is not the one these views took.
    void StoreRecord();
    // The settings and results of the quotation's record, the result parts placed and the
    // current view shown again; nothing when the views already took that record.
    void TakeRecord();

    // IToolingAnalysisValues over the quoted part's triangles.
    bool FractionAt(const MStlTriangle& triangle, double& fraction) override;
    double GetMinimum() const override { return thickness.minimum; }
    double GetMaximum() const override { return thickness.maximum; }

private:
    class ProgressScope;
    CPricoraViews* Record() const;
    void DropResults();
    // The part the views' results were made on.
    CorvanCore::Part* m_analysed = nullptr;
    // The record these views took and gave to, and the result meshes last copied into it.
    const CPricoraViews* m_taken = nullptr;
    const MStlBase* m_storedThickness = nullptr;
    const MStlBase* m_storedUndercut = nullptr;
    const MStlBase* m_storedMill = nullptr;
    // While a record is taken: the reruns it needs change nothing of the quotation.
    bool m_taking = false;
    // The result of the current view kind on the quoted part, when there is one.
    void ShowResultOnPart();
    void RestorePartColours();
    // A part a view changed may be given its own look back: the one quoted, or one the
    // quotation let go of that still stands in the scene. A part gone from it may be
    // deleted, so it is left alone.
    bool MayRestore(const CorvanCore::Part* part, const MStlRevisionSystem::MGuid& identity) const;

    AnalysisSubject m_subject;
    int m_viewKind = kOrientationView;
    ThicknessResult m_thickness;
    std::unique_ptr<MStlBase> m_draft, m_roughness, m_curvature, m_partingLine, m_undercut, m_mill;
    SceneResultPart m_undercutPart, m_millPart, m_curvaturePart, m_thicknessPart;
    // The thickness result the twin in the scene was made of.
    const MStlBase* m_placedThickness = nullptr;
    // A new thickness result: its twin takes the former one's place (or leaves with the
    // result), then shows as the view asks.
    void PlaceThicknessTwin();
    // The twin shows in the wall-thickness view while its display is on and in the sink-mark
    // view once that ran, with the quoted part hidden behind it.
    bool ThicknessTwinShows(int kind) const;
    void ShowThicknessTwin();
    CorvanCore::Database* Scene() const;
    // A new result part of that view's analysis into the scene.
    void PlaceResultPart(SceneResultPart& slot, MStlBase& mesh, int kind, unsigned titleId, uint32_t colour);
    // Which display the thickness result holds: the colour ramp or the sink-mark visibility.
    bool m_sinkDisplay = false;
    void PrepareThicknessDisplay(int kind);
    // A new result of that view's analysis: the quotation changed, the view shows it when
    // it is the current one.
    void ResultReplaced(int kind);
    bool RunAngleCheck(float angle, std::unique_ptr<MStlBase>& result, int kind, double& areaMm2);
    // The part the result colours show on, its own colours in triangle order, and the
    // result's fraction at each of its triangles.
    CorvanCore::Part* m_colouredPart = nullptr;
    MStlRevisionSystem::MGuid m_colouredIdentity;
    std::vector<MStlColor> m_savedColours;
    std::vector<bool> m_savedVisible;
    std::unordered_map<const MStlTriangle*, float> m_fractions;
    // A display state of the quoted part changed for a view, and the part's own state,
    // which the part is given to hold so that a project saved meanwhile keeps it.
    struct HeldState {
        CorvanCore::Part* part = nullptr;
        MStlRevisionSystem::MGuid identity;
        std::shared_ptr<CorvanCore::PartOwnDisplay> own;
    };
    // `change` gives the quoted part the view's state, noting in the record what it
    // changed; `restore` gives that back.
    using ChangeHeld = void (*)(CorvanCore::Part&, CorvanCore::PartOwnDisplay&);
    using RestoreHeld = void (*)(CorvanCore::Part&, const CorvanCore::PartOwnDisplay&);
    void Hold(HeldState& held, bool on, ChangeHeld change, RestoreHeld restore);
    // The mill bands lie in the part's walls: while they show, the quoted part is seen
    // through, and afterwards it is as transparent as it was before.
    void SeePartThrough(bool on);
    HeldState m_seenThrough;
    // The curvature result stands in the scene as the quoted part's twin: while it shows,
    // the quoted part is hidden behind it (which also deselects it), and afterwards as
    // visible and selected as it was before.
    void HidePartBehindTwin(bool on);
    HeldState m_hidden;
};

// Each triangle of `target` takes the colour and value of the triangle of `result` whose
// centroid lies nearest its own (the result may have split the target's triangles); the
// same index when both hold the same triangles.
// With `visibility` the target's triangles also take the result's shown or hidden state.
void TransferResult(MStlBase& result, const MDataMask<MStlTriangle, float>* values, MStlBase& target,
                    std::unordered_map<const MStlTriangle*, float>& fractions, bool visibility = false);

} // namespace quotation::analysis_ui
