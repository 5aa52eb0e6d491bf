#include "kernel/formats/MStlDependencyParsers.h"
#include "kernel/formats/MStlBaseElementInfo.h"
#include "kernel/formats/MStlBaseEmbeddedPartsInfo.h"
#include "kernel/formats/SurfaceZones.h"

namespace {

struct KernelDependencyParsers {
    MStlBaseElementInfoParser elementInfo;
    SurfaceZonesParser surfaceZones;
    MStlBaseEmbeddedPartsInfoSaxParser embeddedParts;
};

} // namespace

void RegisterKernelDependencyParsers()
{
    // Built once, under the local-static guard; each parser registers itself and
    // unregisters at exit.
    static KernelDependencyParsers parsers;
    (void)parsers;
}
