#include "tools/creation/cut/CutRun.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "common/progress/MProgress.h"
#include "document/CorvanDoc.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/MStlBaseOperatorPlaneCut.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePartNames.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "tools/creation/PartGeometry.h"
#include "ui/mouse/construct/CutData.h"

namespace CutTool {

namespace {

// The pieces of the mesh on either side of the plane (the operator cuts a copy, the mesh
// stays as it is); none when the plane misses it.
std::vector<std::unique_ptr<MStlBase>> Split(MStlBase& mesh, const Plane& plane)
{
    std::vector<std::unique_ptr<MStlBase>> pieces;
    auto lower = std::make_unique<MStlBase>(), upper = std::make_unique<MStlBase>();
    MStlBaseOperatorPlaneCut cut;
    cut.mesh = &mesh;
    cut.lowerResult = lower.get();
    cut.upperResult = upper.get();
    cut.plane[0] = plane.a;
    cut.plane[1] = plane.b;
    cut.plane[2] = plane.c;
    cut.plane[3] = plane.d;
    if (!cut.Execute()) {
        if (MProgress::GetAbortFlag())
            return pieces; // cancelled: the run takes its action back
        throw std::runtime_error("the cut faces could not be closed");
    }
    if (lower->CountTriangles() == 0 || upper->CountTriangles() == 0)
        return pieces;
    pieces.push_back(std::move(lower));
    pieces.push_back(std::move(upper));
    return pieces;
}

CorvanCore::Database* TheDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

} // namespace

std::vector<Plane> SectionPlanes(CorvanCore::DataSet& set)
{
    std::vector<Plane> planes;
    const CorvanCore::SectionData* data = CorvanCore::GetOrCreateSectionData(set);
    if (!data)
        return planes;
    for (const CorvanCore::SectionParameters& s : data->sections) {
        const MMPoint3d<double>& n = s.NormalVector;
        if (!s.Enable || (n.x == 0 && n.y == 0 && n.z == 0))
            continue;
        const double sign = s.FlipFront ? -1.0 : 1.0;
        planes.push_back({sign * n.x, sign * n.y, sign * n.z, -sign * double(s.Position)});
    }
    return planes;
}

int CutAlongPlanes(const std::vector<CorvanCore::Part*>& parts, const std::vector<Plane>& planes)
{
    CorvanCore::Database* db = TheDatabase();
    CorvanCore::DataSet* active = db ? db->GetActiveDataSet() : nullptr;
    if (!active || planes.empty())
        return 0;
    int made = 0;
    CorvanCore::UniquePartNames names;
    names.InitUniquePartNames(db, 0, false, 1);
    for (CorvanCore::Part* part : parts) {
        // An unplaced part is cut as it is (the operator works on a copy of its own).
        std::unique_ptr<MStlBase> placed;
        MStlBase* whole = part->GetStl();
        if (!part->GetTransformation().IsIdentity()) {
            placed = CreationTools::WorldCopyOfPart(*part);
            whole = placed.get();
        }
        if (!whole)
            continue;
        std::vector<std::unique_ptr<MStlBase>> pieces;
        for (const Plane& plane : planes) {
            std::vector<std::unique_ptr<MStlBase>> next;
            if (pieces.empty()) {
                next = Split(*whole, plane);
            } else {
                for (auto& piece : pieces) {
                    std::vector<std::unique_ptr<MStlBase>> split = Split(*piece, plane);
                    if (split.empty())
                        next.push_back(std::move(piece));
                    for (auto& s : split)
                        next.push_back(std::move(s));
                }
            }
            if (MProgress::GetAbortFlag())
                return made;
            if (!next.empty())
                pieces = std::move(next);
        }
        if (pieces.size() < 2)
            continue;
        for (size_t k = 1; k < pieces.size(); ++k) {
            CreationTools::IntoPartCoordinates(*pieces[k], *part);
            auto* piece = new CorvanCore::Part(pieces[k].release());
            piece->SetTransformation(part->GetTransformation());
            std::wstring name = part->GetName();
            names.MakeUniquePartName(name);
            piece->SetName(name);
            db->MoveItemToDataSet(active, piece, false);
            ++made;
        }
        CreationTools::IntoPartCoordinates(*pieces[0], *part);
        part->ReplaceMesh(pieces[0].release());
    }
    return made;
}

bool RunCut(MCutData& data, const std::function<void(const std::vector<CorvanCore::Part*>&)>& step)
{
    CorvanCore::Database* db = TheDatabase();
    CorvanCore::DataSet* active = db ? db->GetActiveDataSet() : nullptr;
    if (!active)
        return false;
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, active);
    if (parts.empty()) {
        AfxMessageBox(kNothingToCut, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    const bool plainSection =
        data.mode == MCutData::MODE_SECTION && data.sectionType == 0 && data.advancedFeature == 0;
    if (!step && !plainSection) {
        // Lines, circles, teeth, contours and joining features cut nothing yet: said, not
        // recorded as a step that did nothing.
        AfxMessageBox(kNotAvailable, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    const std::vector<Plane> planes = SectionPlanes(*active);
    if (!step && planes.empty()) {
        AfxMessageBox(kNothingToCut, MB_OK | MB_ICONINFORMATION);
        return false;
    }

    bool failed = false;
    bool kept = false;
    {
        CorvanCore::UndoableActionScope scope(kCutKind);
        CorvanCore::LogUtilities::LogParameters(data.logText);
        try {
            if (step)
                step(parts);
            else
                CutAlongPlanes(parts, planes);
        } catch (const std::exception&) {
            failed = true;
        }
        const bool cancelled = MProgress::GetAbortFlag();
        if (failed || cancelled) {
            if (cancelled)
                scope.LogCancelled();
            // Whatever the step changed goes with its action, at once.
            if (OperationManager* manager = GetGlobalOperationManager())
                manager->Undo();
            MProgress::SetAbortFlag(false);
        } else {
            kept = true;
        }
    }
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    if (document)
        document->SetModifiedAndRefresh();
    CorvanCore::PostDocumentNotificationValue(kCutNotification, 0);
    CorvanCore::RedrawAllViews();
    CorvanCore::PostDocumentNotificationValue(kCutNotification, 0);
    if (failed)
        AfxMessageBox(kCutFailed, MB_OK | MB_ICONWARNING);
    return kept;
}

} // namespace CutTool
