#pragma once
// The duplicate step: the selected parts of the active data set copied onto a regular grid of
// cells (the source in cell 0, 0, 0), as one undoable step of kind 32. In the main data set
// the copies are real parts with unique names; on a platform they share the source's mesh.
// The grid's counts complete each other as the user types (the two counts edited last stay,
// the third follows) so that there are at least as many cells as parts wanted.
#include <cstdint>
#include <vector>

#include "model/operations/undo/OperationTemplates.h"

struct OperationDuplicateParameters {
    int32_t number_of_copy = 2; // the source included
    int32_t number_of_copy_x = 2;
    int32_t number_of_copy_y = 1;
    int32_t number_of_copy_z = 1;
    int32_t pitch_x = 0; // internal units
    int32_t pitch_y = 0;
    int32_t pitch_z = 0;
};

namespace DuplicateTool {

constexpr int32_t kMaxCount = 1000;
constexpr uint32_t kStatus = 34867, kOutOfRange = 37550, kGroupsSkipped = 37551, kProgressTitle = 35077;

// The counts as the dialog holds them while the user types.
struct Grid {
    int32_t total = 2, x = 2, y = 1, z = 1;
    // The field edited last in the low three bits, the one before in the next three (X 1,
    // Y 2, Z 4); 0 after the total.
    uint8_t history = 0;
    bool zInUse = false;
};
enum Field : int { kTotal = 0, kX = 1, kY = 2, kZ = 4 };

// The edit of a count noted in the history (an edit of Z also puts Z in use).
void NoteEdit(Grid& grid, int field);
// The counts the history leaves free derived from the others.
void CompleteGrid(Grid& grid);

// The offsets of the copies in cells (x, y, z), walking layers, rows, cells with the source
// in the first cell, until the total is reached.
struct Cell {
    int32_t x, y, z;
};
std::vector<Cell> CopyCells(const OperationDuplicateParameters& p);

// The main step; false (a message shown, nothing changed) when a copy would leave the range
// of coordinates.
bool RunDuplicateStep(const OperationDuplicateParameters& p);

} // namespace DuplicateTool

class OperationDuplicate : public CorvanCore::OperationUndoFileToAddParts<OperationDuplicateParameters> {
public:
    static constexpr int32_t kKind = 32;
    OperationDuplicate() : CorvanCore::OperationUndoFileToAddParts<OperationDuplicateParameters>(kKind) {}
    bool _PreOperation() override { return true; }
    bool _DoOperation() override { return DuplicateTool::RunDuplicateStep(m_parameters); }
};
