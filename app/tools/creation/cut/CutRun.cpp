#include "tools/creation/cut/CutRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/progress/MProgress.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/modelling/MStlBaseOperatorPlaneCut.h"
#include "kernel/modelling/MStlShapeBuilder.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/operations/parts/PartStatistics.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/OperationContract.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/items/MStlSectionInfo.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePartNames.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "stdbase/MDataMask.h"
#include "dyndialog/progress/MProgressController.h"
#include "tools/creation/CreatePartShapes.h"
#include "tools/creation/PartGeometry.h"
#include "tools/creation/cut/CutProfiles.h"
#include "ui/mouse/MouseMode.h"
#include "ui/mouse/construct/CutModes.h"
#include "ui/mouse/construct/CutData.h"

namespace CutTool {

namespace {

std::function<bool()>& RepairWanted()
{
    static std::function<bool()> wanted;
    return wanted;
}

std::vector<CorvanCore::Part*> PartsOfSet(CorvanCore::DataSet& set)
{
    std::vector<CorvanCore::Part*> out;
    for (CorvanCore::IDataItem* item : set.GetItems())
        if (auto* part = dynamic_cast<CorvanCore::Part*>(item))
            out.push_back(part);
    return out;
}

// The pieces of a kept cut (the cut parts and those it added) that came out open, repaired
// by the current fix profile as an undo step of its own after the cut's.
void RepairOpenPieces(CorvanCore::DataSet& set, const std::vector<CorvanCore::Part*>& cut,
                      const std::vector<CorvanCore::Part*>& before)
{
    MStlBaseOperatorFixerProfile* current = DocumentHooks::GetFixUtilities().GetCurrentFixProfile();
    if (!current)
        return;
    std::vector<CorvanCore::Part*> open;
    for (CorvanCore::Part* part : PartsOfSet(set)) {
        const bool piece = std::find(cut.begin(), cut.end(), part) != cut.end() ||
                           std::find(before.begin(), before.end(), part) == before.end();
        if (piece && Operations::GetPartBadEdgeCountWithSubParts(part) > 0)
            open.push_back(part);
    }
    if (open.empty())
        return;
    const MStlBaseOperatorFixerProfile profile = RepairProfileAfterCut(*current);
    DocumentHooks::ScopedStatusMessage status(kRepairStatus);
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->FixPartsWithProfile(profile, open, kRepairCode);
    else
        DocumentHooks::GetFixUtilities().FixParts(profile, open, kRepairCode);
}

// The pins do not fit the cut face, or their sizes give no pin.
struct PinsDoNotFit : std::runtime_error {
    PinsDoNotFit() : std::runtime_error("the pins do not fit") {}
};
// No contour picked, or picks in more than one section of a part.
struct PicksUnusable : std::runtime_error {
    PicksUnusable() : std::runtime_error("no usable contour picks") {}
};
// The notch leaves the cut face or its sizes give no notch.
struct NotchDoesNotFit : std::runtime_error {
    NotchDoesNotFit() : std::runtime_error("the notch does not fit") {}
};

// A cut the kernel could not close, with the sentence that tells the user why and what to do.
struct CutFailure : std::runtime_error {
    explicit CutFailure(const std::wstring& why) : std::runtime_error("the cut faces could not be closed"), text(why) {}
    std::wstring text;
};

// Throws the failure the kernel's outcome stands for: open outlines first (the part is
// open where the plane meets it), else outlines the filler could not close together.
[[noreturn]] void ThrowCutFailure(const MStlBaseOperatorPlaneCut& cut)
{
    if (cut.openContours > 0) {
        wchar_t text[1024];
        std::swprintf(text, 1024, CreatePart::Text(kOpenAtPlane).c_str(), int(cut.openContours));
        throw CutFailure(text);
    }
    throw CutFailure(CreatePart::Text(cut.unfilledContours > 0 ? kOutlinesCross : kCutFailed));
}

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
        ThrowCutFailure(cut);
    }
    if (lower->CountTriangles() == 0 || upper->CountTriangles() == 0)
        return pieces;
    pieces.push_back(std::move(lower));
    pieces.push_back(std::move(upper));
    return pieces;
}

// The two pieces with a gap of the width between them, taken from the lower piece (0), the
// upper (1) or half from each (2): each side cut by the plane moved away from the other.
std::vector<std::unique_ptr<MStlBase>> SplitWithGap(MStlBase& mesh, const Plane& plane, int32_t gap, int32_t from)
{
    if (gap <= 0 || from < 0 || from > 2)
        return Split(mesh, plane);
    const double length = std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c);
    const double lowerPart = from == 0 ? gap : from == 1 ? 0.0 : gap / 2.0;
    const auto moved = [&](double by) { return Plane{plane.a, plane.b, plane.c, plane.d - by * length}; };
    std::vector<std::unique_ptr<MStlBase>> below = Split(mesh, moved(-lowerPart));
    if (below.empty())
        return below;
    std::vector<std::unique_ptr<MStlBase>> above = Split(mesh, moved(gap - lowerPart));
    if (above.empty())
        return above; // the gap leaves nothing above: nothing cut
    std::vector<std::unique_ptr<MStlBase>> pieces;
    pieces.push_back(std::move(below[0]));
    pieces.push_back(std::move(above[1]));
    return pieces;
}

CorvanCore::Database* TheDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

