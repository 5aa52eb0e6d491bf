#pragma once
// The volumes a field's part layers bound, for checking the meshes built from them.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include "kernel/field2d/M2dField.h"
#include "kernel/mesh/core/MStlBase.h"
#include "tooling/kernel/calculation/MtlCavities.h"
#include "tooling/kernel/calculation/MtlIntegralPlaces.h"
#include "tooling/kernel/tests/SolidChecks.h"

namespace layervolumes {

// Each part layer as the output build makes it, a triangle at its heights (its first two
// corners swapped unless it faces as `keep` says); the walls add nothing to a volume.
// `exact` takes the corners at the field's exact places, `whole` at the mesh's whole
// units, and `moved` is how much putting them on whole units can change it at most.
struct Volumes {
    long double exact = 0, whole = 0, moved = 0;
};

inline Volumes OfPartLayers(const M2dField* f, uint8_t keep, const MtlIntegralPlaces& places)
{
    Volumes v;
    if (!f)
        return v;
    for (uint32_t t = 0; t < f->GetTriangleSlotCount(); ++t) {
        const M2dFieldTriangle& tri = f->Triangle(t);
        if (tri.IsRemoved())
            continue;
        for (uint32_t k = 0; k < tri.zdata.size(); ++k) {
            const M2dFieldZData& r = tri.zdata[k];
            if (!r.IsPartRecord())
                continue;
            const bool kept = r.facing == keep;
            const int order[3] = {kept ? 0 : 1, kept ? 1 : 0, 2};
            long double x[2][3], y[2][3], z[2] = {0, 0};
            for (int i = 0; i < 3; ++i) {
                const M2dFieldPoint& p = f->Point(tri.corners[order[i]]);
                x[0][i] = p.Value().X(), y[0][i] = p.Value().Y();
                const auto [px, py] = places.At(p.Value());
                x[1][i] = px, y[1][i] = py;
                z[0] += r.z[order[i]];
                z[1] += places.HeightAt({px, py}, r.z[order[i]]);
            }
            z[0] /= 3, z[1] /= 3;
            long double prism[2];
            for (int m = 0; m < 2; ++m)
                prism[m] = z[m] * ((x[m][1] - x[m][0]) * (y[m][2] - y[m][0]) - (x[m][2] - x[m][0]) * (y[m][1] - y[m][0])) / 2;
            v.exact += prism[0];
            v.whole += prism[1];
            v.moved += std::fabs(prism[1] - prism[0]);
        }
    }
    return v;
}

// The moulded part is the part with its undercuts filled, so its volume is the part's and
// the undercut cavity's. What the meshes (volumes given) are checked against, each mesh
// built with its slot's orientation (the moulded part with the root's).
struct MouldedIdentity {
    long double mouldedLayers, undercutLayers; // the meshes' layers at whole units
    long double gapAtExactPlaces; // moulded - part - undercuts, of the layers at exact places
    long double moved; // what whole units can change of moulded - undercuts at most
};

// `cutShort`: the halves as made again with every point cut short, where their shared
// places left a mesh that is no solid.
inline MouldedIdentity Measure(const M2dField& root, double partVolume, bool cutShort = false)
{
    const uint8_t keep = root.GetRebuildOption() ? 1 : 0;
    const M2dField* u = root.GetChild(FIELD_KIND_UNDERCUT);
    const MtlIntegralPlaces halves = cutShort ? MtlIntegralPlaces{} : HalfFieldPlaces(root), places{u};
    const Volumes lower = OfPartLayers(root.GetChild(FIELD_KIND_LOWER), keep, halves);
    const Volumes upper = OfPartLayers(root.GetChild(FIELD_KIND_UPPER), keep, halves);
    const Volumes under = OfPartLayers(u, u && u->GetRebuildOption() ? 1 : 0, places);
    return {lower.whole + upper.whole, under.whole, lower.exact + upper.exact - under.exact - partVolume,
            lower.moved + upper.moved + under.moved};
}

// Empty when the meshes hold it: each is its fields' layers at whole units, the layers at
// their exact places make up the part, and the meshes do within what whole units change
// (a corner at a crossing moves by less than a unit, a steep layer's surface with it).
// All to a millionth of the undercut cavity. Otherwise what fails, with its figures.
inline std::string CheckMouldedIsPartAndUndercuts(const M2dField& root, MStlBase& part, MStlBase& moulded,
                                                  MStlBase& pockets)
{
    const double vm = solidchecks::SignedVolume(moulded), vu = solidchecks::SignedVolume(pockets),
                 vp = solidchecks::SignedVolume(part);
    const double tolerance = 1e-6 * std::fabs(vu);
    MouldedIdentity id = Measure(root, vp);
    if (std::fabs(vm - double(id.mouldedLayers)) > tolerance)
        id = Measure(root, vp, true);
    char text[256];
    const auto fails = [&](const char* what, double a, double b) {
        std::snprintf(text, sizeof text, "%s (%.17g, %.17g)", what, a, b);
        return std::string(text);
    };
    if (std::fabs(vm - double(id.mouldedLayers)) > tolerance)
        return fails("the moulded part is not its halves' layers", vm, double(id.mouldedLayers));
    if (std::fabs(vu - double(id.undercutLayers)) > tolerance)
        return fails("the undercut cavity is not its field's layers", vu, double(id.undercutLayers));
    if (std::fabs(double(id.gapAtExactPlaces)) > tolerance)
        return fails("the layers of the moulded part less the undercuts are not the part", double(id.gapAtExactPlaces), 0);
    if (std::fabs(vm - vp - vu) > double(id.moved) + tolerance)
        return fails("the moulded part less the undercuts is not the part", vm - vu, vp);
    return {};
}

} // namespace layervolumes
