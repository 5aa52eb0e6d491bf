/*
 * Changes the colours of triangles and materials through operations that the manager can run and
 * undo. The Execute functions put parts and parameters into an operation, run it, then redraw the
 * views. Inside the operations, _PreOperation checks the contract and _DoOperation narrows the
 * parts of the undo scope before it touches their meshes. Lightness changes share one path through
 * the HSL model, and overlap detection runs the unmarking and colouring operations inside its own
 * run.
 */
#include "model/operations/parts/ColorOperations.h"

#include <algorithm>
#include <cmath>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/database/History.h"
#include "model/scene/items/ColorRgbHsl.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/win/Format.h"

using namespace CorvanCore;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The colour with its lightness changed, through the shared HSL model; the channels are
// taken as they are (not snapped to bytes), so material colours keep their precision.
ColorRgbHsl WithLightness(double r, double g, double b, const std::function<double(double)>& change)
{
    ColorRgbHsl c;
    c.red = float(r);
    c.green = float(g);
    c.blue = float(b);
    c.UpdateHsl();
    float h, l, sat;
    c.GetHsl(h, l, sat);
    // The callback may return any value, so the lightness is clamped before it goes back into the
    // model; hue and saturation pass through unchanged.
    c.SetHsl(h, float(std::clamp(change(l), 0.0, 1.0)), sat);
    return c;
}

// Rounds to the nearest byte: 0.5 becomes 128. Clamping comes first, so 1.0 gives 255.5, cut to
// 255, and a channel can't spill into its neighbour when the colour is packed.
uint32_t PackByte(double v)
{
    return uint32_t(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5);
}

// Every triangle's colour, or the material's main colour when the mesh has none.
void AdjustParts(const std::vector<Part*>& parts, const std::function<double(double)>& change)
{
    for (Part* part : parts) {
        MStlBase* mesh = part->GetStl();
        if (mesh && HasTriangleColors(*mesh)) {
            mesh->ForEachTriangle([&](MStlTriangle* t) {
                SetTriangleColor(*mesh, t, AdjustColorLightness(GetTriangleColor(*mesh, t), change));
            });
            // A mesh with triangle colours leaves the part's material alone; the material is
            // changed, and created if need be, only for the others.
            continue;
        }
        PartMaterial* material = GetOrCreatePartMaterial(*part);
        if (!material)
            continue;
        const MColor c = material->GetColor();
        const ColorRgbHsl changed = WithLightness(c.red, c.green, c.blue, change);
        material->SetColorRgb(changed.red, changed.green, changed.blue);
    }
}

std::vector<IDataItem*> ScopeItems(const UndoScope& scope)
{
    return CollectDataItemsOfUndoScope(scope);
}

} // namespace

namespace CorvanCore {

// A step of 200 spans the whole lightness range: brightness 50 turns 0.3 into 0.55, and -100 turns
// it into 0.
double AdjustLightnessBrightness(double lightness, int32_t brightness)
{
    return std::clamp(lightness + double(brightness) / 200.0, 0.0, 1.0);
}

double AdjustLightnessContrast(double lightness, int32_t contrast)
{
    const double degrees = contrast >= 45 ? 89.0 : contrast <= -45 ? 0.0 : double(contrast) + 45.0;
    const double t = std::tan(degrees * kPi / 180.0);
    return std::clamp(0.5 - 0.5 * t + t * lightness, 0.0, 1.0);
}

// Values above 1 lighten and values below 1 darken: gamma 2 turns 0.25 into 0.5. Holding gamma
// within 0.2 to 5 also keeps a zero from reaching the division.
double AdjustLightnessGamma(double lightness, double gamma)
{
    const double g = std::clamp(gamma, 0.2, 5.0);
    return std::clamp(std::pow(lightness, 1.0 / g), 0.0, 1.0);
}

uint32_t AdjustColorLightness(uint32_t colour, const std::function<double(double)>& change)
{
    // Red is in the low byte, as in a COLORREF, so 0x000000FF reads as full red. The top byte is
    // not read, and it is zero in the result.
    const double r = double(colour & 0xFF) / 255.0;
    const double g = double((colour >> 8) & 0xFF) / 255.0;
    const double b = double((colour >> 16) & 0xFF) / 255.0;
    const ColorRgbHsl changed = WithLightness(r, g, b, change);
    return PackByte(changed.red) | (PackByte(changed.green) << 8) | (PackByte(changed.blue) << 16);
}

bool ExecuteColorMarkedTriangles(const OperationColorMarkedTrianglesParameters& parameters,
                                 const std::vector<Part*>& parts, int32_t kind)
{
    std::unique_ptr<IOperation> owned;
    {
        auto operation = std::make_unique<OperationColorMarkedTriangles>(kind);
        for (Part* p : parts)
            operation->AddToUndoScope(p);
        operation->GetParameters() = parameters;
        owned = std::move(operation);
    }
    // A refused or empty run changed no colour: nobody is told, and the caller hears it.
    const bool done = ExecuteOperation(owned);
    if (done)
        PostDocumentNotification(29, nullptr);
    RedrawAllViews();
    return done;
}

bool ExecuteClearTriangleColors(const std::vector<Part*>& parts)
{
    if (parts.empty())
        return false;
    auto operation = std::make_unique<OperationClearTriangleColors>();
    for (Part* p : parts)
        operation->AddToUndoScope(p);
    // The manager takes the operation out of a std::unique_ptr<IOperation> passed by reference,
    // and a pointer to the derived class would not bind to that.
    std::unique_ptr<IOperation> owned(operation.release());
    const bool done = ExecuteOperation(owned);
    PostDocumentNotification(29, nullptr);
    RedrawAllViews();
    return done;
}

bool ExecuteDetectOverlaps(const DetectOverlapsParameters& parameters)
{
    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    std::vector<Part*> parts;
    if (!db || !CollectSelectedPartsOfDataSet(parts, db->GetActiveDataSet()))
        return false;
    auto operation = std::make_unique<OperationDetectOverlaps>();
    for (Part* p : parts)
        operation->AddToUndoScope(p);
    operation->GetParameters() = parameters;
    std::unique_ptr<IOperation> owned(operation.release());
    if (!ExecuteOperation(owned))
        return false;
    RedrawAllViews();
    return true;
}

} // namespace CorvanCore