// The pieces (scene coordinates) into the part's data set: the first becomes the part's mesh,
// the others new parts of unique names beside it in its placement; how many were added.
int KeepPieces(CorvanCore::Part& part, std::vector<std::unique_ptr<MStlBase>>& pieces,
               CorvanCore::UniquePartNames& names, bool inScene = true)
{
    CorvanCore::Database* db = TheDatabase();
    CorvanCore::DataSet* active = db->GetActiveDataSet();
    for (size_t k = 1; k < pieces.size(); ++k) {
        if (inScene)
            CreationTools::IntoPartCoordinates(*pieces[k], part);
        auto* piece = new CorvanCore::Part(pieces[k].release());
        piece->SetTransformation(part.GetTransformation());
        std::wstring name = part.GetName();
        names.MakeUniquePartName(name);
        piece->SetName(name);
        db->MoveItemToDataSet(active, piece, false);
    }
    if (inScene)
        CreationTools::IntoPartCoordinates(*pieces[0], part);
    part.ReplaceMesh(pieces[0].release());
    return int(pieces.size()) - 1;
}

CorvanCore::IMouseManager* Mouse()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetMouseManager() : nullptr;
}

// The active mode ended when it is one of these (the first found).
void EndModeAmong(std::initializer_list<int> modes)
{
    CorvanCore::IMouseManager* mouse = Mouse();
    if (!mouse)
        return;
    for (int mode : modes)
        if (mouse->GetActiveModeIndex() == mode) {
            mouse->PopMode(true);
            return;
        }
}

std::vector<CorvanCore::IDataItem*> Items(const std::vector<CorvanCore::Part*>& parts)
{
    return std::vector<CorvanCore::IDataItem*>(parts.begin(), parts.end());
}

// A picked contour of a switched-on section that does not close.
bool HasOpenPickedContour(const std::vector<CorvanCore::Part*>& parts)
{
    for (CorvanCore::Part* part : parts) {
        CorvanCore::MStlSectionInfo* info = part->GetSectionInfo();
        if (!info)
            continue;
        for (int section = 0; section < CorvanCore::SectionData::COUNT; ++section) {
            if (!info->IsSectionActive(section))
                continue;
            for (const MSliceContour* c = info->GetSectionContours(section, false).head; c; c = c->next)
                if (c->userValue == MMouseCutContour::kSelected && !c->closed)
                    return true;
        }
    }
    return false;
}

// Its bounding box's x and y.
void PlaneExtent(MStlBase& mesh, MCutData::Point& low, MCutData::Point& high)
{
    low = MCutData::Point(1e300, 1e300);
    high = MCutData::Point(-1e300, -1e300);
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        low.x = std::min(low.x, double(p->x));
        low.y = std::min(low.y, double(p->y));
        high.x = std::max(high.x, double(p->x));
        high.y = std::max(high.y, double(p->y));
    }
}

// The height range of the mesh's points.
void HeightExtent(MStlBase& mesh, double& low, double& high)
{
    low = 1e300;
    high = -1e300;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
        low = std::min(low, double(p->z));
        high = std::max(high, double(p->z));
    }
}

// The solid between the heights `level` and `upper` inside the outline: a block over the
// extent (low, high) widened by the margin, so none of its sides lies on the outline, cut
// along the outline; its inside piece. Null when the outline misses the block.
std::unique_ptr<MStlBase> PrismBetween(const Outline& outline, const MCutData::Point& low, const MCutData::Point& high,
                                       double level, double upper, double margin)
{
    MStlShapeCommand block;
    block.type = 1;
    block.centre[0] = std::round((low.x + high.x) / 2);
    block.centre[1] = std::round((low.y + high.y) / 2);
    block.centre[2] = (level + upper) / 2;
    block.param1 = std::ceil(high.x - low.x + 2 * margin);
    block.param2 = std::ceil(high.y - low.y + 2 * margin);
    block.param3 = upper - level;
    MStlBase box;
    MStlShapeBuilder builder(&box);
    builder.Build(block);
    if (box.CountTriangles() == 0)
        throw std::runtime_error("the block for the profile could not be built");
    box.UpdateAll(true);
    ProfilePieces pieces = CutMeshAlongOutlines(box, outline, outline);
    return std::move(pieces.inside);
}

// The solid the outline cuts out of the material above `level`: a block standing on the level
// over the mesh's extent (with a margin, so no face of it lies on the mesh's outer faces) cut
// along the outline; its inside piece. Null when the outline misses the block.
std::unique_ptr<MStlBase> PrismAbove(const Outline& outline, const MCutData::Point& low, const MCutData::Point& high,
                                     double level, double top)
{
    const double margin = std::max({1000.0, (high.x - low.x) * 0.01, (high.y - low.y) * 0.01, (top - level) * 0.01});
    return PrismBetween(outline, low, high, level, top + margin, margin);
}

// The Z-level cut: only the material above the level is cut along the outlines, what lies
// below stays with the part. The inside piece is the part's common region with the inner
// prism, the rest the part less the outer prism (the band between them is the clearance).
// Both pieces null on a cancel, or when the line misses the material above the level.
ProfilePieces CutAboveLevel(MStlBase& mesh, const Outline& inner, const Outline& outer, const MCutData::Point& low,
                            const MCutData::Point& high, double level, double top)
{
    std::unique_ptr<MStlBase> innerPrism = PrismAbove(inner, low, high, level, top);
    if (MProgress::GetAbortFlag() || !innerPrism)
        return {};
    std::unique_ptr<MStlBase> outerPrism =
        &inner == &outer ? nullptr : PrismAbove(outer, low, high, level, top);
    if (MProgress::GetAbortFlag() || (&inner != &outer && !outerPrism))
        return {};
    MStlBase* removed = outerPrism ? outerPrism.get() : innerPrism.get();
    ProfilePieces pieces;
    pieces.inside = std::make_unique<MStlBase>();
    pieces.outside = std::make_unique<MStlBase>();
    int code = 0;
    CombineMeshPair(pieces.inside.get(), &mesh, &code, innerPrism.get());
    if (code == 0)
        AddAndSubtractMesh(removed, &mesh, &code, pieces.outside.get());
    if (MProgress::GetAbortFlag() || code == MrtOperatorBoolean::kCancelled)
        return {};
    if (code != 0)
        throw std::runtime_error("the cut above the Z level failed");
    if (pieces.inside->CountTriangles() == 0 || pieces.outside->CountTriangles() == 0)
        return {};
    for (MStlBase* piece : {pieces.inside.get(), pieces.outside.get()})
        piece->SetName(mesh.GetName());
    return pieces;
}

