/*
 * Smooths the meshes of the selected parts one after another and reports whether the step changed
 * anything. SmoothParts first separates shared meshes, then sends every mesh through SmoothMesh
 * with one common request, and touches the document only after at least one mesh was smoothed.
 * InstallSmoothing puts it into the service slot through which the operation reaches it.
 */
#include "tools/modification/mesh/Smoothing.h"

#include "common/progress/MProgress.h"
#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "dyndialog/progress/MProgressController.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/smoothing/MeshSmoothing.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "platform/mfc/CDialog.h"

using namespace CorvanCore;

namespace ModificationTools {

namespace {
constexpr unsigned kProgressTitle = 2261, kNothingSmoothed = 37335;
}

bool SmoothParts(const OperationSmoothParameters& p, const std::vector<Part*>& selected)
{
    const std::wstring title = LoadResourceText(kProgressTitle);
    MProgressController progressWindow(title.c_str(), false, false, true, true, nullptr, false);
    LogUtilities::LogParameters(p.logText);
    // A part sharing its mesh with copies outside the selection gets a mesh of its own.
    std::vector<Part*> parts;
    ResolveSharedMeshesSecondMode(parts, selected);

    MeshSmoothingParameters request;
    // `mode` carries the number of passes; the smoothing dialog sets it to 3.
    request.iterations = p.mode;
    request.strength = p.strength;
    request.markedOnly = p.local;
    request.avoidInvertedTriangles = p.avoidInvertedTriangles;
    request.skipBadEdges = p.skipBadEdges;
    request.keepSharpEdges = p.keepSharpEdges;
    request.featureAngle = p.featureAngle;
    request.curvatureFlow = p.curvatureSmoothing;

    MProgress progress(0, double(parts.size()));
    progress.SetText(L"");
    bool changed = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        Part* part = parts[i];
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh)
            continue;
        // The kernel works on the mesh's marks, so the part's marking is carried over first. They
        // are cleared right after smoothing, before the cancel test, so a cancelled mesh loses
        // them too.
        if (request.markedOnly)
            Part::SyncMarkingToMesh(part);
        // Each part takes one unit of the bar: with four parts, half of the second puts it at 1.5
        // of 4. Returning false asks the kernel to stop.
        const auto result = SmoothMesh(*mesh, request, [&](double done) {
            progress.SetCurrentPosition(double(i) + done);
            return !MProgress::GetAbortFlag();
        });
        if (request.markedOnly)
            mesh->UnmarkAllTriangles();
        if (result == MeshSmoothingResult::Cancelled) {
            // The manager puts back the parts smoothed before this one.
            MProgress::ResetAbortFlag();
            return false;
        }
        // Any other result leaves the mesh's revision alone; one smoothed part is enough for the
        // step to count.
        if (result == MeshSmoothingResult::Smoothed) {
            mesh->Update(0x05);
            MarkMeshRevisionChanged(mesh);
            changed = true;
        }
    }
    if (!changed) {
        // Said, so that OK is never silent; the step records nothing.
        AfxMessageBox(kNothingSmoothed, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent()) {
        document->SetModifiedAndRefresh();
        document->UpdateAllViews(nullptr, 0, nullptr);
    }
    CorvanCore::RedrawAllViews();
    return true;
}

void InstallSmoothing()
{
    GetOperationShellServices().smooth = SmoothParts;
}

} // namespace ModificationTools
