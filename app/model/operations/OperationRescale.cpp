/*
 * Scales the meshes of the selected parts axis by axis about a point in the scene and takes names,
 * coordinate systems and measurements along. Contract and factors are checked first; then shared
 * meshes are resolved, the user is asked where supports, a base plate or other copies are
 * concerned, and only after that is a mesh scaled. One centre per part, in internal units, feeds
 * the mesh, its sub-parts and the attached data, so they stay aligned.
 */
#include "model/operations/parts/OperationRescale.h"

#include <map>
#include <vector>

#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/database/History.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/win/Format.h"
#include "platform/win/window/Prompter.h"

using namespace CorvanCore;

namespace {

const wchar_t* const kNoBoundingBoxMeasurements = L"2C8C8180-794B-4D0F-8ABB-2165FA4F7648";

// Shared meshes: every part its own mesh around a fixed centre; selected copies together
// when the scaling is the same in every direction; otherwise together only when they are
// turned alike (a per-axis scaling of differently turned copies differs in the mesh).
std::vector<Part*> PartsToProcess(const OperationRescaleParameters& p, const std::vector<Part*>& selected)
{
    // The loop in _DoOperation scales the mesh of each entry, so a mesh listed twice at factor 2
    // would grow by 4. KeepOnePartPerMesh therefore runs after whichever resolving step was
    // chosen.
    std::vector<Part*> out;
    if (!p.aroundOwnCenter)
        ResolveSharedMeshesSecondMode(out, selected);
    else if (p.uniform || (p.factorX == p.factorY && p.factorY == p.factorZ))
        ResolveSharedMeshes(out, selected);
    else
        ResolveSharedMeshesBySameOrientation(out, selected);
    KeepOnePartPerMesh(out);
    return out;
}

// A supported part whose bottom would reach the platform or go below it.
bool SupportedPartReachesPlatform(const OperationRescaleParameters& p, const std::vector<Part*>& parts)
{
    const PartOperationServices& services = GetPartOperationServices();
    if (!services.hasSupport)
        return false;
    for (Part* part : parts) {
        if (!part->GetStl() || !services.hasSupport(part->GetStl()))
            continue;
        const IntegerBox box = GetExactPartBox(part);
        const double c = p.aroundOwnCenter ? double(BoxCentre(box, 2))
                                           : StdBase::MInternalUnits::GetUserUnits() * p.centerZ;
        // The distance from the centre to the bottom grows with the factor. With c = 100 and a
        // bottom at 40, factor 1.5 gives 100 - 60 * 1.5 = 10 and passes, factor 2 gives -20 and is
        // reported; exactly 0 is reported as well.
        const double bottom = c - (c - double(box[4])) * p.factorZ;
        if (bottom <= 0.0)
            return true;
    }
    return false;
}

// The first part of the main data set whose mesh other live parts still show.
bool SharesMeshWithOthers(const std::vector<Part*>& parts)
{
    for (Part* part : parts)
        if (part->CountOtherVirtualCopies() > 0)
            return true;
    return false;
}

void ScaleMeshInScene(MStlBase* mesh, const MMTransformMatrix& placement, const float factors[3],
                      const int32_t centre[3])
{
    // The centre is in scene coordinates, so the mesh is scaled while it stands at its placement;
    // the temporary has to live through the Scale call.
    Utilities::TempTransformedStl scene(mesh, placement, true);
    mesh->Scale(factors[0], factors[1], factors[2], centre);
}

} // namespace

bool OperationRescale::_PreOperation()
{
    const OperationRescaleParameters& p = m_parameters;
    // A factor at or below 0 would leave the mesh but still move coordinate systems and
    // measurements: refused before anything is recorded.
    if (!(p.factorX > 0.0 && p.factorY > 0.0 && p.factorZ > 0.0))
        return false;
    SetContractRequiresNoSupport(m_contract, true);
    SetContractValidatorOverride(m_contract, kNoBoundingBoxMeasurements, true);
    return ValidateOperationContract(m_contract, CollectDataItemsOfUndoScope(m_undoScope));
}

