#pragma once
// The direct mesh commands of the repair tools, besides the automatic run: inverting
// normals or marked triangles, clearing marks, deleting marked triangles, moving or copying
// them into a new part, merging parts, deleting shells, marking crossing triangles,
// dividing a part into one part per shell and uniting the triangles of parts. Each is one
// undoable action of its own kind, logged, with a history event and a status text per part.
// Shell work goes by the shell manager's mask in one walk of the mesh, whatever the number
// of shells.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/MMaterial.h"

namespace CorvanCore {
class Part;
}

namespace Corvan::Fix {

// The answer of the yes/no/cancel question with its apply-to-all box.
struct YesNoCancelAnswer {
    int button = 0; // IDYES, IDNO or IDCANCEL
    bool applyToAll = false;
};

// What the commands ask of the program around them; unset members take the defaults.
struct FixCommandServices {
    // The application's active module (1: the parts are worked on as given).
    std::function<int()> activeModule;
    // The question with its text and the captions of its two extra buttons. Default: the
    // prompter asks it with the yes/no/cancel buttons (kind "YesNoCancel"); an answer text
    // "all" ticks the apply-to-all box.
    std::function<YesNoCancelAnswer(const std::wstring& text, const std::wstring& yes, const std::wstring& no)>
        askYesNoCancel;
};
FixCommandServices& GetFixCommandServices();

// The part's record of its source file says it differs from the file.
void MarkPartChanged(CorvanCore::Part* part);

bool InvertNormalsOfParts(const std::vector<CorvanCore::Part*>& parts);
// The marks of every part and of its virtual copies are cleared afterwards, also where
// nothing was marked.
bool InvertMarkedTrianglesOfParts(const std::vector<CorvanCore::Part*>& parts);
bool UnmarkParts(const std::vector<CorvanCore::Part*>& parts);
// Every triangle colour of the running wizard's part, else of the active data set's selected
// parts, taken away as one undoable action; false when there was no part to clear.
bool ClearTriangleColors();
bool DeleteMarkedTrianglesOfParts(const std::vector<CorvanCore::Part*>& parts);
// Moves (keep false) or copies the marked triangles of each part with marks into a new
// part, which takes the colour block.
bool SeparateMarkedTriangles(const std::vector<CorvanCore::Part*>& parts, const MMaterial& colours, bool keep);
// All parts into one new part; false for fewer than two parts, a declined warning or a
// cancel (which undoes the merge so far).
bool FixTriangleMergeParts(const std::vector<CorvanCore::Part*>& parts);
// The listed shells (indices of the shell manager) removed from the part's mesh.
bool DeleteShells(const std::vector<uint32_t>& shells, CorvanCore::Part* part);
bool MarkIntersectingTriangles(CorvanCore::Part* part);
// Every part with two or more shells replaced by one part per shell.
bool DivideInShells(const std::vector<CorvanCore::Part*>& parts);
// Keeps the parts whose meshes can be united; for the others the user says whether to
// unite anyway (yes), or to leave the part out with its problem triangles marked (no).
// False on cancel or when no part is left.
bool ConfirmPartsForUnify(std::vector<CorvanCore::Part*>& parts);
// The union step of the automatic repair on the parts, under the history event type; an
// OperationResult as int (0 when refused or nothing is left to unite).
int UnifyParts(const std::vector<CorvanCore::Part*>& parts, int32_t historyEvent);

} // namespace Corvan::Fix