bool OperationColorAdjustment::_DoOperation()
{
    const OperationColorAdjustmentParameters& p = m_parameters;
    std::vector<Part*> selected, parts;
    CollectPartsOfUndoSet(selected, m_undoScope);
    ResolveSharedMeshesSecondMode(parts, selected);
    // AdjustParts writes into the mesh, so a mesh reached through two parts would be adjusted
    // twice.
    KeepOnePartPerMesh(parts);
    if (p.brightness != 0)
        AdjustParts(parts, [&](double l) { return AdjustLightnessBrightness(l, p.brightness); });
    if (p.contrast != 0)
        AdjustParts(parts, [&](double l) { return AdjustLightnessContrast(l, p.contrast); });
    if (p.gamma != 1.0)
        AdjustParts(parts, [&](double l) { return AdjustLightnessGamma(l, p.gamma); });
    return true;
}

// A false result ends the run before _DoOperation, with no colour changed.
bool OperationColorMarkedTriangles::_PreOperation()
{
    SetContractRequiresNoSupport(m_contract, true);
    SetContractRequiresStdMode(m_contract, true);
    return ValidateOperationContract(m_contract, ScopeItems(m_undoScope));
}

bool OperationColorMarkedTriangles::_DoOperation()
{
    const OperationColorMarkedTrianglesParameters& p = m_parameters;
    std::vector<Part*> parts;
    CollectPartsOfUndoSet(parts, m_undoScope);
    // Parts without a marking, or with an empty one, drop out here. If none is left the run fails,
    // and ExecuteColorMarkedTriangles then posts no notification.
    if (p.only_marked_parts)
        parts.erase(std::remove_if(parts.begin(), parts.end(),
                                   [](Part* part) {
                                       return !part->GetMarking() || part->GetMarking()->CountMarkedTriangles() == 0;
                                   }),
                    parts.end());
    if (parts.empty())
        return false;
    LogUtilities::LogParameters(hvn::win::FormatW(L"Assign Color: 0x%08X (COLORREF) to marked triangles", p.color));
    std::vector<Part*> resolved;
    ResolveSharedMeshesBySameMarking(resolved, parts);
    for (Part* part : resolved) {
        MStlBase* mesh = part->GetStl();
        StlMarking* marking = part->GetMarking();
        if (!mesh)
            continue;
        // The event lives until the end of this pass of the loop, so the colouring, the unmarking
        // and the revision change all fall within it.
        HistoryUtilities::ScopedOperationEvent event(mesh, 53);
        if (marking) {
            std::vector<MStlTriangle*> marked;
            const uint32_t count = marking->CountMarkedTriangles();
            for (uint32_t i = 0; i < count; ++i)
                marked.push_back(marking->GetMarkedTriangle(i));
            // Works on the gathered list, so the marking isn't indexed while colours are being
            // written.
            for (MStlTriangle* t : marked) {
                // Only the low 24 bits reach the mesh: 0xFF102030 is stored as 0x102030. Removal
                // is skipped on a mesh without a colour mask, as it holds no colours to remove.
                if (!p.remove_color)
                    SetTriangleColor(*mesh, t, p.color & 0x00FFFFFFu);
                else if (mesh->GetTriangleColors().GetMask())
                    SetTriangleColor(*mesh, t, STL_NO_COLOR);
            }
            // Must follow the colouring, which takes its triangles from this marking.
            if (!p.keep_marking)
                marking->UnmarkAll();
        }
        MarkMeshRevisionChanged(mesh);
    }
    return true;
}

