/*
 * Keeps the part data of the legacy model, each with its own mesh and a material that points to
 * that mesh. A process-wide map leads from a mesh back to its part data, so any change of mesh has
 * to go through it. Moves and rotations are passed to the mesh and then marked as changes. The
 * header links part data into a list, deletes them when cleared, and gathers change bits that the
 * part data also set through their header pointer.
 */
#include "document/legacy/model/LegacyPartData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "document/legacy/model/LegacyModel.h"
#include "document/legacy/model/LegacyUserCoordinateSystems.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/IPreferences.h"

namespace Old {

namespace {

// Mesh to part data; looked up, never walked. Never destroyed: part data held by the
// process-wide legacy model leave it while the program ends.
std::unordered_map<const MStlBase*, STL_DATA*>& MeshMap()
{
    static auto* map = new std::unordered_map<const MStlBase*, STL_DATA*>;
    return *map;
}

// 8 bits per channel and back.
float Quantised(float v)
{
    // Rounds to the nearest of 256 steps: 0.5 becomes 128 / 255, about 0.502.
    const double c = std::round(double(std::clamp(v, 0.0f, 1.0f)) * 255.0);
    return float(c / 255.0);
}

void FillSlots(MaterialSlot (&slots)[9])
{
    // Seven colour settings; the third and fifth slot share one, the fourth and sixth another.
    const wchar_t* const names[9] = {L"marked_triangles", L"marked_triangles2", L"bad_edges",
                                     L"wireframe",        L"bad_edges",         L"wireframe",
                                     L"flipped_triangles", L"triangles_border", L"marked_triangles_borders"};
    for (int i = 0; i < 9; ++i) {
        const MColor c = CorvanCore::GetPreference<MColor>(L"Visualisation/Colors/Stl", names[i], MColor(0, 0, 0, 1));
        slots[i].rgba[0] = Quantised(c.red);
        slots[i].rgba[1] = Quantised(c.green);
        slots[i].rgba[2] = Quantised(c.blue);
        slots[i].rgba[3] = Quantised(c.alpha);
    }
}

MMaterial DefaultPartMaterial()
{
    if (const CorvanCore::IPreferences* p = CorvanCore::IPreferences::GetInstance())
        if (std::optional<MMaterial> m = p->GetCurrentPartMaterial())
            return *m;
    return MMaterial();
}

// Cuts towards zero and stops at the limits, because converting an out-of-range double to int32_t
// is undefined. The negated test also catches NaN, which becomes INT32_MIN.
int32_t Truncated(double v)
{
    if (!(v > double(INT32_MIN)))
        return INT32_MIN;
    return v < double(INT32_MAX) ? int32_t(v) : INT32_MAX;
}

} // namespace

MSMaterialStl::MSMaterialStl(MStlBase* m) : colours(DefaultPartMaterial()), mesh(m)
{
    if (CorvanCore::GetPreference<bool>(L"Visualisation/General", L"enable_transparency", false))
        flags |= 1 << 8;
    FillSlots(slots);
}

// The mesh comes from the caller, not from the other material, so that a copied part's material
// points to the copy's own mesh.
MSMaterialStl::MSMaterialStl(const MSMaterialStl& other, MStlBase* m)
    : flags(other.flags), colours(other.colours), mesh(m)
{
    bytes[0] = other.bytes[0];
    bytes[1] = other.bytes[1];
    std::copy(std::begin(other.slots), std::end(other.slots), std::begin(slots));
}

// The mesh comes first, as the material and the map entry both need its address. A new part starts
// selected if it is visible in the current scene.
STL_DATA::STL_DATA() : m_mesh(std::make_unique<MStlBase>())
{
    m_mesh->EnsureTagBox();
    m_mesh->EnsureWireframe();
    material = std::make_unique<MSMaterialStl>(m_mesh.get());
    Register();
    LegacyModelChanged() = true;
    SelectIfVisible(true);
}

// Delegating gives the copy its own mesh and map entry before the contents are copied over. List
// links and header are not taken from the source, so the copy still has to be inserted into a
// list.
STL_DATA::STL_DATA(const STL_DATA& source) : STL_DATA()
{
    m_mesh->CopyFrom(*source.m_mesh);
    surfaceQuality = source.surfaceQuality;
    supportStyle = source.supportStyle;
    SetName(source.m_name);
    material = std::make_unique<MSMaterialStl>(*source.material, m_mesh.get());
}

STL_DATA::~STL_DATA()
{
    Unregister();
}

void STL_DATA::Register()
{
    MeshMap()[m_mesh.get()] = this;
}

// The entry is erased only while it still names this part data: after an exchange, another one may
// have registered the same mesh.
void STL_DATA::Unregister()
{
    auto& map = MeshMap();
    const auto it = map.find(m_mesh.get());
    if (it != map.end() && it->second == this)
        map.erase(it);
}

STL_DATA* STL_DATA::FindByMesh(const MStlBase* mesh)
{
    const auto& map = MeshMap();
    const auto it = map.find(mesh);
    return it == map.end() ? nullptr : it->second;
}

// The mesh is given the cleaned name, even when the name is unchanged: "a/b" arrives as "a_b". The
// test for 0 in the loop is needed because wcschr also finds the terminator.
void STL_DATA::SetName(const std::wstring& name)
{
    if (name != m_name) {
        m_name = name.substr(0, kMaxNameLength);
        if (fileNameFollowsName)
            fileName = name.substr(0, kMaxFileNameLength);
    }
    // Characters a file name cannot hold.
    for (wchar_t& c : m_name)
        if (std::wcschr(L"*:/\\|<>?\"", c) && c != 0)
            c = L'_';
    m_mesh->SetName(m_name.c_str());
}

void STL_DATA::SetMarker(bool value)
{
    marker = value;
    LegacyModelChanged() = true;
}

// Each of the transforming methods below ends with this, after the mesh has changed, so that
// placement and bounding box count as changed.
void STL_DATA::Refresh()
{
    m_mesh->GetTracker(TrackPlacement).MarkChanged();
    m_mesh->GetTracker(TrackBoundingBox).MarkChanged();
}

void STL_DATA::RotateAroundAxis(const double axisPoint[3], const double axisDirection[3], float degrees)
{
    m_mesh->RotateAroundAxis(axisPoint, axisDirection, degrees);
    Refresh();
}

void STL_DATA::Rotate(float ax, float ay, float az, const int32_t centre[3])
{
    m_mesh->Rotate(ax, ay, az, centre);
    Refresh();
}

void STL_DATA::RotateKeepNormals(float ax, float ay, float az, const int32_t centre[3])
{
    m_mesh->RotateKeepNormals(ax, ay, az, centre);
    Refresh();
}

void STL_DATA::Translate(int32_t dx, int32_t dy, int32_t dz)
{
    m_mesh->Translate(dx, dy, dz);
    Refresh();
}

void STL_DATA::Scale(float sx, float sy, float sz, const int32_t centre[3])
{
    m_mesh->Scale(sx, sy, sz, centre);
    Refresh();
}

void STL_DATA::MirrorPlane(double nx, double ny, double nz, double d)
{
    m_mesh->MirrorPlane(nx, ny, nz, d);
    Refresh();
}

void STL_DATA::MirrorAxis(int axis, int32_t coordinate)
{
    m_mesh->MirrorAxis(axis, coordinate);
    Refresh();
}

void STL_DATA::Transform(const MMTransformMatrix& m)
{
    m_mesh->Transform(m);
    Refresh();
}

void STL_DATA::TransformByMatrix(const double m[12])
{
    m_mesh->TransformByMatrix(m);
    Refresh();
}

void STL_DATA::Transform(const MMTransform& t)
{
    m_mesh->Transform(t);
    Refresh();
}

void STL_DATA::TransformInverseRigid(const double m[12])
{
    m_mesh->TransformInverseRigid(m);
    Refresh();
}

void STL_DATA::ClearMesh()
{
    m_mesh->Clear(false);
}

void STL_DATA::UpdateAll()
{
    m_mesh->UpdateAll(true);
}

// The header need not be terminated, so the loop stops at index 75, the last place where five
// characters fit into 80. The result points into the given header, or is null.
const char* FindSupportMarker(const char header[80])
{
    for (int i = 0; i + 5 <= 80; ++i)
        if (header[i] == 'I' && std::memcmp(header + i + 1, "SSUP", 4) == 0)
            return header + i;
    return nullptr;
}

const char* STL_DATA::ReadHeaderText(const char header[80])
{
    // The mesh reads a terminated text; the header itself need not be.
    char text[81];
    std::memcpy(text, header, 80);
    text[80] = 0;
    m_mesh->ReadHeaderAttributes(text, sizeof(text));
    // Searched in the header and not in the local text, since the returned pointer must outlive
    // this call. A missing marker leaves isSupport as it was.
    const char* found = FindSupportMarker(header);
    if (found)
        isSupport = true;
    return found;
}

void STL_DATA::WriteHeaderText(char header[80], size_t& position, bool withColour)
{
    m_mesh->WriteHeaderAttributes(header, position, withColour, 80);
    // The marker is left out when it does not fit: at position 75 it fills the header exactly, at
    // 76 it is skipped.
    if (isSupport && position + 5 <= 80) {
        std::memcpy(header + position, "ISSUP", 5);
        position += 5;
    }
}

// A scene without a value of its own follows the default scene.
bool STL_DATA::GetVisibility(uint32_t sceneId) const
{
    bool value = true;
    if (!visibility.GetValue(sceneId, value))
        visibility.GetValue(MScene::kDefaultSceneId, value);
    return value;
}

void STL_DATA::SelectIfVisible(bool select)
{
    // A part hidden in the current scene cannot be selected; its state and the change bits then
    // stay as they are.
    if (select) {
        if (!GetVisibility(CurrentLegacySceneId()))
            return;
        state |= 1;
    } else {
        state &= uint8_t(~1u);
    }
    if (header)
        header->changes |= STL_DATA_HEADER::SelectionChanged;
}

void STL_DATA::SetVisibility(uint32_t sceneId, bool value)
{
    // Only a value that differs from the effective one is stored, so a scene that follows the
    // default gets no entry for the same value.
    if (GetVisibility(sceneId) != value)
        visibility.SetValue(sceneId, value);
    if (header)
        header->changes |= STL_DATA_HEADER::VisibilityChanged;
    // Hiding a part in any scene also deselects it.
    if (!value && IsSelected()) {
        state &= uint8_t(~1u);
        if (header)
            header->changes |= STL_DATA_HEADER::SelectionChanged;
    }
}

// The holder gets the old mesh back. Unregistering must come before the swap, because the map is
// keyed by the mesh's address; the material and the map are then pointed to the new mesh.
void STL_DATA::ExchangeMesh(std::unique_ptr<MStlBase>& holder)
{
    Unregister();
    std::swap(m_mesh, holder);
    // An empty holder gives a new empty mesh, so that the part data is never without one.
    if (!m_mesh)
        m_mesh = std::make_unique<MStlBase>();
    material->mesh = m_mesh.get();
    Register();
}

STL_DATA_HEADER::STL_DATA_HEADER() = default;

STL_DATA_HEADER::~STL_DATA_HEADER()
{
    Clear();
}

void STL_DATA_HEADER::Clear()
{
    for (STL_DATA* p = first; p;) {
        // The next pointer is read before the delete, as it is gone with the part.
        STL_DATA* n = p->next;
        delete p;
        p = n;
    }
    changes |= ListEmptied;
    first = last = nullptr;
    count = 0;
    std::fill(std::begin(box), std::end(box), 0);
}

// Null makes a new part data. Either way the list owns the result from here on, since Clear
// deletes it.
STL_DATA* STL_DATA_HEADER::AddPartData(STL_DATA* partData)
{
    if (!partData)
        partData = CreatePartData();
    InsertPartData(partData);
    return partData;
}

// The place is chosen by the part's own previous pointer, set beforehand: in a list A, B, a part
// whose previous is A ends up between them, and one with null goes to the front. The previous part
// must belong to this list.
void STL_DATA_HEADER::InsertPartData(STL_DATA* partData)
{
    if (!partData)
        return;
    // An empty list has nothing to stand behind, so an old pointer is dropped.
    if (!first)
        partData->previous = nullptr;
    STL_DATA* before = partData->previous;
    STL_DATA* after = before ? before->next : first;
    partData->next = after;
    if (after)
        after->previous = partData;
    else
        last = partData;
    if (before)
        before->next = partData;
    else
        first = partData;
    ++count;
    partData->header = this;
    changes |= PartDataAdded;
}

int32_t STL_DATA_HEADER::IndexOfPartData(const STL_DATA* partData) const
{
    int32_t i = 0;
    for (const STL_DATA* p = first; p; p = p->next, ++i)
        if (p == partData)
            return i;
    // Not found gives the count, one past the last index.
    return count;
}

void STL_DATA_HEADER::UpdateBoundingBox()
{
    // Order is min and max of x, then y, then z. The reversed limits let the first mesh set every
    // value; if all meshes are empty they stay reversed, unlike the zeros after Clear.
    box[0] = box[2] = box[4] = INT32_MAX;
    box[1] = box[3] = box[5] = INT32_MIN;
    for (STL_DATA* p = first; p; p = p->next) {
        MStlBase* m = p->GetMesh();
        if (m->CountTriangles() == 0 && m->CountPoints() == 0)
            continue;
        box[0] = std::min(box[0], Truncated(m->GetBoundingBoxMinX()));
        box[1] = std::max(box[1], Truncated(m->GetBoundingBoxMaxX()));
        box[2] = std::min(box[2], Truncated(m->GetBoundingBoxMinY()));
        box[3] = std::max(box[3], Truncated(m->GetBoundingBoxMaxY()));
        box[4] = std::min(box[4], Truncated(m->GetBoundingBoxMinZ()));
        box[5] = std::max(box[5], Truncated(m->GetBoundingBoxMaxZ()));
    }
}

MUserCoordinateSystemData& STL_DATA_HEADER::GetUserCoordinateSystemData()
{
    // Made on first use and tied to this header.
    if (!m_ucs)
        m_ucs = std::make_unique<MUserCoordinateSystemData>(this);
    return *m_ucs;
}

} // namespace Old
