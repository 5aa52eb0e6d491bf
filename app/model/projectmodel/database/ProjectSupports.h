#pragma once
// The supports of meshes in project files. Supports are a subsystem above this library: it
// fills the slot at start-up. While the slot is empty a project file holds no "Support"
// objects and a read skips them, so a part comes back without its support.
#include <functional>
#include <memory>
#include <vector>

class ISAXPersist;
class ISAXPersistHelper;
class MStlBase;

namespace HvnAM {

struct ProjectSupportSlot {
    // One writer per support the mesh carries, in attachment order; each writes a whole
    // "Support" element naming the mesh by the mesh's own reference.
    std::function<std::vector<std::unique_ptr<ISAXPersist>>(MStlBase* mesh)> writers;
    // The reader of one "Support" element. It attaches the support to the mesh it names once
    // the whole file is read; a support whose mesh is not in the file is dropped.
    std::function<ISAXPersistHelper*()> reader;
};

ProjectSupportSlot& GetProjectSupportSlot();

} // namespace HvnAM
