// The supports of meshes in project-model files, through the support's own XML.
#include <memory>
#include <vector>

#include "model/projectmodel/database/ProjectSupports.h"
#include "support/MSupport.h"
#include "support/xml/SupportXml.h"

void InstallProjectModelSupports()
{
    HvnAM::ProjectSupportSlot& slot = HvnAM::GetProjectSupportSlot();
    // A null mesh yields an empty list; otherwise each support gets a writer of its own, owned by
    // the returned list.
    slot.writers = [](MStlBase* mesh) {
        std::vector<std::unique_ptr<ISAXPersist>> writers;
        if (mesh)
            for (MSupport* support : SupportsOf(mesh))
                writers.push_back(std::make_unique<MSaxSupportSupport>(support));
        return writers;
    };
    slot.reader = [] { return static_cast<ISAXPersistHelper*>(MSaxSupportSupport::ForReading()); };
}

void RemoveProjectModelSupports()
{
    // Assigning a fresh slot drops both callbacks together, so neither stays installed without the
    // other.
    HvnAM::GetProjectSupportSlot() = HvnAM::ProjectSupportSlot();
}
