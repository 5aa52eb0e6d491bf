#pragma once
// Locked areas: boxes and vertical cylinders of a machine's build volume where no part may
// be placed. The manager turns the area definitions into closed meshes, one unit per
// area, draws them and tells which parts intersect an area.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "machines/blocks/LockedAreas.h"
#include "mfcext/Extras.h"
#include "model/scene/core/Notifications.h"

class MSAXMachine;
class MStlBase;
namespace CorvanCore {
class Part;
}
namespace MachineLayer {
class IMachine;
}

namespace LockedAreas {

// Draws an area's mesh with the material (17 floats: ambient, diffuse, specular colours,
// shininess, emission) and the render flags.
class IAreaRenderer {
public:
    virtual ~IAreaRenderer() = default;
    virtual void DrawArea(MStlBase& mesh, const float material[17], uint32_t flags) = 0;
};

// Half away from zero: 99.5 gives 100, -99.5 gives -100.
int32_t RoundHalfAwayFromZero(double value);

class AreaDataUnit : public MListener {
public:
    // Listens to the current document's notifications while it lives.
    AreaDataUnit(const std::wstring& name, AreaDefinitions* owner);
    ~AreaDataUnit() override;
    AreaDataUnit(const AreaDataUnit&) = delete;
    AreaDataUnit& operator=(const AreaDataUnit&) = delete;

    // Document notification 30 rebuilds the drawable form.
    void OnNotify(INotification* notification) override;

    // Replaces the mesh by the area's solid, rebuilds the drawable form and the box and
    // writes the area back into the definitions.
    void Build(const Rectangle& area);
    void Build(const Cylindrical& area);

    const std::wstring& GetName() const { return m_name; }
    MStlBase* GetMesh() const { return m_mesh.get(); }
    // Minimum and maximum x, y, z of the mesh in internal units, each rounded half away
    // from zero; empty (2147483647 / -2147483647) without a mesh.
    const int32_t* GetBox() const { return m_box; }
    // How often the drawable form was made.
    uint32_t GetRenderingBuilds() const { return m_renderingBuilds; }

private:
    void AfterBuild(const std::wstring& kind, std::any parameters);

    AreaDefinitions* m_owner;
    std::wstring m_name;
    std::unique_ptr<MStlBase> m_mesh;
    int32_t m_box[6] = {2147483647, -2147483647, 2147483647, -2147483647, 2147483647, -2147483647};
    uint32_t m_renderingBuilds = 0;
    MNotifier* m_notifier = nullptr;
};

// The locked areas of a machine: kept in the machine's property "LockedAreas.Manager" and
// never copied with it; one made from a machine's definition follows that definition.
class Manager {
public:
    explicit Manager(AreaDefinitions* definitions);
    // Works on the definition's own areas.
    explicit Manager(MSAXMachine& definition);
    // Takes the definition's machine name and areas and rebuilds the units.
    void Update(MSAXMachine& definition);
    const std::wstring& GetMachineName() const { return m_machineName; }

    // Drops every unit and makes one per area definition, in name order; an area of an
    // unknown kind gets a unit without a mesh.
    void Rebuild(AreaDefinitions* definitions);
    // The display name of the kind; an unknown kind is added with an empty name.
    std::wstring GetKindName(const std::wstring& kind);
    // Draws every unit with a mesh when the areas are enabled; false when nothing was drawn.
    bool Draw(IAreaRenderer& renderer);
    // Appends each part that intersects an area once. With the areas disabled or none
    // defined, nothing is added. A part mesh in compact or on-disk storage sends every part
    // through the collision check of whole meshes (false when it had nothing to check);
    // otherwise the intersecting triangles of the parts are marked.
    bool FindPartsInLockedAreas(const std::vector<CorvanCore::Part*>& parts, std::vector<CorvanCore::Part*>& result);

    const std::map<std::wstring, std::shared_ptr<AreaDataUnit>>& GetUnits() const { return m_units; }
    // The machine's areas are switched on ("AreasEnabled").
    bool AreEnabled() const { return m_definitions && m_definitions->enabled; }
    const std::wstring& GetStatus() const { return m_status; }

private:
    bool StandardCheck(const std::vector<CorvanCore::Part*>& parts, std::vector<CorvanCore::Part*>& result);
    bool CompactCheck(const std::vector<CorvanCore::Part*>& parts, std::vector<CorvanCore::Part*>& result);

    AreaDefinitions* m_definitions = nullptr;
    std::map<std::wstring, std::shared_ptr<AreaDataUnit>> m_units;
    std::map<std::wstring, std::wstring> m_kindNames;
    std::wstring m_status;
    std::wstring m_machineName;
};

inline constexpr const wchar_t* PROPERTY_NAME = L"LockedAreas.Manager";
// The machine's manager, or null.
Manager* GetManager(MachineLayer::IMachine* machine);
// Updates the machine's manager from its definition, or builds and attaches one.
void EnsureManager(MachineLayer::IMachine* machine);

} // namespace LockedAreas
