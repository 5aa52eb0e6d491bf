#pragma once
// The meshes (or single surfaces) that take part in an exact boolean, with the bytes the
// run reads and writes per triangle: group label, operand flags and winding label. The bytes
// live in masks of each operand mesh, owned by the set, so a mesh carries them only while it
// is an operand.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "stdbase/MDataMask.h"

class MStlBase;
class MStlSurface;
class TriangleBoxTree;
struct MStlTriangle;

// Per operand: one byte per triangle.
using MrtTriangleByteMask = MDataMask<MStlTriangle, uint8_t>;
// Per operand: an optional weight per triangle, read by the radial order.
using MrtTriangleWeightMask = MDataMask<MStlTriangle, int8_t>;

// Operand flag bits of a triangle.
enum : uint8_t {
    MRT_TRI_TAKE_PART = 0x01, // may be cut
    MRT_TRI_FIXED = 0x02,     // its winding label is given
    MRT_TRI_WAITING = 0x04,   // waiting for classification
    MRT_TRI_REPLACED = 0x08   // cut: its pieces stand for it
};

// The winding-label byte of a triangle not yet labelled.
constexpr uint8_t kMrtWindingUnset = 100;

// The rest of a larger closed mesh when an operand holds only its triangles near the other
// operands: the triangles of the whole mesh's tree whose boxes (as the tree has them) miss
// the box the operand's triangles were taken by. Seed rays cross the rest too (weight 1,
// turned when `inverted`), so the labels are those a run against the whole mesh gives:
// nothing of the rest can meet the other operands, it only stands in front of them.
struct MrtMeshRest {
    const TriangleBoxTree* tree = nullptr;
    // Box::v order (x0, x1, y0, y1, z0, z1).
    int32_t taken[6] = {0, -1, 0, -1, 0, -1};
    bool inverted = false;
    bool IsRest(const MStlTriangle& t) const;
};

class MrtOperandSet {
public:
    // Group label that asks for the highest label so far + 1.
    static constexpr uint8_t kNextLabel = 255;

    struct Operand {
        MStlBase* mesh = nullptr;
        // The order of first addition; operands are ordered by it, never by address.
        uint32_t serial = 0;
        bool takePart = false;
        bool fixed = false;
        std::unique_ptr<MrtTriangleByteMask> labels;
        std::unique_ptr<MrtTriangleByteMask> flags;
        std::unique_ptr<MrtTriangleByteMask> winding;
        MrtTriangleWeightMask* weights = nullptr; // not owned
        const MrtMeshRest* rest = nullptr;        // not owned
        // The group label AddMesh gave last.
        uint8_t label = 0;
        // The whole mesh is an operand list (else only the surfaces below).
        bool wholeMesh = false;
        std::vector<MStlSurface*> surfaces;
    };

    MrtOperandSet() = default;
    MrtOperandSet(const MrtOperandSet&) = delete;
    MrtOperandSet& operator=(const MrtOperandSet&) = delete;
    ~MrtOperandSet();

    // Stamps every triangle of the mesh with the label (kNextLabel: highest + 1) and the
    // flags; the mesh's own list replaces lists of its surfaces. Returns the label used.
    uint8_t AddMesh(MStlBase* mesh, bool takePart, bool fixed, uint8_t label = kNextLabel);
    // The same for one surface's triangles; the other triangles of its mesh keep label 0
    // (they take no part).
    uint8_t AddSurface(MStlSurface* surface, uint8_t label, bool takePart, bool fixed);
    void SetWeightMask(MStlBase* mesh, MrtTriangleWeightMask* weights);
    void SetMeshRest(MStlBase* mesh, const MrtMeshRest* rest);

    // Operands in the order of first addition.
    size_t GetCount() const { return m_operands.size(); }
    const Operand& GetOperand(size_t i) const { return *m_operands[i]; }
    Operand& GetOperand(size_t i) { return *m_operands[i]; }
    // The operand of a mesh, or null.
    Operand* Find(const MStlBase* mesh) const;
    int8_t GetHighestLabel() const { return m_highest; }

    // The triangle's bytes (0 for a triangle of no operand).
    uint8_t GetGroupLabel(const MStlTriangle& t) const;
    uint8_t GetFlags(const MStlTriangle& t) const;

private:
    Operand& Enter(MStlBase* mesh, bool takePart, bool fixed);
    uint8_t ResolveLabel(uint8_t label);
    void Stamp(Operand& o, MStlTriangle* t, uint8_t label, bool takePart, bool fixed);

    std::vector<std::unique_ptr<Operand>> m_operands;
    std::map<const MStlBase*, Operand*> m_byMesh;
    int8_t m_highest = 0;
};
