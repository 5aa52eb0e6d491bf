/*
 * Turns a machine's locked area definitions into solid meshes, draws them and finds the parts that
 * reach into them. A Manager holds one AreaDataUnit per definition and rebuilds the whole set when
 * the machine's definition changes; EnsureManager attaches it to the machine as a property and
 * GetManager reads it back. Manager and units point into the same AreaDefinitions without owning
 * it, and each build writes its area back there. The search for parts takes one of two ways,
 * depending on how the part meshes are stored.
 */
#include "document/commands/LockedAreas.h"

#include <algorithm>
#include <cmath>

#include "document/CorvanDoc.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"
#include "machines/MSAXMachine.h"
#include "model/operations/commands/DocumentOperations.h"
#include "model/operations/parts/OperationCollisionDetection.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/parts/StlMarking.h"

namespace LockedAreas {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kRebuildRenderingCode = 30;
constexpr uint32_t kAreaRenderFlags = 8;

std::wstring LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s.GetString();
}

// A part without a mesh counts as standard, so it does not push the whole search onto the compact
// way.
bool InStandardStorage(const CorvanCore::Part* part)
{
    return !part->GetStl() || int32_t(part->GetStl()->GetStorageState()) == 0;
}

} // namespace

int32_t RoundHalfAwayFromZero(double value)
{
    const double r = std::round(value);
    // Values beyond the int32_t range are clamped, because converting them would be undefined: 3e9
    // gives 2147483647. The lower limit is written as a subtraction since 2147483648 does not fit
    // an int literal.
    return r >= 2147483647.0 ? 2147483647 : r <= -2147483648.0 ? int32_t(-2147483647 - 1) : int32_t(r);
}

// ---- units ------------------------------------------------------------------------------------

AreaDataUnit::AreaDataUnit(const std::wstring& name, AreaDefinitions* owner) : m_owner(owner), m_name(name)
{
    SetEnabled(true);
    // With no current document the unit simply gets no notifications; m_notifier then stays null
    // and the destructor has nothing to undo.
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent()) {
        m_notifier = document;
        m_notifier->AddListener(this);
    }
}

AreaDataUnit::~AreaDataUnit()
{
    // The document is not owned and may be gone before the unit. The stored pointer is therefore
    // first compared with the current document and used only when they match.
    if (m_notifier && CCorvanDoc::GetCurrent() == m_notifier)
        m_notifier->RemoveListener(this);
}

void AreaDataUnit::OnNotify(INotification* notification)
{
    // The cast yields null for other notification types, which are ignored. A unit without a mesh
    // has nothing to draw and does not count either.
    auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(notification);
    if (coded && coded->GetCode() == kRebuildRenderingCode && m_mesh)
        ++m_renderingBuilds;
}

void AreaDataUnit::Build(const Rectangle& area)
{
    m_mesh = std::make_unique<MStlBase>();
    // The box is created around its centre, so the height range is turned into a midpoint and an
    // extent: ZMin 10 and ZMax 50 give centre z 30 and height 40.
    const double centre[3] = {area.CenterX, area.CenterY, (area.HeightZMin + area.HeightZMax) / 2};
    CreateBoxPrimitive(m_mesh.get(), centre, MStlPrimitiveBoxOptions(), area.WidthX, area.WidthY,
                       area.HeightZMax - area.HeightZMin);
    AfterBuild(RectangleKind(), area);
}

void AreaDataUnit::Build(const Cylindrical& area)
{
    m_mesh = std::make_unique<MStlBase>();
    const double centre[3] = {area.CenterX, area.CenterY, (area.HeightZMin + area.HeightZMax) / 2};
    // A hundred segments around: chords of 2pi/100, whose sagitta (half the angle) the
    // primitive measures against the tolerance. Its circles have an odd segment count,
    // so this gives 99, the nearest it makes.
    const double tolerance = area.Radius * (1.0 - std::cos(kPi / 100.0));
    CreateCylinderPrimitive(-1.0, m_mesh.get(), centre, area.Radius, area.HeightZMax - area.HeightZMin, tolerance);
    AfterBuild(CylindricalKind(), area);
}

