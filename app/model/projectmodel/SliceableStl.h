#pragma once
// A part's mesh under its placement as a sliceable item of the project model. It looks at
// the mesh once: a mesh carrying an assembly is sliced through the assembly's tree of items,
// any other mesh (and one whose assembly holds nothing beyond the mesh itself) as the plain
// mesh item; the interface is forwarded to that inner item.
#include <memory>

#include "model/projectmodel/SourcePropertyHolder.h"
#include "slicing/slicer/ISliceable.h"

class MMTransform;
class MStlBase;

namespace HvnAM {

class Assembly;
class SliceableAssembly;

class SliceableStl : public ISliceable, public ISourcePropertyHolder {
public:
    // Neither is owned; both must outlive the item and stay unchanged while it is used.
    SliceableStl(const MMTransform* transform, MStlBase* mesh);
    ~SliceableStl() override;

    void GetBoundingBox(int32_t& minX, int32_t& maxX, int32_t& minY, int32_t& maxY, int32_t& minZ,
                        int32_t& maxZ) override;
    void AssignIdentifiers(void* unused) override;
    bool Slice(ContextSlice& context) override;

    // The source properties reach the assembly's labels.
    void SetProperties(std::shared_ptr<const PersistentProperties> properties);

    ISliceable* GetInner() const { return m_inner.get(); }
    // Null for a plain mesh.
    SliceableAssembly* GetAssemblyItem() const { return m_assembly; }

    // Set by the maker from the mesh's shell records (their summed count is not zero).
    bool hasShellRecords = false;
    // Handed on to an assembly item.
    int32_t tag = 0;

private:
    std::shared_ptr<ISliceable> m_inner;
    SliceableAssembly* m_assembly = nullptr;
};

// The assembly holds nothing but its main component over the mesh, placed once where the
// mesh lies and built whole.
bool IsPlainAssembly(const Assembly& assembly);

} // namespace HvnAM
