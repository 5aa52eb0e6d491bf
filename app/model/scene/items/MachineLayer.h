#pragma once
// The machine of a build platform as a scene item: a copy of the machine definition and a
// mesh of the build plate, made lazily after the definition changed, which the view draws
// and picking hits; undo keeps the serialized definition. Also the build-envelope tests
// that read the definition's platform (origin, sizes, round or rectangular).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machines/MSAXMachine.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/ItemInterfaces.h"

class MStlBase;

namespace CorvanCore {
class DataSet;
class Database;
class IDataItem;
} // namespace CorvanCore

namespace MachineLayer {

class IMachine;

// Draws a machine item in the 3D pass: its platform shaded (or as a black wireframe for
// report pictures), and the platform's border; shared by all copies of an item.
class MachineRenderer {
public:
    virtual ~MachineRenderer() = default;
    virtual void Render(CorvanCore::IRenderingContext* context, IMachine* machine);
};

class IMachine : public CorvanCore::IDataItem,
                 public CorvanCore::IRenderable,
                 public CorvanCore::IPickable,
                 public CorvanCore::IVisible,
                 public CorvanCore::ISelectable {
public:
    IMachine() = default;
    IMachine& operator=(const IMachine&) = delete;

    // The definition's name.
    std::wstring GetDescription() const override { return GetName(); }
    std::wstring GetName() const { return GetMachineDefinition().GetName(); }

    virtual IMachine* Clone() const = 0;
    virtual const MStlBase& GetPlatformMesh() const = 0;
    // Rebuilt first when `update` is set and the item needs it.
    virtual MStlBase& GetPlatformMesh(bool update) = 0;
    virtual const MSAXMachine& GetMachineDefinition() const = 0;
    virtual MSAXMachine& GetMachineDefinition() = 0;
    virtual void SetMachineDefinition(const MSAXMachine& definition) = 0;
    virtual void RebuildPlatform() = 0;
    virtual bool NeedsUpdate() const = 0;
    virtual void SetNeedsUpdate(bool needsUpdate) = 0;

protected:
    IMachine(const IMachine& other) : ISAXReference(), IDataItem(other), IRenderable(other), IPickable(other), IVisible(other), ISelectable(other) {}
};

class MachineBase : public IMachine {
public:
    // Default definition, an empty plate with wireframe data, a new renderer; needs update.
    MachineBase();
    // The definition and the plate copied, the renderer shared; needs update.
    MachineBase(const MachineBase& other);
    ~MachineBase() override;
    void DiscardRenderingData() override;

    const MStlBase& GetPlatformMesh() const override { return *m_platform; }
    MStlBase& GetPlatformMesh(bool update) override;
    const MSAXMachine& GetMachineDefinition() const override { return m_definition; }
    MSAXMachine& GetMachineDefinition() override { return m_definition; }
    // Copies the definition, sets needs update and announces the data set changed (when
    // the item lies in a data set of a database). The plate is rebuilt at its next use.
    void SetMachineDefinition(const MSAXMachine& definition) override;
    // The definition's own platform mesh when it has one; else a 1 mm plate whose top lies
    // at the platform height: a box over the rectangle, or a cylinder of the radius about
    // the origin. Announces the data set changed.
    void RebuildPlatform() override;
    bool NeedsUpdate() const override { return m_needsUpdate; }
    void SetNeedsUpdate(bool needsUpdate) override { m_needsUpdate = needsUpdate; }
    // RebuildPlatform when forced or needed, then no update needed.
    void UpdateIfNeeded(bool force);

    // The serialized definition: its byte count, then the bytes (0 when it cannot be
    // serialized).
    void SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo& infos) override;
    // Reloads the definition and rebuilds the plate, keeping the data set's view point.
    void LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo& infos) override;
    void Render(CorvanCore::IRenderingContext* context) override;
    MStlBase* GetPickStl() override { return &GetPlatformMesh(true); }
    const std::shared_ptr<MachineRenderer>& GetRenderer() const { return m_renderer; }

private:
    void AnnounceChanged();

    bool m_needsUpdate = true;
    MSAXMachine m_definition;
    std::unique_ptr<MStlBase> m_platform;
    std::shared_ptr<MachineRenderer> m_renderer;
};

// The application's machine item.
class MachineRP : public MachineBase {
public:
    MachineRP() = default;
    MachineRP(const MachineRP& other) = default;
    // A copy, brought up to date when it needs it.
    IMachine* Clone() const override;
};

// The first machine item of the data set, in list order; null when none.
IMachine* GetMachine(const CorvanCore::DataSet* set);
IMachine* GetActiveMachine(const CorvanCore::Database* database);
bool HasMachine(const CorvanCore::DataSet* set);
bool ActiveDataSetHasMachine(const CorvanCore::Database* database);
// Where a part is put by default: the platform's "DefaultPartPosition" of the data set's
// machine, or of a default machine definition when the data set has none.
std::array<int32_t, 3> GetDefaultPartPosition(const CorvanCore::DataSet* set);
// Appends every machine item in list order; returns how many.
uint32_t CollectMachines(std::vector<IMachine*>& out, const CorvanCore::DataSet* set);
// Removes the data set's machines (kept for undo), adds the given one (may be null) and
// announces the data set changed.
void SetMachine(CorvanCore::DataSet* set, IMachine* machine);

// pi r^2 for a round platform, else size x times size y.
double GetPlatformArea(const IMachine* machine);
double GetEnvelopeVolume(const IMachine* machine);
// Origin to origin + size per axis, in single precision, rounded half away from zero.
void GetEnvelopeBox(CorvanCore::IntegerBox& box, const IMachine* machine);
// Rectangular: each coordinate truncated toward zero within the box, bounds included.
// Round: z within the box, x and y within the radius of the origin. Else false.
bool IsPointInEnvelope(const double point[3], const IMachine* machine);
// z inside; then rectangular: x and y inside; round: all four corners within the rounded
// radius of the origin; any other kind: true.
bool IsBoxInEnvelope(const CorvanCore::IntegerBox& box, const IMachine* machine);
bool IsItemInEnvelope(CorvanCore::IBoundingBox* item, const IMachine* machine);
void GetPlatformOrigin(int32_t out[3], const IMachine* machine);

} // namespace MachineLayer
