#pragma once
// The split of parts by the colours of their triangles: each part whose triangles carry
// more than one colour is replaced by one part per colour (its triangles, their colours, the
// part's placement, its name made unique), selected; a part of one colour stays as it is.
// The command runs it as one undoable operation (kind 309) on the selected parts.
#include <vector>

namespace CorvanCore {
class Part;
}

namespace DocumentParts {

// The operation's main step; true when at least one part was split.
bool SplitPartsByColour(const std::vector<CorvanCore::Part*>& parts);
// The main step as the split operation's service.
void InstallSplitByColour(bool install);
// The command: the selected parts of the active data set, split under one undo step;
// false when nothing was split (no selection, a refused contract, one colour each).
bool SplitSelectedPartsByColour();

} // namespace DocumentParts
