// The "Support" element of project files from any document: a root holding part meshes
// ("Stl", named by their "id") and supports ("Support"), read as a project load reads them.
// Whatever the document holds, every support read is attached to a mesh or dropped, and an
// attached one writes back.
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "kernel/formats/MStlBaseSax.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/exchange/MSaxReferences.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/xml/SupportXml.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

// Owns one part mesh and is also the reference object that stands for it, so a support that
// resolves to this holder reaches the mesh through GetSaxMesh.
struct MeshHolder : CorvanCore::ISaxMeshReference {
    std::unique_ptr<MStlBase> mesh = std::make_unique<MStlBase>();
    MStlBase* GetSaxMesh() const override { return mesh.get(); }
};

class HolderSax : public MSaxStlBase {
public:
    // The base class fills the holder's mesh directly; the holder is borrowed and has to outlive
    // this handler.
    explicit HolderSax(MeshHolder* holder) : MSaxStlBase(holder->mesh.get()), m_holder(holder) {}
    ISAXReference* GetReference() override { return m_holder; }

private:
    MeshHolder* m_holder;
};

struct Root : ISAXPersist {
    // Held by pointer so that a holder keeps its address when the vector grows; handlers keep raw
    // pointers to it.
    std::vector<std::unique_ptr<MeshHolder>> meshes;
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        // At most eight meshes are taken. A ninth "Stl" fails this test, matches nothing below and
        // returns false.
        if (tag == L"Stl" && meshes.size() < 8) {
            meshes.push_back(std::make_unique<MeshHolder>());
            r.PushTagHandlerHelper(new HolderSax(meshes.back().get()));
            return true;
        }
        if (tag == L"Support") {
            r.PushTagHandlerHelper(MSaxSupportSupport::ForReading());
            return true;
        }
        // The two container tags are let through without a handler, so this root also sees the
        // elements inside them.
        return tag == L"P" || tag == L"Object";
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20) || fuzz::IsZipInput(data, size) || !fuzz::WriteInput(data, size))
        return 0;
    Root root;
    fuzz::ParseInput(hvn::win::Utf8ToWide(fuzz::InputPath()), root);
    for (const auto& holder : root.meshes)
        for (MSupport* support : SupportsOf(holder->mesh.get())) {
            // A support listed under a mesh must point back to that same mesh, and its triangles
            // must no longer be held as indices once the parse is over.
            if (support->mesh != holder->mesh.get() || support->trianglesAsIndices)
                __builtin_trap();
            MSAXWriter writer;
            writer.SetProjectTag(L"P");
            writer.SetProjectNamespaceName(L"");
            const std::wstring out = hvn::win::Utf8ToWide(fuzz::InputPath() + ".out.xml");
            if (!writer.OpenXMLBase64(out.c_str()))
                continue;
            writer.WriteStartTag(L"Stl");
            // The holder is registered before the support is written, since the support is written
            // in terms of it.
            writer.RegisterReference(holder.get());
            writer.WriteEndTag(L"Stl");
            MSaxSupportSupport(support, holder.get()).Write(writer);
            try {
                // Close reports failure by throwing, and that counts as a failed write back.
                writer.Close();
            } catch (const std::exception&) {
                __builtin_trap();
            }
        }
    // The meshes go before the shared support state is shut down, and both go after each input so
    // that nothing carries over to the next one.
    root.meshes.clear();
    ShutdownSupports();
    return 0;
}
