#pragma once
// The document's mould-tooling state: the moulded part and the parts the mould kernel made
// from it, the tooling operands, features and operations, the preview settings, the step
// of the frame's tooling commands (6 while no tooling work is open) and the hand-over of
// the finished work to the program instance that asked for it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tooling/model/objects/ToolingObjects.h"

namespace CorvanCore {
class Database;
class Part;
} // namespace CorvanCore

// The 2D tooling editor while one is open.
class IToolingEditView {
public:
    virtual ~IToolingEditView() = default;
    virtual void ClearEditorState() = 0;
};

class MToolingGlobal {
public:
    static constexpr int32_t NO_WORK = 6;
    // Slot 0 the moulded part, slots 1-4 the output parts: lower cavity, upper cavity,
    // undercuts, field part.
    static constexpr int PART_SLOTS = 5;

    MToolingGlobal() = default;
    MToolingGlobal(const MToolingGlobal&) = delete;
    MToolingGlobal& operator=(const MToolingGlobal&) = delete;
    // Hands the work over when asked to (see HandOver), then lets go of the tooling
    // objects (the features delete their parts).
    ~MToolingGlobal();

    CorvanCore::Part* GetPart(int slot) const
    {
        return slot >= 0 && slot < PART_SLOTS ? m_parts[size_t(slot)] : nullptr;
    }
    void SetPart(int slot, CorvanCore::Part* part)
    {
        if (slot >= 0 && slot < PART_SLOTS)
            m_parts[size_t(slot)] = part;
    }
    CorvanCore::Part* GetMainPart() const { return m_parts[0]; }
    // Also names the part's mesh after the part.
    void SetMainPart(CorvanCore::Part* part);
    // Whether the work names a moulded part that the database still holds, with the field
    // the tooling pages edit. A part removed under the work leaves its pointer behind, so
    // the part is looked for among the database's items before anything reads it.
    bool HoldsValidWork(const CorvanCore::Database& database) const;
    int32_t GetMode() const { return m_mode; }
    void SetMode(int32_t mode) { m_mode = mode; }

    // Leaving tooling: the editor cleared, the tooling objects gone, the moulded part's
    // field removed and no parts named; the step back to NO_WORK.
    void Reset();
    // The parts of the mesh operands, the moulded part's operand and the features shown.
    void ShowToolingParts();
    // The cavities shown and the undercuts hidden; the moulded part hidden and deselected.
    void ShowToolingResult();
    // The preview distances in millimetres: a from the second value, b the first, c the third.
    void GetPreviewDistances(double& a, double& b, double& c) const;
    // Millimetres into internal units, rounded half away from zero.
    void SetCavityDistance(float millimetres);
    // The output meshes brought up to date, the document refreshed, the view fitted when
    // asked, every view redrawn; under the status message 34774.
    void RefreshToolingParts(bool fitView);
    // Takes output mesh `index` (0 lower, 1 upper, 2 undercuts, 3 the field's own) of the
    // moulded part's field into a new part of the moulded part's data set; without a mesh
    // the slot keeps what it held.
    void CreateOutputPart(int index);
    // Removes every operation whose tool or extra is the feature, the others in order;
    // whether any went.
    bool RemoveOperationsOfFeature(const MToolingFeature* feature);
    // A new state for a new document keeps the hand-over of the one it replaces, which
    // then hands nothing over itself.
    void TakeHandOverFrom(MToolingGlobal& old);

    // Writes the current project to a new ".mxp" file (made exclusively, readable by the
    // user only, in a private temporary folder) and starts `returnProgram` with a command
    // file that loads it and `returnProject`. Nothing when there is no program; the
    // program is not started when the project cannot be written. Runs once (it clears
    // `handOver`); the destructor runs it while `handOver` is still set.
    void HandOver();

    IToolingEditView* editView = nullptr;
    int32_t stateA = 0;
    int32_t stateB = 0;
    int32_t fieldPartState = 0;
    // The preview distances (internal units); the offsets dialog edits the first two.
    std::array<int32_t, 3> offsets{};
    // The preview-settings dialog's five check boxes; the fourth switches the cavity preview.
    struct MPreviewSettings {
        virtual ~MPreviewSettings() = default;
        std::array<uint8_t, 5> flags{};
    } previewSettings;
    // The tooling of a part another instance handed over: given back when the document goes.
    bool handOver = false;
    bool removePartOnHandOver = false;
    std::wstring returnProject;
    std::wstring returnProgram;

    // Operations before the operands they link: they go first.
    std::vector<std::unique_ptr<MToolingStlData>> meshOperands;
    std::vector<std::unique_ptr<MToolingFeature>> features;
    std::vector<std::unique_ptr<MToolingOperation>> operations;
    MToolingStlData mouldedPartOperand;

    // Enable the fifth, third and second preview check box.
    std::array<uint8_t, 3> previewAvailable{};
    uint8_t cavityPreviewBuilt = 0;
    int32_t cavityDistance = 0;
    uint8_t flagC = 0;

    // The setup's choices: the three search sides, the further choice, the length (internal
    // units, 0 when off) and the last choice.
    struct SetupChoices {
        bool searchA = false, searchB = false, searchC = false, further = false;
        int32_t length = 0;
        bool last = false;
    } setup;
    // Whether the main part and the four result parts are shown.
    std::array<bool, 5> displayFlags{};

    // The operations, features (with their parts) and mesh operands go; for a program that
    // ends its model before its documents.
    void ReleaseToolingObjects();

private:

    std::array<CorvanCore::Part*, PART_SLOTS> m_parts{};
    int32_t m_mode = NO_WORK;
};

// A new empty file "<name>.mxp" in a new folder only the user may enter, made so that no
// other file can stand in its place; empty when either cannot be made.
std::wstring MakeHandOverProjectPath();
