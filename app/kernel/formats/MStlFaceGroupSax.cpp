/*
 * Carries two per-triangle arrays through project XML: 32-bit face group IDs and mark bytes. Each
 * Write puts the values into a blob and then describes the array through WriteMeshXmlArray; each
 * HandleTag takes the array's elements one at a time and refuses one by returning false. IDs go
 * straight onto the triangles as the blob is read, whereas marks wait in m_marks until Apply is
 * given a mesh. Values are matched to triangles purely by order, and they are set only on a mesh
 * in standard storage.
 */
#include "kernel/formats/MStlFaceGroupSax.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlIndexing.h"
#include "kernel/mesh/regions/MStlBaseFaceGroupInfo.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

// Triangle table filled in list order for the life of the object (nested in any open one).
class FilledTriangleTable {
public:
    explicit FilledTriangleTable(MStlBase* mesh) : m_mesh(mesh) { mesh->GetIndexing().BeginStlTriangleTable(true); }
    // Ending the table here closes it on each way out of the enclosing block, early returns
    // included.
    ~FilledTriangleTable()
    {
        MStlIndexScope scope = m_mesh->GetIndexing().Scope();
        m_mesh->GetIndexing().EndStlTriangleTable(scope);
    }
    // A copy would end the same table twice.
    FilledTriangleTable(const FilledTriangleTable&) = delete;
    FilledTriangleTable& operator=(const FilledTriangleTable&) = delete;

private:
    MStlBase* m_mesh;
};

uint32_t StorageTriangleCount(MStlBase* mesh)
{
    return mesh->GetStorageState() == MStlStorageState::Standard
           ? CountMeshXmlTriangles(*mesh) : mesh->GetHybrid().GetTriangleCount();
}

} // namespace

// Only looks the info up and never creates it; on a mesh without one, Write and HandleTag return
// false.
MStlBaseFaceGroupInfoSaxPersist::MStlBaseFaceGroupInfoSaxPersist(MStlBase* mesh)
    : m_info(mesh ? MStlBaseFaceGroupInfo::Find(mesh) : nullptr), m_mesh(mesh)
{
}

bool MStlBaseFaceGroupInfoSaxPersist::Write(MSAXWriter& writer) const
{
    if (!m_info || !m_mesh)
        return false;
    writer.WriteValue(L"MaxID", m_info->GetMaxID());
    writer.WriteStartTag(L"IDs");
    ISAXBlobWrite* blob = writer.GetBlob();
    uint32_t n = 0;
    if (blob) {
        MeshXmlBlobOut out(blob->GetStream());
        if (m_mesh->GetStorageState() == MStlStorageState::Standard)
            VisitMeshXmlTriangles(*m_mesh, [&](MStlTriangle* t) {
                // An empty slot still writes a 0 and is counted, so the IDs after it keep their
                // places.
                out.PutU32(t ? m_info->Get(*t) : 0);
                ++n;
                return true;
            });
        else
            for (n = 0; n < m_mesh->GetHybrid().GetTriangleCount(); ++n)
                out.PutU32(0);
    }
    WriteMeshXmlArray(writer, 1, L"ulong", n, blob);
    writer.WriteEndTag(L"IDs");
    return true;
}

bool MStlBaseFaceGroupInfoSaxPersist::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_info || !m_mesh)
        return false;
    if (tag == L"MaxID") {
        uint32_t v = 0;
        if (!ReadMeshXmlUInt32(reader, v))
            return false;
        m_info->SetMaxID(v);
        return true;
    }
    // Only a container: its children come back through this same method.
    if (tag == L"IDs")
        return true;
    if (tag == L"Dim") {
        uint32_t v = 0;
        return ReadMeshXmlUInt32(reader, v) && v == 1;
    }
    if (tag == L"Count") {
        uint32_t v = 0;
        // Compared with the mesh as it stands now, so its triangles must be in place before this
        // element is handled.
        return ReadMeshXmlUInt32(reader, v) && v == StorageTriangleCount(m_mesh);
    }
    if (tag == L"DataType") {
        std::wstring text;
        reader.ReadValue(text);
        return text == L"ulong";
    }
    if (tag == L"Data")
        return ReadIds(reader);
    return false;
}