// Shared end of both Build overloads; m_mesh must already be set. A mesh without triangles leaves
// m_box as it was, because there are no bounds to read. The write to the owner replaces the entry
// under this unit's name, or adds one, so a caller must not be reading that same map entry through
// a reference.
void AreaDataUnit::AfterBuild(const std::wstring& kind, std::any parameters)
{
    ++m_renderingBuilds;
    if (m_mesh->CountTriangles() > 0) {
        m_box[0] = RoundHalfAwayFromZero(m_mesh->GetBoundingBoxMinX());
        m_box[1] = RoundHalfAwayFromZero(m_mesh->GetBoundingBoxMaxX());
        m_box[2] = RoundHalfAwayFromZero(m_mesh->GetBoundingBoxMinY());
        m_box[3] = RoundHalfAwayFromZero(m_mesh->GetBoundingBoxMaxY());
        m_box[4] = RoundHalfAwayFromZero(m_mesh->GetBoundingBoxMinZ());
        m_box[5] = RoundHalfAwayFromZero(m_mesh->GetBoundingBoxMaxZ());
    }
    if (m_owner)
        m_owner->areas[m_name] = {kind, std::move(parameters)};
}

// ---- the manager ------------------------------------------------------------------------------

Manager::Manager(AreaDefinitions* definitions)
{
    // The kind names come from the string resources once per manager; Rebuild leaves them alone.
    m_kindNames[RectangleKind()] = LoadText(8109);
    m_kindNames[CylindricalKind()] = LoadText(8110);
    Rebuild(definitions);
}

// The manager keeps a pointer to the areas inside the definition, not a copy. The definition
// therefore has to stay alive until Update or Rebuild supplies another one.
Manager::Manager(MSAXMachine& definition) : Manager(&definition.GetLockedAreas().definitions)
{
    m_machineName = definition.GetName();
}

void Manager::Update(MSAXMachine& definition)
{
    m_machineName = definition.GetName();
    Rebuild(&definition.GetLockedAreas().definitions);
}

Manager* GetManager(MachineLayer::IMachine* machine)
{
    if (!machine)
        return nullptr;
    // Null results both when the property is missing and when it holds another type, so callers
    // need one test only.
    auto* property = dynamic_cast<CorvanCore::PropertyNoClone<Manager>*>(machine->GetProperty(PROPERTY_NAME));
    return property ? property->GetValue() : nullptr;
}

void EnsureManager(MachineLayer::IMachine* machine)
{
    if (!machine)
        return;
    // An existing manager is updated in place, so pointers to it obtained from GetManager stay
    // good. Its units are replaced, however, and those should be fetched again.
    if (Manager* manager = GetManager(machine))
        manager->Update(machine->GetMachineDefinition());
    else
        machine->SetProperty(PROPERTY_NAME,
                             new CorvanCore::PropertyNoClone<Manager>(new Manager(machine->GetMachineDefinition())));
}

void Manager::Rebuild(AreaDefinitions* definitions)
{
    m_definitions = definitions;
    // Old units go first. A unit someone else still shares lives on with its old mesh but no
    // longer belongs to this manager.
    m_units.clear();
    if (definitions) {
        // Building writes each area back into the map: walk a copy.
        const std::map<std::wstring, AreaDefinition> areas = definitions->areas;
        for (const auto& [name, area] : areas) {
            auto unit = std::make_shared<AreaDataUnit>(name, definitions);
            if (area.kind == RectangleKind()) {
                // The pointer form of any_cast gives null when the parameters do not match the
                // kind, instead of throwing. Such an area keeps a unit without a mesh, which
                // drawing and both checks skip.
                if (const auto* r = std::any_cast<Rectangle>(&area.parameters))
                    unit->Build(*r);
            } else if (area.kind == CylindricalKind()) {
                if (const auto* c = std::any_cast<Cylindrical>(&area.parameters))
                    unit->Build(*c);
            }
            m_units[name] = unit;
        }
    }
    m_status.clear();
}

std::wstring Manager::GetKindName(const std::wstring& kind)
{
    return m_kindNames[kind];
}

