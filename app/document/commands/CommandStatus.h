#pragma once
// When the document's commands are enabled: one rule per command over the facts of the
// moment (the active data set, the selection, the application mode, the tool windows and
// the undo lists), gathered once per question so the rules themselves stay plain.
#include <cstdint>
#include <optional>

struct CommandFacts {
    uint32_t activeParts = 0;
    uint32_t selectedParts = 0; // selected parts of the active data set
    uint32_t selectedItems = 0; // selected items of any kind of the active data set
    uint32_t mainParts = 0;
    bool activeIsMain = true;
    bool activeHasMachine = false;
    bool activeHasBasePlate = false;
    bool selectedPartHasMarks = false;
    bool selectedMeasurements = false;
    bool defaultMouseModeActive = false; // mouse mode 11
    int32_t applicationMode = 0; // 1 support, 2 tooling, 3 alignment
    bool structuresOrTetraShellVisible = false;
    bool advancedToolWindowVisible = false;
    // The tool windows the frame can make (the commands that only show them grey without).
    bool triangleReductionWindow = true;
    bool offsetWindow = true;
    bool hasUndo = false;
    bool hasRedo = false;
    bool undoPreference = true; // "enable_undo"
    bool dragInProgress = false; // a mouse drag's button is still held
    // An operation or undo step still runs (its progress window pumps the commands).
    bool undoWaits = false;
    bool redoWaits = false;
    bool canCut = false;
    bool canCopy = false;
    bool canPaste = false;
    // The grouping commands: a selected part outside the first selected part's group
    // (or the first in none) among at least two; some selected part in a group.
    bool canGroupSelection = false;
    bool selectionHasGroupedPart = false;
    // Taking parts out of their groups: the part list page is made and shown, and a part
    // of its selected rows is in a group and selected.
    bool partListShown = false;
    bool partListRowGroupedAndSelected = false;
};

// From the model, the operation manager, the preferences and the hooks.
CommandFacts GatherCommandFacts();

// The rule of the command for these facts; empty when the document has no rule for it.
// `reason`, when given, receives the fact that greys it (null when enabled).
std::optional<bool> IsDocumentCommandEnabled(unsigned int id, const CommandFacts& facts,
                                             const wchar_t** reason = nullptr);