bool MStlBaseFaceGroupInfoSaxPersist::ReadIds(MSAXReader& reader)
{
    ISAXBlobRead* blob = nullptr;
    if (!reader.ReadValue(blob) || !blob || !blob->GetStream())
        return false;
    MeshXmlBlobIn in(*blob->GetStream());
    // One value per triangle of the mesh, whatever "Count" said; a short blob is refused.
    const uint32_t n = StorageTriangleCount(m_mesh);
    // Checked before the first Set, so a short blob changes no ID. A mesh of 1000 triangles needs
    // 4000 bytes.
    if (!in.Has(n, 4))
        return false;
    // Other storage has no triangle objects to visit here, so the IDs are accepted by length alone
    // and dropped.
    if (m_mesh->GetStorageState() != MStlStorageState::Standard)
        return true;
    return VisitMeshXmlTriangles(*m_mesh, [&](MStlTriangle* t) {
        uint32_t id = 0;
        if (!in.GetU32(id))
            return false;
        // The value has been consumed even when the slot is empty, which keeps later IDs aligned;
        // Set is called only where the ID differs.
        if (t && id != m_info->Get(*t))
            m_info->Set(*t, id);
        return true;
    });
}

bool MStlMarkTrianglesSax::Write(MSAXWriter& writer) const
{
    if (!m_mesh)
        return false;
    const bool standard = m_mesh->GetStorageState() == MStlStorageState::Standard;
    const uint32_t count = standard ? m_mesh->CountTriangles() : m_mesh->GetHybrid().GetTriangleCount();
    ISAXBlobWrite* blob = writer.GetBlob();
    if (blob) {
        MeshXmlBlobOut out(blob->GetStream());
        FilledTriangleTable table(m_mesh);
        MStlIndexTable* t = m_mesh->GetIndexing().GetTriangleTable();
        for (uint32_t i = 0, n = t ? t->GetCount() : 0; i < n; ++i) {
            auto* tri = static_cast<MStlTriangle*>(t->Get(i));
            // Without a marking, or for an empty table entry, a 0 byte holds the place.
            out.PutByte(standard && m_marking && tri ? m_marking->GetMarks(tri) : 0);
        }
    }
    WriteMeshXmlArray(writer, 1, L"byte", count, blob);
    return true;
}

bool MStlMarkTrianglesSax::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    bool known = false;
    // The layout elements are left to m_layout, which reports through known whether the tag was
    // one of its own. Its count limits the marks read below, so it has to be set before "Data"
    // arrives.
    const bool accepted = m_layout.HandleLayout(tag, reader, known);
    if (known)
        return accepted;
    if (tag != L"Data")
        return false;
    ISAXBlobRead* blob = nullptr;
    if (!reader.ReadValue(blob) || !blob || !blob->GetStream())
        return false;
    MeshXmlBlobIn in(*blob->GetStream());
    // Bytes missing from the blob read as 0; the buffer never outgrows the blob.
    const int size = blob->GetStream()->GetSize();
    const uint32_t available = size > 0 ? uint32_t(size) : 0;
    // The smaller of the declared count and the blob size wins: a count of 10 with a 6-byte blob
    // gives 6 marks, and a huge count cannot force a huge allocation.
    m_marks.assign(m_layout.count < available ? m_layout.count : available, 0);
    for (uint8_t& b : m_marks)
        if (!in.GetByte(b))
            break;
    m_marks.resize(m_layout.count < available ? m_layout.count : available);
    return true;
}

void MStlMarkTrianglesSax::Apply(IStlMarkTriangles* marking, MStlBase* mesh) const
{
    if (!marking || !mesh || mesh->GetStorageState() != MStlStorageState::Standard)
        return;
    // Filled in list order as in Write, so mark i meets the triangle it was written for as long as
    // the list order is the same.
    FilledTriangleTable table(mesh);
    MStlIndexTable* t = mesh->GetIndexing().GetTriangleTable();
    const uint32_t n = t ? t->GetCount() : 0;
    // Stops at the shorter of the two: with 6 marks for 10 triangles, the last 4 keep the marks
    // they had.
    for (uint32_t i = 0; i < n && i < m_marks.size(); ++i)
        if (auto* tri = static_cast<MStlTriangle*>(t->Get(i)))
            marking->SetMarks(tri, m_marks[i]);
}