bool OperationClearTriangleColors::_PreOperation()
{
    SetContractRequiresStdMode(m_contract, true);
    return ValidateOperationContract(m_contract, ScopeItems(m_undoScope));
}

bool OperationClearTriangleColors::_DoOperation()
{
    std::vector<Part*> parts;
    CollectPartsOfUndoSet(parts, m_undoScope);
    if (parts.empty())
        return false;
    std::vector<Part*> distinct;
    CollectDistinctMeshes(distinct, parts);
    for (Part* part : distinct) {
        MStlBase* mesh = part->GetStl();
        if (!mesh)
            continue;
        HistoryUtilities::ScopedOperationEvent event(mesh, 53);
        MStlTriangleColors& colours = mesh->GetTriangleColors();
        // A mesh without a colour mask has nothing to clear; making one would only cost memory.
        if (MDataMask<MStlTriangle, MStlColor>* mask = colours.GetMask()) {
            // Writes straight to the mask, so the tracker is told once after the loop that the
            // colours changed.
            mesh->ForEachTriangle([mask](MStlTriangle* t) { mask->SetInfo(*t, STL_NO_COLOR); });
            colours.GetTracker().MarkChanged();
        }
        MarkMeshRevisionChanged(mesh);
    }
    return true;
}

bool OperationDetectOverlaps::_PreOperation()
{
    SetContractRequiresStdMode(m_contract, true);
    return ValidateOperationContract(m_contract, ScopeItems(m_undoScope));
}

// Old marks are cleared first, then each distinct mesh is searched, and the marks found are what
// the optional colouring works on. A mark left from earlier would be coloured as if it were an
// overlap.
bool OperationDetectOverlaps::_DoOperation()
{
    const DetectOverlapsParameters& p = m_parameters;
    const PartOperationServices& services = GetPartOperationServices();
    std::vector<Part*> parts;
    CollectPartsOfUndoSet(parts, m_undoScope);
    if (parts.empty())
        return false;
    Application* app = Application::Instance();
    DataSet* active = app && app->GetDatabase() ? app->GetDatabase()->GetActiveDataSet() : nullptr;
    std::vector<Part*> selected;
    // The selection serves only the log; the work is done on the parts of the undo scope.
    CollectSelectedPartsOfDataSet(selected, active);
    LogUtilities::LogPartNames(selected);

    // The nested operation holds only a pointer to this functor, so it is declared outside the
    // block and outlives the operation that uses it.
    Marking::UnmarkAll unmark;
    {
        // Kind 0 keeps the nested run from recording an undo state of its own.
        auto clear = std::make_unique<OperationMarkBase>(0);
        for (Part* part : parts)
            clear->AddToUndoScope(part);
        clear->GetParameters().functor = &unmark;
        std::unique_ptr<IOperation> owned(clear.release());
        if (ExecuteOperation(owned))
            PostDocumentNotification(DocMarkingChanged, nullptr);
    }

    std::vector<Part*> distinct;
    CollectDistinctMeshes(distinct, parts);
    for (Part* part : distinct) {
        MStlBase* mesh = part->GetStl();
        if (!mesh)
            continue;
        mesh->UnmarkAllTriangles();
        // The detection service may be unset. The meshes then simply stay unmarked, and the run
        // still returns true.
        if (services.detectDoubleSurfaces)
            services.detectDoubleSurfaces(mesh);
        // Detection works on the mesh, while the colouring below reads each part's own marking, so
        // the marks must be carried over before it starts.
        Part::SyncMarkingFromMeshToCopies(part, active);
    }
    if (p.color_result) {
        OperationColorMarkedTrianglesParameters colouring;
        colouring.color = p.color;
        colouring.keep_marking = p.keep_marking;
        // Also kind 0, so the colour change has no separate undo entry and relies on the state
        // this operation saves. The result is ignored: with no overlaps found, detection still
        // counts as done.
        ExecuteColorMarkedTriangles(colouring, parts, 0);
    }
    return true;
}

// The plain file state is used when only marks change. With colouring on, the scope is built for
// this operation's kind and an extra unique-part info is added. Without a database there is
// nothing to build from, and saving fails.
bool OperationDetectOverlaps::SaveState(bool before)
{
    if (!m_parameters.color_result)
        return OperationUndoFile::SaveState(before);
    Application* app = Application::Instance();
    if (!app || !app->GetDatabase())
        return false;
    // The infos are a member and the function serves both the before and the after state, so a
    // second call would otherwise add to those of the first.
    m_infos.Clear();
    UndoScope scope;
    BuildKindUndoState(m_kind, *app->GetDatabase(), m_undoScope, scope, m_infos);
    m_infos.Add(new UndoStateInfoUniquePart(1));
    return SaveScope(before, scope, m_infos);
}
