// The supports of part meshes in project files, through the support subsystem's XML.
#include <memory>

#include "document/project/ProjectDatabaseSax.h"
#include "support/MSupport.h"
#include "support/xml/SupportXml.h"

// Hands the writing and reading of a mesh's supports to MSaxSupportSupport. The writer comes back
// null for a null mesh, a mesh with no attachment or an attachment with no support, so callers
// must test it before use.
std::unique_ptr<ISAXPersist> WriteMeshSupport(MStlBase* mesh, const ISAXReference* meshReference)
{
    SupportAttachment* entry = mesh ? SupportAttachment::Get(mesh) : nullptr;
    if (!entry || !entry->support)
        return nullptr;
    return std::make_unique<MSaxSupportSupport>(entry->support, meshReference);
}

void MarkMeshSupportSaved(MStlBase* mesh)
{
    if (mesh)
        for (MSupport* support : SupportsOf(mesh))
            support->fromFile = true;
}

ISAXPersistHelper* NewMeshSupportReader()
{
    return MSaxSupportSupport::ForReading();
}