// The signed volume the triangles enclose (positive for outward normals).
double EnclosedVolume(MStlBase& mesh)
{
    double v = 0;
    mesh.ForEachTriangle([&v](MStlTriangle* t) {
        const MStlPoint &a = *t->points[0], &b = *t->points[1], &c = *t->points[2];
        v += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
              double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
             6.0;
    });
    return v;
}

// The centre of the piece's cut face: the area-weighted centre of its triangles on the plane.
bool CutFaceCentre(MStlBase& piece, const Plane& plane, const double length, MMPoint3d<double>& centre)
{
    double area = 0, sum[3] = {0, 0, 0};
    piece.ForEachTriangle([&](MStlTriangle* t) {
        double p[3][3];
        for (int k = 0; k < 3; ++k) {
            p[k][0] = t->points[k]->x, p[k][1] = t->points[k]->y, p[k][2] = t->points[k]->z;
            // The cut face's points are rounded to whole units.
            if (std::abs(plane.a * p[k][0] + plane.b * p[k][1] + plane.c * p[k][2] + plane.d) > 2.0 * length)
                return;
        }
        const double e[2][3] = {{p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]},
                                {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]}};
        const double n[3] = {e[0][1] * e[1][2] - e[0][2] * e[1][1], e[0][2] * e[1][0] - e[0][0] * e[1][2],
                             e[0][0] * e[1][1] - e[0][1] * e[1][0]};
        const double a = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
        area += a;
        for (int i = 0; i < 3; ++i)
            sum[i] += a * (p[0][i] + p[1][i] + p[2][i]) / 3;
    });
    if (area <= 0)
        return false;
    centre = MMPoint3d<double>(sum[0] / area, sum[1] / area, sum[2] / area);
    return true;
}

// A round body of the radius and length along the frame's third axis, centred on its origin.
std::unique_ptr<MStlBase> RoundAlong(const MMTransformMatrix& frame, double radius, double length, double tolerance)
{
    MStlShapeCommand round;
    round.type = 5;
    round.param1 = radius;
    round.param2 = length;
    round.param3 = std::max(tolerance, 1.0);
    auto mesh = std::make_unique<MStlBase>();
    MStlShapeBuilder builder(mesh.get());
    builder.Build(round);
    if (mesh->CountTriangles() == 0)
        throw PinsDoNotFit();
    mesh->Transform(frame);
    mesh->UpdateAll(true);
    return mesh;
}

// The plane's unit normal and two unit axes in it (side, third, normal: right-handed).
void PlaneAxes(const Plane& plane, MMPoint3d<double>& normal, MMPoint3d<double>& side, MMPoint3d<double>& third)
{
    const double length = std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c);
    normal = MMPoint3d<double>(plane.a / length, plane.b / length, plane.c / length);
    // A side axis in the plane: across the coordinate axis least along the normal.
    MMPoint3d<double> axis(0, 0, 0);
    const double ax = std::abs(normal.x), ay = std::abs(normal.y), az = std::abs(normal.z);
    (ax <= ay && ax <= az ? axis.x : ay <= az ? axis.y : axis.z) = 1;
    side = MMPoint3d<double>(normal.y * axis.z - normal.z * axis.y, normal.z * axis.x - normal.x * axis.z,
                             normal.x * axis.y - normal.y * axis.x);
    const double sideLength = std::sqrt(side.x * side.x + side.y * side.y + side.z * side.z);
    side = MMPoint3d<double>(side.x / sideLength, side.y / sideLength, side.z / sideLength);
    third = MMPoint3d<double>(normal.y * side.z - normal.z * side.y, normal.z * side.x - normal.x * side.z,
                              normal.x * side.y - normal.y * side.x);
}

// The pins across the plane: the two halves as the plain cut makes them, each with the pins'
// holes (wider by the side clearance, deeper by the front clearance at each end) taken out,
// and the pins as parts of their own sitting in the holes. Two pins at the spacing across the
// cut face's centre, one at the centre when the holes would meet.
int CutWithPins(const std::vector<CorvanCore::Part*>& parts, const Plane& plane, const MCutData& data)
{
    CorvanCore::Database* db = TheDatabase();
    CorvanCore::DataSet* active = db ? db->GetActiveDataSet() : nullptr;
    const double length = std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c);
    if (!active || length <= 0)
        return 0;
    const double holeRadius = double(data.pinRadius) + data.pinSideClearance;
    const double holeLength = double(data.pinHeight) + 2.0 * data.pinFrontClearance;
    const double pinLength = double(data.pinHeight) - data.pinTotalClearance;
    if (data.pinRadius <= 0 || pinLength <= 0 || holeRadius <= 0)
        throw PinsDoNotFit();
    MMPoint3d<double> normal, side, third;
    PlaneAxes(plane, normal, side, third);
    const std::vector<double> offsets = data.pinDiameter > 2 * holeRadius
                                            ? std::vector<double>{-data.pinDiameter / 2.0, data.pinDiameter / 2.0}
                                            : std::vector<double>{0.0};
    int made = 0;
    CorvanCore::UniquePartNames names;
    names.InitUniquePartNames(db, 0, false, 1);
    for (CorvanCore::Part* part : parts) {
        std::unique_ptr<MStlBase> whole = CreationTools::WorldCopyOfPart(*part);
        if (!whole || whole->CountTriangles() == 0)
            continue;
        std::vector<std::unique_ptr<MStlBase>> halves = Split(*whole, plane);
        if (MProgress::GetAbortFlag())
            return made;
        if (halves.size() != 2)
            continue; // the plane misses the part
        MMPoint3d<double> centre;
        if (!CutFaceCentre(*halves[0], plane, length, centre))
            throw PinsDoNotFit();
        std::vector<std::unique_ptr<MStlBase>> holes, pins;
        double holesVolume = 0;
        for (double offset : offsets) {
            MMTransformMatrix frame;
            frame.SetFromFrame(side, third, normal,
                               MMPoint3d<double>(centre.x + offset * side.x, centre.y + offset * side.y,
                                                 centre.z + offset * side.z));
            holes.push_back(RoundAlong(frame, holeRadius, holeLength, data.pinTolerance));
            holesVolume += EnclosedVolume(*holes.back());
            pins.push_back(RoundAlong(frame, data.pinRadius, pinLength, data.pinTolerance));
        }
        std::vector<MStlBase*> removed;
        for (auto& hole : holes)
            removed.push_back(hole.get());
        for (auto& half : halves) {
            const double before = EnclosedVolume(*half);
            auto drilled = std::make_unique<MStlBase>();
            int code = 0;
            MergeAndSubtract({half.get()}, &code, removed, drilled.get());
            if (MProgress::GetAbortFlag() || code == MrtOperatorBoolean::kCancelled)
                return made;
            if (code != 0)
                throw std::runtime_error("the pins' holes could not be made");
            // Each half holds half of every hole; less taken out means a hole breaks through
            // the part's outside or meets a cavity.
            if (std::abs(before - EnclosedVolume(*drilled) - holesVolume / 2) > 1e-3 * holesVolume)
                throw PinsDoNotFit();
            drilled->SetName(half->GetName());
            half = std::move(drilled);
        }
        for (auto& pin : pins)
            halves.push_back(std::move(pin));
        made += KeepPieces(*part, halves, names);
    }
    return made;
}

