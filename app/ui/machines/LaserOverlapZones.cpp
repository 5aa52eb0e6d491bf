/*
 * Redraws the machine and its parts in the colour of each overlap band, limited to the band by two
 * clip planes. DrawLaserOverlapZones first checks whether there is anything to show, then takes
 * the bands one by one, gets their planes from OverlapZonePlanes and calls the tinting helpers.
 * These change the shared materials only for the length of one draw.
 */
#include "ui/machines/LaserOverlapZones.h"

#include <memory>

#include "document/DocumentHooks.h"
#include "machines/MSAXMachine.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"

namespace machines_ui {

namespace {

// Draws the item once with its material's colour replaced, then gives the colour back.
void DrawPartTinted(CorvanCore::Part& part, CorvanCore::IRenderingContext* context, float r, float g, float b)
{
    CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(part);
    if (!material) {
        part.Render(context);
        return;
    }
    // A copy of the whole material, since both colour and transparency are changed below and one
    // assignment then restores them together.
    const CorvanCore::PartMaterial saved(*material);
    material->SetColorRgb(r, g, b);
    material->SetTransparent(false);
    part.Render(context);
    *material = saved;
}

// A machine without a material is still drawn, in its own look; the default colour held in that
// case is never written back.
void DrawMachineTinted(MachineLayer::IMachine& machine, CorvanCore::IRenderingContext* context, float r, float g,
                       float b)
{
    MachineLayer::MachineMaterial* material = MachineLayer::GetOrCreateMachineMaterial(machine);
    const MColor saved = material ? material->GetColor() : MColor();
    if (material)
        material->SetColor(MColor(r, g, b, 1.0f));
    machine.Render(context);
    if (material)
        material->SetColor(saved);
}

} // namespace

// For orientation 0, position 100 and width 25, the half is 12, so the planes are x - 88 >= 0 and
// -x + 112 >= 0. Any orientation other than 1 is treated as x.
std::array<OverlapClipPlane, 2> OverlapZonePlanes(int32_t orientation, int32_t position, int32_t width)
{
    const double low = double(position) - width / 2;
    const double high = double(position) + width / 2;
    std::array<OverlapClipPlane, 2> planes;
    float* lowNormal = orientation == 1 ? &planes[0].b : &planes[0].a;
    float* highNormal = orientation == 1 ? &planes[1].b : &planes[1].a;
    *lowNormal = 1;
    planes[0].d = float(-low);
    *highNormal = -1;
    planes[1].d = float(high);
    return planes;
}

void DrawLaserOverlapZones(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set)
{
    if (!context || !context->Is3D() || !set)
        return;
    if (!CorvanCore::GetPreference<bool>(L"Visualisation/General", L"enable_show_field_overlaps", false))
        return;
    if (DocumentHooks::GetCommandHost().GetApplicationMode() != 0)
        return;
    MachineLayer::IMachine* machine = MachineLayer::GetMachine(set);
    if (!machine)
        return;
    const IOverlaps& zones = machine->GetMachineDefinition().GetPlatform().overlaps;
    const int32_t count = zones.Count();
    if (count <= 0)
        return;
    CorvanCore::ClipPlaneState* state = context->GetClipPlaneState();
    // Restores the context's clip planes when the function returns, so the loop can overwrite
    // planes 0 and 1 for each band without resetting them.
    CorvanCore::ScopedClipPlanes keep(state, false);
    for (int32_t i = 0; i < count; ++i) {
        const std::array<OverlapClipPlane, 2> planes =
            OverlapZonePlanes(zones.Orientation(i), zones.Position(i), zones.Width(i));
        if (state) {
            for (int p = 0; p < 2; ++p) {
                state->SetPlane(p, planes[p].a, planes[p].b, planes[p].c, planes[p].d);
                state->Enable(p, true);
            }
        }
        const MColor colour = zones.Color(i);
        // Everything is drawn once per band: 3 bands and 10 parts cost 30 part draws and 3 machine
        // draws.
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
            DrawPartTinted(*part, context, colour.red, colour.green, colour.blue);
        DrawMachineTinted(*machine, context, colour.red, colour.green, colour.blue);
    }
}

} // namespace machines_ui