bool Manager::Draw(IAreaRenderer& renderer)
{
    if (m_units.empty() || !m_definitions || !m_definitions->enabled)
        return false;
    // Four floats each for ambient grey, diffuse red and specular grey, then shininess 20 and a
    // black emission.
    static const float material[17] = {0.5f, 0.5f, 0.5f, 1.0f,  1.0f, 0.0f, 0.0f, 1.0f, 0.5f,
                                       0.5f, 0.5f, 1.0f, 20.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    bool drawn = false;
    for (const auto& [name, unit] : m_units)
        if (unit->GetMesh()) {
            renderer.DrawArea(*unit->GetMesh(), material, kAreaRenderFlags);
            drawn = true;
        }
    return drawn;
}

// The return value tells whether the check could be made, not whether a part was found; findings
// are in `result`. Parts already in `result` stay there and are not added twice.
bool Manager::FindPartsInLockedAreas(const std::vector<CorvanCore::Part*>& parts,
                                     std::vector<CorvanCore::Part*>& result)
{
    if (m_units.empty() || !m_definitions || !m_definitions->enabled)
        return true;
    // A single part in another storage state moves the whole list to CompactCheck, so one call
    // never mixes the two methods.
    const bool allStandard =
        std::all_of(parts.begin(), parts.end(), [](CorvanCore::Part* p) { return !p || InStandardStorage(p); });
    return allStandard ? StandardCheck(parts, result) : CompactCheck(parts, result);
}

bool Manager::StandardCheck(const std::vector<CorvanCore::Part*>& parts, std::vector<CorvanCore::Part*>& result)
{
    const MMTransformMatrix identity;
    for (const auto& [name, unit] : m_units) {
        if (!unit->GetMesh() || unit->GetMesh()->CountTriangles() == 0)
            continue;
        // Fetched once per area, outside the loop over the parts.
        const auto areaTree = MeshQueries::GetTriangleTree(unit->GetMesh());
        for (CorvanCore::Part* part : parts) {
            if (!part || !part->GetStl() || part->GetStl()->CountTriangles() == 0)
                continue;
            IntersectedTrianglesPredicate marks(part->GetMarking(), nullptr);
            const auto partTree = MeshQueries::GetTriangleTree(part->GetStl());
            // The part's triangles are placed by its own transformation. The area mesh was built
            // at its final coordinates and needs the identity. Hits are recorded in the part's
            // marking through the predicate.
            MeshQueries::IntersectTrees(part->GetTransformation(), &marks, *partTree, *areaTree, identity);
        }
    }
    // Findings are read from the markings after the last area, so a part that reaches into two
    // areas is still added once.
    for (CorvanCore::Part* part : parts)
        if (part && part->GetMarking() && part->GetMarking()->CountMarkedTriangles() > 0 &&
            std::find(result.begin(), result.end(), part) == result.end())
            result.push_back(part);
    return true;
}

bool Manager::CompactCheck(const std::vector<CorvanCore::Part*>& parts, std::vector<CorvanCore::Part*>& result)
{
    // `entries` and `owners` run in parallel: the pairs found later are indices into both, so
    // every entry added needs its owner, null for an area.
    std::vector<Operations::CollisionEntry> entries;
    std::vector<CorvanCore::Part*> owners; // null for an area's entry
    Operations::AddPartCollisionEntries(parts, entries, owners);
    for (const auto& [name, unit] : m_units)
        if (unit->GetMesh()) {
            entries.push_back({MMTransformMatrix(), unit->GetMesh()});
            owners.push_back(nullptr);
        }
    std::vector<std::pair<size_t, size_t>> pairs;
    if (!Operations::FindCollidingEntries(entries, pairs))
        return false;
    for (const auto& [first, second] : pairs) {
        // A part against an area; two parts or two areas touching is no finding.
        if (!owners[first] == !owners[second])
            continue;
        CorvanCore::Part* part = owners[second] ? owners[second] : owners[first];
        if (std::find(result.begin(), result.end(), part) == result.end())
            result.push_back(part);
    }
    return true;
}

} // namespace LockedAreas
