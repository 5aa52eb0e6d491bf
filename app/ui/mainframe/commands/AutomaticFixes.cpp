/*
 * Runs one of six mesh repairs by writing switches into the current fix profile and handing that
 * profile to the document's fix run, or by executing a noise shell operation on the mesh. Run has
 * Prepare gather the document, the part and the profile, asks HasWorkFor whether the part needs
 * the repair, and then carries out the passes inside one undo step. The profile is shared, lasting
 * state, so the switches must be written before the run they are meant for. The checks look at one
 * part, the first candidate, while the history events cover the selected parts.
 */
#include "ui/mainframe/commands/AutomaticFixes.h"

#include <memory>
#include <vector>

#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/StatusMessages.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationNoiseShells.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CString.h"

namespace AutomaticFixes {

namespace {

using CorvanCore::Part;

// The automatic section's five repair steps, in its order.
void SetSteps(MStlBaseOperatorFixerProfile& profile, bool s1, bool s2, bool s3, bool s4, bool s5)
{
    // All five switches are written on each call, so a step left on by an earlier fix cannot join
    // the next one. The extra pass has its own setter and is not touched here.
    FixProfileAutomatic& automatic = profile.automatic;
    automatic.normals = s1;
    automatic.stitch = s2;
    automatic.holes = s3;
    automatic.unify = s4;
    automatic.sharpTriangles = s5;
}

// A second pass after the filter.
void SetExtraPass(MStlBaseOperatorFixerProfile& profile, bool on) { profile.automatic.removeNoiseShellsAfterFilter = on; }

// Both kinds of history event take their description from here, so document runs and noise shell
// removals name the profile in the same form.
std::wstring Description(const MStlBaseOperatorFixerProfile& profile)
{
    CString label;
    label.LoadString(kProfileLabelText);
    return CorvanCore::HistoryUtilities::MakeParameterLine(label.GetString(), profile.name);
}

// Gives an empty list when there is no application or no database. The list serves the history
// events; the part that is checked comes from CollectPartsToRepair instead.
std::vector<Part*> SelectedParts()
{
    std::vector<Part*> parts;
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    if (application && application->GetDatabase())
        CollectSelectedPartsOfDataSet(parts, application->GetDatabase()->GetActiveDataSet());
    return parts;
}

// Borrowed pointers, to be used only after Prepare has returned true, since a failed call may
// leave some of them set. The mesh is not kept here: later steps ask the part for it again, after
// the parts have been brought into memory.
struct Prepared {
    CCorvanDoc* document = nullptr;
    Part* part = nullptr;
    MStlBaseOperatorFixerProfile* profile = nullptr;
};

bool Prepare(Prepared& out)
{
    out.document = CCorvanDoc::GetCurrent();
    if (!out.document)
        return false;
    const std::vector<Part*> candidates = CollectPartsToRepair();
    // Only the first candidate is looked at from here on; its mesh decides whether the fix goes
    // ahead.
    out.part = candidates.empty() ? nullptr : candidates.front();
    if (!out.part || !out.part->GetStl())
        return false;
    out.profile = DocumentHooks::GetFixUtilities().GetCurrentFixProfile();
    if (!out.profile)
        return false;
    // Attaches the mesh's analyser when it has none yet.
    GetMeshAnalyser(out.part->GetStl()).profile = out.profile;
    return DocumentHooks::GetPartMemoryStates().EnsureActivePartsInMemory(false, int32_t(MStlStorageState::Standard),
                                                                          true);
}

void FixRun(const Prepared& p, int32_t kind)
{
    // The batch must be open before the run and closes when the function returns, so the whole run
    // lies inside it. A fix with two passes opens two batches.
    CorvanCore::HistoryUtilities::BatchOfScopedEvents events(SelectedParts(), kind);
    events.SetDescription(Description(*p.profile));
    p.document->RunFixOnParts(*p.profile, kFixRunCode);
}

void RemoveNoiseShells(MStlBase* mesh)
{
    auto operation = std::make_unique<OperationNoiseShells>();
    operation->SetMesh(mesh);
    // The mesh is set while the pointer still has its concrete type. Ownership then moves to an
    // interface pointer, and whatever that still holds after the execution is deleted on return.
    std::unique_ptr<CorvanCore::IOperation> owned(operation.release());
    ExecuteOperation(owned);
}

bool RunNoiseShells(const Prepared& p)
{
    // Set before the analysis below, which works with this same profile through the mesh's
    // analyser.
    p.profile->shells.noiseMark = true;
    MStlBase* mesh = p.part->GetStl();
    CorvanCore::HistoryUtilities::ScopedOperationEvent event(mesh, HistoryKind(Fix::NoiseShells));
    event.SetDescription(Description(*p.profile));
    // The analysis flags the noise shells on the mesh's shell list, brought up to date.
    GetMeshAnalyser(mesh).GetNoiseShellsCount();
    // Fetched after the analysis, because that call is made for its effect on the shell list; the
    // count it returns is not used.
    MStlShellManager* shells = MStlShellManager::Get(mesh);
    // Counts the shells of the mesh, not the noise shells among them. With none the event is
    // discarded and Run answers false; otherwise the removal runs, whatever the analysis flagged.
    if (MStlShellManager::GetShellCount(shells) == 0) {
        event.Discard();
        return false;
    }
    RemoveNoiseShells(mesh);
    return true;
}

// Whether the part has what the fix may change: the normal fix turns inverted normals, the
// stitching and the hole filling work on bad edges. The others find their work as they run.
bool HasWorkFor(Fix fix, const Prepared& p)
{
    MStlBase* mesh = p.part->GetStl();
    switch (fix) {
    case Fix::Normal:
        return GetMeshAnalyser(mesh).GetInvertedNormalsCount() > 0;
    case Fix::Stitching:
    case Fix::Holes:
        // Both fixes share one count: a mesh with 3 bad edges passes for either of them, one with
        // 0 for neither.
        return mesh->GetProperties().GetBadEdgeCount() > 0;
    default:
        return true;
    }
}

// Told in the status bar and the log, so that a fix that changed nothing does not pass for
// one that repaired the part.
void TellNothingToRepair()
{
    CString text;
    text.LoadString(kNothingToRepairText);
    PostStandingStatusNote(text.GetString());
    MLogPlugIn& logger = MLogManager::GetPlugIn();
    if (logger.CanInfo())
        logger.Info(text.GetString());
}

} // namespace

// Triangles and Overlaps use their one kind for both of their passes. Each enumerator returns from
// the switch, so 0 comes back only for a value outside the enumeration.
int32_t HistoryKind(Fix fix)
{
    switch (fix) {
    case Fix::Normal:
        return 7;
    case Fix::Stitching:
        return 8;
    case Fix::Holes:
        return 9;
    case Fix::Triangles:
        return 10;
    case Fix::Overlaps:
        return 12;
    case Fix::NoiseShells:
        return 13;
    }
    return 0;
}

bool Run(Fix fix)
{
    Prepared p;
    if (!Prepare(p))
        return false;
    // Asked before a switch is written and before the undo step opens, so a fix with nothing to do
    // leaves the profile's switches as they were.
    if (!HasWorkFor(fix, p)) {
        TellNothingToRepair();
        return false;
    }
    MStlBaseOperatorFixerProfile& profile = *p.profile;
    const int32_t kind = HistoryKind(fix);
    // The passes of a triangle or overlap fix and their noise shell removal are one
    // command: one undo step.
    CorvanCore::OneUndoStep step(GetGlobalOperationManager());
    switch (fix) {
    case Fix::Normal:
        SetSteps(profile, true, false, false, false, false);
        FixRun(p, kind);
        return true;
    case Fix::Stitching:
        SetSteps(profile, false, true, false, false, false);
        profile.badEdges.selfEstimate = true;
        FixRun(p, kind);
        return true;
    case Fix::Holes:
        SetSteps(profile, false, false, true, false, false);
        // These settings replace whatever the profile held for hole filling, and they stay in it
        // after the run.
        profile.holes.holesType = 0;
        profile.holes.fillRemainingBorders = false;
        profile.holes.onlyFlaggedBorders = true;
        profile.holes.conditional = true;
        profile.holes.markNewTriangles = false;
        FixRun(p, kind);
        return true;
    case Fix::Triangles:
        SetSteps(profile, false, false, false, true, true);
        SetExtraPass(profile, true);
        FixRun(p, kind);
        // Only this switch changes between the passes: the first runs unify and sharpTriangles
        // together, the second unify alone, with the extra pass still on.
        profile.automatic.sharpTriangles = false;
        FixRun(p, kind);
        // The part is asked for its mesh after both passes, so the removal works on the mesh it
        // has now. It covers this one part.
        RemoveNoiseShells(p.part->GetStl());
        return true;
    case Fix::Overlaps:
        // The reverse split of the triangle fix: sharpTriangles runs alone first, then unify with
        // the extra pass.
        SetSteps(profile, false, false, false, false, true);
        FixRun(p, kind);
        SetSteps(profile, false, false, false, true, false);
        SetExtraPass(profile, true);
        FixRun(p, kind);
        RemoveNoiseShells(p.part->GetStl());
        return true;
    case Fix::NoiseShells:
        return RunNoiseShells(p);
    }
    return false;
}

} // namespace AutomaticFixes
