#pragma once
// The volume structures of a component: a unit cell repeated through the component, with
// its size, random variation and positioning, and how the pattern meets the component; the
// list of them; their persisters for project XML and undo; and the random node step of the
// structure filling.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/projectmodel/ObjectSax.h"
#include "model/projectmodel/assembly/Shape.h"
#include "xmlpersist/SAXPersist.h"

namespace HvnAM {

enum class ModePostProcess : int32_t { NoPostProcess = 0, Intersect = 1, Subtract = 2, Trim = 3 };

// Texts of the modes; an unknown text reads as Trim, an unknown value writes empty.
std::wstring ModePostProcessText(ModePostProcess mode);
ModePostProcess ModePostProcessFromText(const std::wstring& text);

// A seedable generator of the C library's range (0 to 32767), the same on every system, so
// that a seeded structure filling gives the same nodes everywhere.
class StructureRandom {
public:
    explicit StructureRandom(uint32_t seed = 1) : m_state(seed) {}
    int Next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return int((m_state >> 16) & 0x7FFF);
    }
    static constexpr int kMax = 32767;

private:
    uint32_t m_state;
};

// The nodes a structure filling moves: integer positions, a count per node, and whether
// its moves are announced.
class IStructureNodes {
public:
    virtual ~IStructureNodes() = default;
    virtual size_t CountNodes() const = 0;
    virtual void GetNode(size_t index, int32_t (&position)[3], uint16_t& count, bool& announce) const = 0;
    // Sets one coordinate (axis 0 to 2); with `announce`, `previous` is the node's position
    // before this move.
    virtual void MoveNode(size_t index, int axis, int32_t value, bool announce, const int32_t (&previous)[3]) = 0;
    virtual void Refresh() = 0;
};

class VolumeStructure {
public:
    // Moves every node of count 2 or more on each axis by a distance between the axis's
    // minimum and maximum, up or down at random, drawing x, y, z in that order.
    static void RandomizeNodes(IStructureNodes& nodes, const int32_t (&minimum)[3], const int32_t (&maximum)[3],
                               StructureRandom& random);

    bool enabled = false;
    bool useUnitSize = true;
    Shape unitShape;
    double size[3] = {0, 0, 0};
    double randomMin[3] = {0, 0, 0};
    double randomMax[3] = {0, 0, 0};
    double angles[3] = {0, 0, 0};
    int32_t offset[3] = {0, 0, 0};
    ModePostProcess modePostProcess = ModePostProcess::Trim;
};

class VolumeStructureSaxRead : public ISAXPersistHelper, public IUndoPersistRead {
public:
    explicit VolumeStructureSaxRead(VolumeStructure* structure) : m_structure(structure) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool ReadUndo() override;

private:
    VolumeStructure* m_structure;
};

class VolumeStructureSaxWrite : public ISAXPersistHelper, public IUndoPersistWrite {
public:
    explicit VolumeStructureSaxWrite(const VolumeStructure* structure) : m_structure(structure) {}
    bool Write(MSAXWriter& writer) const override;
    bool WriteUndo() override;

private:
    const VolumeStructure* m_structure;
};

// As XML one "VolumeStructure" per item; as undo the count and the items' records.
class VolumeStructures : public ISAXPersist, public IUndoPersistRead, public IUndoPersistWrite {
public:
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    bool ReadUndo() override;
    bool WriteUndo() override;

    std::vector<std::shared_ptr<VolumeStructure>> items;
};

// A structure record holds at least its flags, shape byte, mode text count, reals and
// offsets.
constexpr uint64_t kMinVolumeStructureBytes = 1 + kMinShapeRecordBytes + 2 + 1 + 12 * 8 + 3 * 4;

} // namespace HvnAM
