// Any bytes read as a fix-profile file into a profile: reading may throw the persistence
// library's errors, but never crashes, hangs or leaks, and the bounded fields stay bounded.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "FuzzSupport.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "xmlpersist/SAXError.h"

namespace {

void CheckTolerances(const FixProfileTolerances& t)
{
    if (t.iterations < 0 || t.iterations > FixProfileTolerances::kMaxIterations || !std::isfinite(t.angle))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(data, size))
        return 0;
    MStlBaseOperatorFixerProfile profile;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    try {
        LoadFixProfile(path.c_str(), profile);
    } catch (const MSAXError::MGeneric&) {
    } catch (const std::exception&) {
    }
    CheckTolerances(profile.normals.tolerances);
    CheckTolerances(profile.badEdges.tolerances);
    CheckTolerances(profile.doubleSurfaces.tolerances);
    CheckTolerances(profile.sharpTriangles.tolerances);
    if (profile.normals.raycast.samples < 0 || profile.normals.raycast.samples > FixProfileRaycast::kMaxSamples)
        std::abort();
    for (double d : profile.holes.distance)
        if (!std::isfinite(d))
            std::abort();
    return 0;
}
