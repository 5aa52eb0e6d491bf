#pragma once
// A part's support in project files: the "Support" element inside the part's object, with
// its parameter sets and one "Surface" per support surface. Large arrays (triangle and
// border point indices, plane and gusset columns) are typed arrays ("Dim", "DataType",
// "Count", "Data") whose values lie in one blob per surface.
//
// Reading fills a detached support held in index form; after the whole file is read the
// mesh named by "SupportedStl" is resolved, the support attached, its indices turned into
// triangles and its plane surfaces rebuilt. A support whose mesh cannot be found is deleted:
// the part loads without support.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/MSupportSurface.h"
#include "xmlpersist/SAXPersist.h"

class MStlBase;
class MSupport;

class MSaxSupportSupport : public ISAXPersistHelper {
public:
    // Writing: the support must be attached to its mesh. `meshReference` is the object the
    // project writer registered for the part's mesh (its "id"); null names the mesh itself.
    explicit MSaxSupportSupport(MSupport* support, const ISAXReference* meshReference = nullptr);
    // Reading: a new detached support in index form, owned until it is attached.
    static MSaxSupportSupport* ForReading();
    ~MSaxSupportSupport() override;

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    void InitAfterLoading() override;
    bool Write(MSAXWriter& writer) const override;

    MSupport* GetSupport() const { return m_support; }
    // The mesh resolved from "SupportedStl"; null until resolved.
    MStlBase* GetMesh() const { return m_mesh; }

    bool skipSurfacesOnRead = false;
    bool skipSurfacesOnWrite = false;

private:
    MSupport* m_support;
    std::unique_ptr<MSupport> m_owned;
    const ISAXReference* m_meshReference = nullptr;
    MStlBase* m_mesh = nullptr;
    uint32_t m_meshId = 0;
    int32_t m_savedStorage = -1;
    // Meshes read for what a rebuild makes again: kept until the reader lets go of the
    // handlers that read them.
    std::vector<std::unique_ptr<SupportStlItem>> m_replaced;
};

// The content of one "Surface" (also the writer of the element itself).
class MSaxSupportSurface : public MSAXPersistHelper<MSupportSurface> {
public:
    MSaxSupportSurface(MSupportSurface* surface, MSupport* support) : MSAXPersistHelper(surface), m_support(support)
    {
    }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    // "SupportSurfaces_ox" and the writer's reference number of the surface in eight
    // upper-case hex digits: the same name on every run.
    static std::string BlobName(unsigned int referenceNumber);

private:
    MSupport* m_support;
    uint32_t m_count = 0;
};

// "SurfaceBorder": the border contours and their mesh point indices.
class MSaxSurfaceBorder : public ISAXPersistHelper {
public:
    explicit MSaxSurfaceBorder(MSupportSurface* surface, std::string blobName = {})
        : m_surface(surface), m_blobName(std::move(blobName))
    {
    }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    MSupportSurface* m_surface;
    std::string m_blobName;
};

// "AngulationParameters": the surface's angled transformation.
class MSaxSupportAngulatedTransformation : public ISAXPersistHelper {
public:
    explicit MSaxSupportAngulatedTransformation(AngledTransformation* t) : m_t(t) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    AngledTransformation* m_t;
};

// "SupportStls": one "SupportStl" per support mesh item.
class MSaxSupportStlVector : public ISAXPersistHelper {
public:
    explicit MSaxSupportStlVector(SupportStlSet* set) : m_set(set) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;

private:
    SupportStlSet* m_set;
};

// One support mesh item: "Stl", and "Trimmed", "PostProcessed" when it has them.
class MSaxSupportStl : public ISAXPersistHelper {
public:
    explicit MSaxSupportStl(SupportStlItem* item) : m_item(item) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    SupportStlItem* m_item;
};

// "TreeSupport": the branch types ("BranchesType") and node types ("NodesType") of a tree
// support item, one byte each in a data block, in the order the information walks them.
class MSupportTreeSupportInfoSax : public ISAXPersistHelper {
public:
    explicit MSupportTreeSupportInfoSax(TreeSupportInfo* info) : m_info(info) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    TreeSupportInfo* m_info;
};

// "SupportPlanes": 18 column arrays over the surface's planes.
class MSaxSupportLineList : public ISAXPersistHelper {
public:
    explicit MSaxSupportLineList(MSupportSurface* surface, std::string blobName = {})
        : m_surface(surface), m_blobName(std::move(blobName))
    {
    }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    MSupportSurface* m_surface;
    std::string m_blobName;
    uint32_t m_count = 0;
};

// "Gussets": 4 column arrays over the surface's gussets.
class MSaxSupportGussetList : public ISAXPersistHelper {
public:
    explicit MSaxSupportGussetList(MSupportSurface* surface, std::string blobName = {})
        : m_surface(surface), m_blobName(std::move(blobName))
    {
    }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    MSupportSurface* m_surface;
    std::string m_blobName;
    uint32_t m_count = 0;
};

// Numbers every point of every border contour 0, 1, 2, ... (contours in order, points in
// contour order) in the point's tag; the number of points.
uint32_t NumberBorderPoints(MStlBorder& border);

// Fills (and empties) the project-model files' support slot: the supports of the meshes a
// project-model file holds are written and read with the classes above.
void InstallProjectModelSupports();
void RemoveProjectModelSupports();