// The one active section of the part whose contours carry picks, with the picked contours;
// -1 when none does (or the picks are stale: the mesh changed since). Throws when picks lie in
// more than one section (one cut at a time: the first would leave the others' stale).
int PickedSection(CorvanCore::Part& part, std::vector<const MSliceContour*>& picked)
{
    picked.clear();
    CorvanCore::MStlSectionInfo* info = part.GetSectionInfo();
    if (!info)
        return -1;
    int chosen = -1;
    for (int section = 0; section < CorvanCore::SectionData::COUNT; ++section) {
        if (!info->IsSectionActive(section) || !info->IsSectionCurrent(section))
            continue;
        for (const MSliceContour* c = info->GetSectionContours(section, false).head; c; c = c->next) {
            if (c->userValue != MMouseCutContour::kSelected)
                continue;
            if (chosen >= 0 && chosen != section)
                throw PicksUnusable();
            chosen = section;
            picked.push_back(c);
        }
    }
    return chosen;
}

// The cut along the picked contours only: the plane cut starts in the triangles the picked
// contours cross, so the rest of the part stays whole where the plane meets it elsewhere.
// Each part is cut in its own coordinates (the contours were found there).
int CutAlongPickedContours(const std::vector<CorvanCore::Part*>& parts)
{
    CorvanCore::Database* db = TheDatabase();
    if (!db || !db->GetActiveDataSet())
        return 0;
    bool anyPick = false;
    std::vector<const MSliceContour*> picked;
    for (CorvanCore::Part* part : parts)
        anyPick = PickedSection(*part, picked) >= 0 || anyPick;
    if (!anyPick)
        throw PicksUnusable();
    int made = 0;
    CorvanCore::UniquePartNames names;
    names.InitUniquePartNames(db, 0, false, 1);
    for (CorvanCore::Part* part : parts) {
        const int section = PickedSection(*part, picked);
        MStlBase* mesh = part->GetStl();
        if (section < 0 || !mesh)
            continue;
        auto lower = std::make_unique<MStlBase>(), upper = std::make_unique<MStlBase>();
        {
            // The selection lives on the mesh's masks: it goes before the mesh is replaced.
            MDataMaskBits<MStlTriangle> selected(1, 0, &mesh->GetMasks());
            mesh->ForEachTriangle([&selected](MStlTriangle* t) { selected.SetInfo(*t, 0); });
            for (const MSliceContour* c : picked) {
                const MSliceContourPoint* q = c->head;
                for (uint32_t k = 0; k < c->pointCount && q; ++k, q = q->next)
                    if (q->data.triangle)
                        selected.SetInfo(*q->data.triangle, 1);
            }
            double plane[4];
            part->GetSectionInfo()->GetSectionPlane(section, plane);
            MStlBaseOperatorPlaneCut cut;
            cut.mesh = mesh;
            cut.lowerResult = lower.get();
            cut.upperResult = upper.get();
            std::copy(plane, plane + 4, cut.plane);
            cut.selection = &selected;
            if (!cut.Execute()) {
                if (MProgress::GetAbortFlag())
                    return made;
                ThrowCutFailure(cut);
            }
        }
        if (lower->CountTriangles() == 0 || upper->CountTriangles() == 0)
            continue;
        std::vector<std::unique_ptr<MStlBase>> pieces;
        pieces.push_back(std::move(lower));
        pieces.push_back(std::move(upper));
        made += KeepPieces(*part, pieces, names, false);
    }
    return made;
}

