#include "kernel/MStlDependencyParsers.h"
#include "kernel/MStlBaseElementInfo.h"
#include "kernel/MStlBaseEmbeddedPartsInfo.h"
#include "kernel/SurfaceZones.h"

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