bool OperationRescale::_DoOperation()
{
    const OperationRescaleParameters& p = m_parameters;
    const PartOperationServices& services = GetPartOperationServices();
    LogUtilities::LogParameters(p.logText);

    std::vector<Part*> selected;
    CollectPartsOfUndoSet(selected, m_undoScope);
    const std::vector<Part*> parts = PartsToProcess(p, selected);

    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    DataSet* active = db ? db->GetActiveDataSet() : nullptr;

    // With keepBottom the bottom is the fixed point of the scaling and cannot sink, so the
    // platform test is skipped.
    const bool belowPlatform = !p.keepBottom && SupportedPartReachesPlatform(p, parts);
    bool basePlate = false;
    if (active && services.tidyBasePlates)
        services.tidyBasePlates(active);
    if (active && services.hasBasePlate)
        basePlate = services.hasBasePlate(active);
    if ((belowPlatform || basePlate) && AskUser(37448, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    if (db && active == db->GetMainDataSet() && SharesMeshWithOthers(parts) &&
        AskUser(37446, MB_OKCANCEL | MB_ICONWARNING) == IDCANCEL)
        return false;

    // All boxes are taken before the first mesh changes. Scaling one member of a group would
    // otherwise alter the group box from which the next member's centre is derived.
    std::map<Part*, IntegerBox> reference;
    for (Part* part : selected)
        reference[part] = GetGroupOrPartBox(part);

    const float factors[3] = {float(p.factorX), float(p.factorY), float(p.factorZ)};
    const double fixed[3] = {p.centerX, p.centerY, p.centerZ};
    for (Part* part : parts) {
        MStlBase* mesh = part->GetStl();
        if (!mesh)
            continue;
        const auto found = reference.find(part);
        const IntegerBox box = found != reference.end() ? found->second : IntegerBox();
        int32_t centre[3];
        for (int axis = 0; axis < 3; ++axis)
            centre[axis] = p.aroundOwnCenter ? BoxCentre(box, axis) : UserLengthToInternal(fixed[axis]);
        // Replaces the Z centre in both centre modes. A box from Z 200 to 600 scaled by 2 about
        // 200 ends at 200 to 1000, whereas about its middle, 400, it would reach from 0 to 800.
        if (p.keepBottom)
            centre[2] = box[4];

        LogUtilities::LogParameters(hvn::win::FormatW(
            L"Rescaling part: %s, Factor: X:%f, Y:%f, Z:%f, Delta: X:%f, Y:%f, Z:%f,  Center [%d %d %d]",
            part->GetName().c_str(), p.factorX, p.factorY, p.factorZ, p.deltaX, p.deltaY, p.deltaZ, centre[0],
            centre[1], centre[2]));
        HistoryUtilities::ScopedOperationEvent event(mesh, 35);
        event.SetDescription(p.logText);

        ScaleMeshInScene(mesh, part->GetTransformation(), factors, centre);
        // Sub-part meshes have placements of their own but share the scene centre and factors of
        // the whole part, which keeps them in position relative to each other.
        if (part->HasSubPartData()) {
            ForEachSubPartMesh(part, [&](MStlBase* sub, const MMTransformMatrix& placement) {
                ScaleMeshInScene(sub, placement, factors, centre);
            });
            mesh->Update(0xFFFF);
        }
        // Unequal factors tilt the normals: doubling X turns the direction (1, 1, 0) of a face
        // into (1, 2, 0) before normalising. Equal positive factors leave directions as they are.
        if (!p.uniform)
            mesh->RecalculateNormals(true);

        std::wstring text = p.renameText;
        // A uniform factor 1.5 yields "1.5"; per-axis factors 1, 1 and 2 yield
        // "1.000-1.000-2.000".
        if (text.empty())
            text = p.uniform ? hvn::win::FormatW(L"%.6g", p.factorX)
                             : hvn::win::FormatW(L"%.3f-%.3f-%.3f", p.factorX, p.factorY, p.factorZ);
        if (services.renameAfterOperation)
            services.renameAfterOperation(part, 1, text);
        if (!p.uniform)
            if (UniquePart* unique = part->GetUniquePart()) {
                unique->GetOriginalFileInfo().folder.clear();
                unique->GetOriginalFileInfo().extension.clear();
            }

        const double c[3] = {double(centre[0]), double(centre[1]), double(centre[2])};
        const double f[3] = {p.factorX, p.factorY, p.factorZ};
        if (services.rescaleAttachedSystems)
            services.rescaleAttachedSystems(part, c, f);
        if (services.updateMeasurements) {
            MeasurementUpdateRecord record;
            for (int axis = 0; axis < 3; ++axis) {
                record.values[axis] = c[axis];
                record.factors[axis] = f[axis];
            }
            record.transform = part->GetTransformation();
            services.updateMeasurements(42, part, part->GetDataSet(), record);
        }
        mesh->Update(4);
    }
    PostDocumentNotification(DocPartsChanged, nullptr);
    RedrawAllViews();
    return true;
}