// The outlines of the piece's cap in the plane z = 0 (its points are rounded to whole units):
// the boundary loops of the triangles lying in it, each in the cap's own turn (a cap facing
// up has its outer loops counter-clockwise).
std::vector<Outline> CapOutlines(MStlBase& piece)
{
    std::map<std::pair<const MStlPoint*, const MStlPoint*>, bool> edges;
    piece.ForEachTriangle([&edges](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            if (std::abs(double(t->points[k]->z)) > 2.0)
                return;
        for (int k = 0; k < 3; ++k)
            edges[{t->points[k], t->points[(k + 1) % 3]}] = true;
    });
    std::multimap<const MStlPoint*, const MStlPoint*> next;
    for (const auto& [edge, unused] : edges)
        if (!edges.count({edge.second, edge.first}))
            next.emplace(edge.first, edge.second);
    std::vector<Outline> outlines;
    while (!next.empty()) {
        Outline loop;
        const MStlPoint* start = next.begin()->first;
        const MStlPoint* at = start;
        while (true) {
            auto step = next.find(at);
            if (step == next.end())
                break; // an open chain: not a loop
            loop.emplace_back(double(at->x), double(at->y));
            at = step->second;
            next.erase(step);
            if (at == start)
                break;
        }
        // The cut splits the faces' edges: points in line with their neighbours go (the
        // offsetter takes corners only).
        for (size_t k = 0; loop.size() >= 3 && k < loop.size();) {
            const MCutData::Point &a = loop[(k + loop.size() - 1) % loop.size()], &b = loop[k],
                                  &c = loop[(k + 1) % loop.size()];
            if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) == 0)
                loop.erase(loop.begin() + long(k));
            else
                ++k;
        }
        if (at == start && loop.size() >= 3)
            outlines.push_back(std::move(loop));
    }
    return outlines;
}

double SignedArea(const Outline& outline)
{
    double twice = 0;
    for (size_t k = 0; k < outline.size(); ++k) {
        const MCutData::Point &a = outline[k], &b = outline[(k + 1) % outline.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2;
}

// The notch joining the halves: one half carries a tongue, the cut face's outline moved
// inward by the notch offset and standing the notch height out of the face, the other half
// the groove it fits in (wider by the side clearance, deeper by the further length). The
// tongue points down the plane's normal (from the upper half into the lower) in the negative
// direction. Each solid reaches a little past the face on the side it starts from, so that no
// face of it lies on the cut face. Refused whole when the tongue or the groove leaves the
// material (a thin wall, a hole in the cut face), found by the volume each boolean changes.
int CutWithNotch(const std::vector<CorvanCore::Part*>& parts, const Plane& plane, const MCutData& data)
{
    CorvanCore::Database* db = TheDatabase();
    CorvanCore::DataSet* active = db ? db->GetActiveDataSet() : nullptr;
    const double length = std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c);
    if (!active || length <= 0)
        return 0;
    const int32_t height = data.sectionNotchHeight, offset = data.notchOffset;
    const int32_t grooveOffset = offset - data.notchSideClearance;
    const double grooveDepth = double(height) + std::max(data.notchFurtherLength, 0);
    // The groove stays inside the cut face; the side clearance cannot be negative.
    if (height <= 0 || offset <= 0 || grooveOffset <= 0 || data.notchSideClearance < 0)
        throw NotchDoesNotFit();
    constexpr double kPast = 1000; // 0.1 mm
    MMPoint3d<double> normal, side, third;
    PlaneAxes(plane, normal, side, third);
    const double distance = plane.d / length;
    MMTransformMatrix frame; // the plane's frame (the plane is z = 0) into the scene
    frame.SetFromFrame(side, third, normal,
                       MMPoint3d<double>(-distance * normal.x, -distance * normal.y, -distance * normal.z));
    MMTransformMatrix into = frame;
    if (!into.Invert())
        throw std::runtime_error("the plane's frame cannot be turned");
    const bool down = data.negativeDirection;
    int made = 0;
    CorvanCore::UniquePartNames names;
    names.InitUniquePartNames(db, 0, false, 1);
    for (CorvanCore::Part* part : parts) {
        std::unique_ptr<MStlBase> whole = CreationTools::WorldCopyOfPart(*part);
        if (!whole || whole->CountTriangles() == 0)
            continue;
        whole->Transform(into);
        whole->UpdateAll(true);
        std::vector<std::unique_ptr<MStlBase>> halves = Split(*whole, Plane{0, 0, 1, 0});
        if (MProgress::GetAbortFlag())
            return made;
        if (halves.size() != 2)
            continue; // the plane misses the part
        // The groove keeps a floor: it stops short of the far side of its half.
        double holderLow = 0, holderHigh = 0;
        HeightExtent(down ? *halves[0] : *halves[1], holderLow, holderHigh);
        if (down ? holderLow > -grooveDepth - kPast : holderHigh < grooveDepth + kPast)
            throw NotchDoesNotFit();
        std::vector<std::unique_ptr<MStlBase>> tongues, grooves;
        double tongueVolume = 0, grooveVolume = 0;
        // The lower half's cap faces up: its outer loops turn counter-clockwise, its holes not.
        for (const Outline& loop : CapOutlines(*halves[0])) {
            if (SignedArea(loop) <= 0)
                continue;
            const Outline tongue = OffsetOutline(loop, -offset), groove = OffsetOutline(loop, -grooveOffset);
            if (tongue.empty() || groove.empty())
                throw NotchDoesNotFit();
            MCutData::Point low, high;
            low = high = loop.front();
            for (const MCutData::Point& p : loop) {
                low = MCutData::Point(std::min(low.x, p.x), std::min(low.y, p.y));
                high = MCutData::Point(std::max(high.x, p.x), std::max(high.y, p.y));
            }
            const double margin = std::max({1000.0, (high.x - low.x) * 0.01, (high.y - low.y) * 0.01});
            tongues.push_back(down ? PrismBetween(tongue, low, high, -double(height), kPast, margin)
                                   : PrismBetween(tongue, low, high, -kPast, double(height), margin));
            grooves.push_back(down ? PrismBetween(groove, low, high, -grooveDepth, kPast, margin)
                                   : PrismBetween(groove, low, high, -kPast, grooveDepth, margin));
            if (MProgress::GetAbortFlag())
                return made;
            if (!tongues.back() || !grooves.back())
                throw NotchDoesNotFit();
            // What stands out of the face (the part past it lies in the other solid's half).
            tongueVolume += EnclosedVolume(*tongues.back()) * height / (height + kPast);
            grooveVolume += EnclosedVolume(*grooves.back()) * grooveDepth / (grooveDepth + kPast);
        }
        if (tongues.empty())
            throw NotchDoesNotFit();
        std::vector<MStlBase*> tongueList, grooveList;
        for (auto& t : tongues)
            tongueList.push_back(t.get());
        for (auto& g : grooves)
            grooveList.push_back(g.get());
        MStlBase& carrier = down ? *halves[1] : *halves[0];
        MStlBase& holder = down ? *halves[0] : *halves[1];
        const double carrierBefore = EnclosedVolume(carrier), holderBefore = EnclosedVolume(holder);
        std::vector<MStlBase*> adds{&carrier};
        adds.insert(adds.end(), tongueList.begin(), tongueList.end());
        auto withTongue = std::make_unique<MStlBase>(), withGroove = std::make_unique<MStlBase>();
        int code = 0;
        MergeAndSubtract(adds, &code, {}, withTongue.get());
        if (code == 0)
            MergeAndSubtract({&holder}, &code, grooveList, withGroove.get());
        if (MProgress::GetAbortFlag() || code == MrtOperatorBoolean::kCancelled)
            return made;
        if (code != 0)
            throw std::runtime_error("the notch could not be made");
        const double added = EnclosedVolume(*withTongue) - carrierBefore;
        const double taken = holderBefore - EnclosedVolume(*withGroove);
        if (std::abs(added - tongueVolume) > 1e-3 * tongueVolume ||
            std::abs(taken - grooveVolume) > 1e-3 * grooveVolume)
            throw NotchDoesNotFit();
        withTongue->SetName(carrier.GetName());
        withGroove->SetName(holder.GetName());
        std::vector<std::unique_ptr<MStlBase>> pieces;
        pieces.push_back(down ? std::move(withGroove) : std::move(withTongue));
        pieces.push_back(down ? std::move(withTongue) : std::move(withGroove));
        for (auto& piece : pieces) {
            piece->Transform(frame);
            piece->UpdateAll(true);
        }
        made += KeepPieces(*part, pieces, names);
    }
    return made;
}

} // namespace

