#pragma once
// User coordinate systems as far as tools that move parts need them: a system is a frame in
// a fixed reference space that may be attached to a part and then follows it; the manager
// (one per database, an item of its main data set) keeps the world system and the active
// one and moves the systems attached to a part after the part moved. With A the active
// frame, world = A^-1 x reference.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"

namespace CorvanCore {
class Database;
class Part;

// The part file kept beside a mesh file: the same path with the extension "ucs" (either
// folder separator; a name without extension gets one).
std::wstring CoordinateSystemPartFile(const std::wstring& meshPath);
// After the part was saved to the mesh file: writes its part file when a system is
// attached to it; true when there was nothing to write. Makes no manager.
bool SaveSystemsBesideMesh(CorvanCore::Database* database, const CorvanCore::Part* part, const std::wstring& meshPath);
// After the part was imported from the mesh file: attaches the systems of its part file
// when one exists; true when there is none.
bool LoadSystemsBesideMesh(CorvanCore::Database* database, const CorvanCore::Part* part, const std::wstring& meshPath);

} // namespace CorvanCore

namespace Corvan {

class CoordinateSystem : public CorvanCore::IDataItem {
public:
    std::wstring GetDescription() const override { return name; }
    // The name, the visible flag (16 bits), the attached part by reference and the frame,
    // so that undo brings a system back as it was, attached to its part again.
    void SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo& infos) override;
    void LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo& infos) override;
    // The same record without the undo registry: the world system's inside the manager's.
    void SaveState(CorvanCore::UndoStreamOut& stream) const;
    void LoadState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoPersistItems* registry);

    // The placement in reference space: its columns are the axes, its translation the origin.
    MMTransformMatrix frame;
    std::wstring name;
    bool visible = true;
    // The part it follows; null when free. Not owned.
    const CorvanCore::Part* attachedPart = nullptr;
};

// Listens to its database: a deleted part frees the systems attached to it, a deleted
// active system leaves the world system active (nothing moves).
class CoordinateSystemManager : public CorvanCore::IDataItem, public MListener {
public:
    explicit CoordinateSystemManager(CorvanCore::Database* database);
    void OnNotify(INotification* notification) override;
    std::wstring GetDescription() const override { return L"Coordinate System Manager"; }
    // The active system by reference (0 for the world), then the world system's record.
    void SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo& infos) override;
    void LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo& infos) override;

    // A system added to the main data set without a name gets text 41378, made unique
    // among the other systems; one that arrives with a name keeps it.
    static constexpr uint32_t kNewSystemName = 41378;
    void NameNewSystem(CoordinateSystem& system);

    // The first manager of the database's main data set, made and added (with undo) when
    // there is none; null without a database.
    static CoordinateSystemManager* GetOrCreate(CorvanCore::Database* database);

    CoordinateSystem& GetWorldSystem() { return m_world; }
    const CoordinateSystem& GetWorldSystem() const { return m_world; }
    // Never null: the world system unless another was made active.
    CoordinateSystem* GetActiveSystem() const { return m_active; }
    // Only sets the active system; null sets the world system.
    void SetActiveSystem(CoordinateSystem* system) { m_active = system ? system : &m_world; }

    enum class Activation : uint8_t { Activated, AlreadyActive, RefusedForSupports };
    // Makes the system (null: the world) active and moves every part of the main data set
    // so that it lies on the world axes: C = B^-1 x A. Nothing changes while a part carries
    // supports. `moved` receives C when given. The caller redraws and moves the view.
    Activation Activate(CoordinateSystem* system, const std::function<bool(const CorvanCore::Part*)>& hasSupport,
                        MMTransformMatrix* moved = nullptr);

    // The user systems in the order of the main data set.
    std::vector<CoordinateSystem*> GetSystems() const;
    CoordinateSystem* FindAttachedSystem(const CorvanCore::Part* part) const;
    // The part was transformed by `change` (world coordinates): every system attached to it
    // but the active one follows, S := A x change x A^-1 x S. Returns how many moved.
    size_t TransformAttachedSystems(const CorvanCore::Part* part, const MMTransformMatrix& change);
    // The same with a translation, a per-axis scaling about a centre, and a rotation about a
    // point (degrees, as the part rotation turns the part).
    size_t TranslateAttachedSystems(const CorvanCore::Part* part, double dx, double dy, double dz);
    size_t ScaleAttachedSystems(const CorvanCore::Part* part, const double centre[3], const double factors[3]);
    size_t RotateAttachedSystems(const CorvanCore::Part* part, double ax, double ay, double az, const double centre[3]);
    // Moves the system's part so that the system lies where the identity frame lies: the
    // part and its other systems are transformed by S^-1, S becomes the identity. False
    // (nothing moves) for a free system or one that cannot be inverted.
    bool AlignToWorld(CoordinateSystem* system);
    // Every system attached to `from` follows `to` instead; a null `to` frees them.
    void ReattachSystems(const CorvanCore::Part* from, const CorvanCore::Part* to);
    // Removes every user system from the database (with undo) and makes the world active.
    void RemoveUserSystems();

    // System files (INI text, extension "ucs"). A list file holds the world and every user
    // system; loading checks the whole file before it replaces the user systems, so a bad
    // file changes nothing. A part file holds the systems attached to one part; loading
    // attaches them to the given part whatever part name the file holds.
    bool SaveSystemList(const std::wstring& fileName) const;
    bool LoadSystemList(const std::wstring& fileName);
    bool SavePartSystems(const std::wstring& fileName, const CorvanCore::Part* part) const;
    bool LoadPartSystems(const std::wstring& fileName, const CorvanCore::Part* part);

    bool showNames = true;
    uint16_t versionMajor = 1;
    uint16_t versionMinor = 0;

private:
    // Each attached system but the active one, taken into world coordinates, moved there
    // and taken back.
    size_t MoveAttachedSystems(const CorvanCore::Part* part,
                               const std::function<void(MMTransformMatrix&)>& moveInWorld);

    CorvanCore::Database* m_database;
    CoordinateSystem m_world;
    CoordinateSystem* m_active = &m_world;
};

// The coordinate systems among the data set's items.
size_t CountCoordinateSystems(const CorvanCore::DataSet* set);

// The part file kept beside a mesh file: the same path with the extension "ucs" (either
// folder separator; a name without extension gets one).
std::wstring CoordinateSystemPartFile(const std::wstring& meshPath);
// After the part was saved to the mesh file: writes its part file when a system is
// attached to it; true when there was nothing to write. Makes no manager.
bool SaveSystemsBesideMesh(CorvanCore::Database* database, const CorvanCore::Part* part, const std::wstring& meshPath);
// After the part was imported from the mesh file: attaches the systems of its part file
// when one exists; true when there is none.
bool LoadSystemsBesideMesh(CorvanCore::Database* database, const CorvanCore::Part* part, const std::wstring& meshPath);

} // namespace Corvan