std::vector<Plane> SectionPlanes(CorvanCore::DataSet& set)
{
    std::vector<Plane> planes;
    const CorvanCore::SectionData* data = CorvanCore::GetOrCreateSectionData(set);
    if (!data)
        return planes;
    // The five planes the section list shows and the view draws; the sixth is a preview's.
    constexpr int kShownPlanes = 5;
    for (int k = 0; k < kShownPlanes && k < CorvanCore::SectionData::COUNT; ++k) {
        const CorvanCore::SectionParameters& s = data->sections[k];
        const MMPoint3d<double>& n = s.NormalVector;
        if (!s.Enable || (n.x == 0 && n.y == 0 && n.z == 0))
            continue;
        const double sign = s.FlipFront ? -1.0 : 1.0;
        planes.push_back({sign * n.x, sign * n.y, sign * n.z, -sign * double(s.Position)});
    }
    return planes;
}

int CutAlongPlanes(const std::vector<CorvanCore::Part*>& parts, const std::vector<Plane>& planes, int32_t gap,
                   int32_t from, bool frontOnly)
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
        bool trimmed = false;
        for (const Plane& plane : planes) {
            std::vector<std::unique_ptr<MStlBase>> next;
            const auto keep = [&](std::vector<std::unique_ptr<MStlBase>>& split) {
                if (frontOnly && split.size() == 2) {
                    split.erase(split.begin()); // what lies behind the plane goes
                    trimmed = true;
                }
                for (auto& s : split)
                    next.push_back(std::move(s));
            };
            if (pieces.empty()) {
                std::vector<std::unique_ptr<MStlBase>> split = SplitWithGap(*whole, plane, gap, from);
                keep(split);
            } else {
                for (auto& piece : pieces) {
                    std::vector<std::unique_ptr<MStlBase>> split = SplitWithGap(*piece, plane, gap, from);
                    if (split.empty())
                        next.push_back(std::move(piece));
                    keep(split);
                }
            }
            if (MProgress::GetAbortFlag())
                return made;
            if (!next.empty())
                pieces = std::move(next);
        }
        if (pieces.size() < 2 && !(trimmed && pieces.size() == 1))
            continue;
        made += KeepPieces(*part, pieces, names);
    }
    return made;
}

int CutAlongLine(const std::vector<CorvanCore::Part*>& parts, MCutData& data)
{
    CorvanCore::Database* db = TheDatabase();
    CorvanCore::DataSet* active = db ? db->GetActiveDataSet() : nullptr;
    if (!active)
        return 0;
    MMTransformMatrix back = data.frame;
    const bool turned = !data.frame.IsIdentity();
    if (turned && !back.Invert())
        throw std::runtime_error("the view's plane cannot be turned back");
    int32_t inward = 0, outward = 0;
    ClearanceOffsets(data, inward, outward);
    // The Z level is a scene height; the meshes are cut in the drawing plane's frame (the
    // top view's, which keeps heights up to a turn about the vertical).
    const bool circle = data.mode == MCutData::MODE_CIRCLE;
    // The toothed straight line has no Z level of its own.
    const bool zCut = circle ? data.circleZCutOn : data.mode == MCutData::MODE_POLYLINE && data.zCutOn;
    double level = circle ? data.circleZLevel : data.zLevel;
    if (zCut && turned) {
        MMPoint3d<double> at(0, 0, level), up(0, 0, 1), onFrame, upOnFrame;
        data.frame.Transform(onFrame, at, false);
        data.frame.Transform(upOnFrame, up, true);
        if (std::abs(upOnFrame.z - 1.0) > 1e-6)
            throw std::runtime_error("a Z-level cut needs the top view");
        level = onFrame.z;
    }
    int made = 0;
    bool anyOutline = false;
    CorvanCore::UniquePartNames names;
    names.InitUniquePartNames(db, 0, false, 1);
    for (CorvanCore::Part* part : parts) {
        std::unique_ptr<MStlBase> mesh = CreationTools::WorldCopyOfPart(*part);
        if (!mesh || mesh->CountTriangles() == 0)
            continue;
        if (turned)
            mesh->Transform(data.frame);
        MCutData::Point low, high;
        PlaneExtent(*mesh, low, high);
        const Outline outline = CutOutline(data, low, high);
        if (outline.empty())
            continue;
        anyOutline = true;
        const Outline inner = inward ? OffsetOutline(outline, -inward) : outline;
        const Outline outer = outward ? OffsetOutline(outline, outward) : outline;
        if (inner.empty() || outer.empty())
            throw std::runtime_error("the clearance leaves no outline");
        ProfilePieces pieces;
        double bottom = 0, top = 0;
        if (zCut)
            HeightExtent(*mesh, bottom, top);
        if (zCut && level >= top)
            continue; // nothing above the level to cut
        if (zCut && level > bottom)
            pieces = CutAboveLevel(*mesh, inner, outward || inward ? outer : inner, low, high, level, top);
        else
            pieces = CutMeshAlongOutlines(*mesh, inner, outer);
        if (MProgress::GetAbortFlag())
            return made;
        if (!pieces.inside || !pieces.outside)
            continue; // the line misses the part
        for (MStlBase* piece : {pieces.inside.get(), pieces.outside.get()}) {
            if (turned)
                piece->Transform(back);
            CreationTools::IntoPartCoordinates(*piece, *part);
        }
        auto* punched = new CorvanCore::Part(pieces.inside.release());
        punched->SetTransformation(part->GetTransformation());
        std::wstring name = part->GetName();
        names.MakeUniquePartName(name);
        punched->SetName(name);
        db->MoveItemToDataSet(active, punched, false);
        part->ReplaceMesh(pieces.outside.release());
        ++made;
    }
    if (!anyOutline)
        throw std::invalid_argument("the cut line is not complete");
    return made;
}

bool StartCutDrawing(MCutData& data)
{
    EndModeAmong({CorvanCore::MouseModes::Distance, CorvanCore::MouseModes::Angle});
    CorvanCore::IMouseManager* mouse = Mouse();
    auto* mode = mouse ? dynamic_cast<MMouseCut*>(mouse->ActivateMode(CorvanCore::MouseModes::Cut)) : nullptr;
    if (!mode)
        return false;
    mode->SetCutData(&data);
    data.Clear();
    data.drawing = true;
    data.closed = false;
    if (CorvanCore::DataSetView* view = mode->GetOwnerView(); view && view->GetDataSet())
        data.FollowView(view->GetViewPoint(), true);
    mode->UpdateCursor(0, nullptr);
    return true;
}

bool StartContourPicking()
{
    EndModeAmong({CorvanCore::MouseModes::Distance, CorvanCore::MouseModes::Angle});
    CorvanCore::IMouseManager* mouse = Mouse();
    return mouse && mouse->ActivateMode(CorvanCore::MouseModes::CutContour) != nullptr;
}

void EndContourPicking()
{
    EndModeAmong({CorvanCore::MouseModes::CutContour});
}

void ClearContourPicks()
{
    CorvanCore::Database* db = TheDatabase();
    if (CorvanCore::DataSet* active = db ? db->GetActiveDataSet() : nullptr) {
        std::vector<CorvanCore::Part*> all;
        CorvanCore::CollectPartsOfDataSet(all, active);
        for (CorvanCore::Part* part : all)
            if (CorvanCore::MStlSectionInfo* info = part->GetSectionInfo())
                info->ClearContourMarks();
    }
    if (CorvanCore::IMouseManager* mouse = Mouse())
        mouse->ResetMode(CorvanCore::MouseModes::CutContour); // its pick count too
    CorvanCore::RedrawAllViews();
}

void SetRepairAfterCut(std::function<bool()> wanted) { RepairWanted() = std::move(wanted); }

bool PrinterFrontEndActive() { return RepairWanted() && RepairWanted()(); }

MStlBaseOperatorFixerProfile RepairProfileAfterCut(const MStlBaseOperatorFixerProfile& current)
{
    MStlBaseOperatorFixerProfile profile(current);
    FixProfileAutomatic& automatic = profile.automatic;
    automatic.normals = true;
    automatic.stitch = true;
    automatic.holes = true;
    automatic.unify = false;
    automatic.sharpTriangles = false;
    profile.holes.holesType = 0;
    return profile;
}

bool RunCut(MCutData& data, const std::function<void(const std::vector<CorvanCore::Part*>&)>& step)
{
    CorvanCore::Database* db = TheDatabase();
    CorvanCore::DataSet* active = db ? db->GetActiveDataSet() : nullptr;
    if (!active)
        return false;
    EndModeAmong({CorvanCore::MouseModes::Cut, CorvanCore::MouseModes::MarkSection,
                  CorvanCore::MouseModes::CutContour});
    EndModeAmong({CorvanCore::MouseModes::Distance, CorvanCore::MouseModes::Angle});
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, active);
    if (parts.empty()) {
        AfxMessageBox(kNothingToCut, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    const bool section = data.mode == MCutData::MODE_SECTION;
    const bool plainSection = section && data.sectionType == 0 && data.advancedFeature == 0;
    const bool withPins = section && data.advancedFeature == 2;
    const bool withNotch = section && data.advancedFeature == 1;
    const bool alongPlanes = section && data.advancedFeature == 0 && (data.sectionType == 0 || data.sectionType == 1);
    const bool alongPicks = section && data.advancedFeature == 0 && data.sectionType == 2;
    const bool line = data.mode >= MCutData::MODE_POLYLINE && data.mode <= MCutData::MODE_STRAIGHT;
    if (!step && !alongPlanes && !alongPicks && !withPins && !withNotch && !line) {
        // Contours and joining features cut nothing yet: said, not recorded as a step that
        // did nothing.
        AfxMessageBox(kNotAvailable, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    const std::vector<Plane> planes = section ? SectionPlanes(*active) : std::vector<Plane>();
    if (!step && section && planes.empty()) {
        AfxMessageBox(kNothingToCut, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (!step && withPins && planes.size() != 1) {
        // The pins join two halves: one plane.
        AfxMessageBox(kPinsDoNotFit, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (!step && withNotch && planes.size() != 1) {
        AfxMessageBox(kNotchDoesNotFit, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (!step && alongPicks) {
        bool anyPick = false, usable = true;
        std::vector<const MSliceContour*> picked;
        try {
            for (CorvanCore::Part* part : parts)
                anyPick = PickedSection(*part, picked) >= 0 || anyPick;
        } catch (const PicksUnusable&) {
            usable = false;
        }
        if (!anyPick || !usable) {
            AfxMessageBox(kNoUsablePicks, MB_OK | MB_ICONINFORMATION);
            return false;
        }
    }

    CorvanCore::OperationContract contract;
    CorvanCore::CreateOperationContract(contract);
    CorvanCore::SetContractRequiresStdMode(contract, true);
    if (!CorvanCore::ValidateOperationContract(contract, Items(parts)))
        return false; // the validators said why
    const auto stop = [&data] {
        data.Reset();
        CorvanCore::RedrawAllViews();
        return false;
    };
    if (!plainSection) {
        bool open = false;
        for (CorvanCore::Part* part : parts)
            open = open || Operations::GetPartBadEdgeCountWithSubParts(part) > 0;
        if (open && AfxMessageBox(kOpenPartsQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES)
            return stop();
    }
    if (section && data.sectionType == 2 && HasOpenPickedContour(parts) &&
        AfxMessageBox(kOpenContourQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES)
        return stop();
    // Supports do not follow a cut: the user may have them removed, or keep the parts whole.
    CorvanCore::OperationContract supports;
    CorvanCore::CreateOperationContract(supports);
    CorvanCore::SetContractRequiresStdMode(supports, false);
    CorvanCore::SetContractRequiresNoSupport(supports, true);
    CorvanCore::SetContractRequiresNoAssembly(supports, false);
    if (!CorvanCore::ValidateOperationContract(supports, Items(parts)))
        return stop();

    const std::vector<CorvanCore::Part*> before = PartsOfSet(*active);
    bool failed = false, incomplete = false, unfit = false, notchUnfit = false, noPicks = false;
    bool kept = false;
    std::wstring why; // the kernel's reason, in the user's words
    {
        CorvanCore::UndoableActionScope scope(kCutKind);
        CorvanCore::LogUtilities::LogParameters(data.logText);
        try {
            // The kernel's cut reports into the bar and reads its Cancel.
            MProgressController window(CreatePart::Text(kProgressCaption).c_str(), false, false, true, true, nullptr,
                                       false);
            MProgress bar(0, 1);
            bar.SetText(L"");
            if (step)
                step(parts);
            else if (withPins)
                CutWithPins(parts, planes.front(), data);
            else if (withNotch)
                CutWithNotch(parts, planes.front(), data);
            else if (alongPicks)
                CutAlongPickedContours(parts);
            else if (section)
                CutAlongPlanes(parts, planes, data.sectionClearanceOn ? data.sectionClearance : 0,
                               data.sectionClearanceDirection, data.sectionType == 1);
            else
                CutAlongLine(parts, data);
        } catch (const std::invalid_argument&) {
            failed = incomplete = true;
        } catch (const PinsDoNotFit&) {
            failed = unfit = true;
        } catch (const NotchDoesNotFit&) {
            failed = notchUnfit = true;
        } catch (const PicksUnusable&) {
            failed = noPicks = true;
        } catch (const CutFailure& failure) {
            failed = true;
            why = failure.text;
        } catch (const std::exception&) {
            failed = true;
        }
        const bool cancelled = MProgress::GetAbortFlag();
        if (failed && !cancelled) {
            // Logged as the failure it is, with its reason, and whatever the step changed goes
            // with its action at once (nothing to redo either).
            if (!why.empty())
                scope.LogInfo(why);
            const bool recorded = scope.IsActive();
            scope.EndUnchanged();
            if (OperationManager* manager = GetGlobalOperationManager(); manager && !recorded)
                manager->Undo();
        } else if (cancelled) {
            scope.LogCancelled();
            if (OperationManager* manager = GetGlobalOperationManager())
                manager->Undo();
            MProgress::SetAbortFlag(false);
        } else {
            kept = true;
            scope.End(true);
        }
    }
    // A cut taken back changed nothing: the project is not left marked as changed.
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    if (document && kept)
        document->SetModifiedAndRefresh();
    CorvanCore::PostDocumentNotificationValue(kCutNotification, 0);
    CorvanCore::RedrawAllViews();
    // The picks belonged to the contours before the cut.
    ClearContourPicks();
    if (kept && PrinterFrontEndActive())
        RepairOpenPieces(*active, parts, before);
    CorvanCore::PostDocumentNotificationValue(kCutNotification, 0);
    if (failed && !why.empty())
        AfxMessageBox(why.c_str(), MB_OK | MB_ICONWARNING);
    else if (failed)
        AfxMessageBox(incomplete   ? kLineIncomplete
                      : unfit      ? kPinsDoNotFit
                      : notchUnfit ? kNotchDoesNotFit
                      : noPicks    ? kNoUsablePicks
                                   : kCutFailed,
                      MB_OK | MB_ICONWARNING);
    return kept;
}

} // namespace CutTool
