#pragma once
// The enable rules of the commands whose work lies in other subsystems, and the document's
// move of a part to the default position. What those subsystems know (support structures,
// the mouse mode, the current module, the 2D edit window) comes through IDocumentToolState.
#include <cstdint>

namespace CorvanCore {
class Part;
}

class IDocumentToolState {
public:
    virtual ~IDocumentToolState() = default;
    // The structure type of the part's support structure; -1 when it has none.
    virtual int32_t GetSupportStructureType(const CorvanCore::Part*) const { return -1; }
    // Whether the part's mesh carries a support, with or without a current surface.
    virtual bool HasSupport(const CorvanCore::Part*) const { return false; }
    // The kind of the active mouse mode (9: support editing) and its current tool
    // (1 point, 2 line, 3 gusset); -1 when there is none.
    virtual int32_t GetActiveMouseModeKind() const { return -1; }
    virtual int32_t GetActiveSupportTool() const { return -1; }
    // The application's current module (1: supports).
    virtual int32_t GetCurrentModule() const { return 0; }
    virtual bool IsSupport2DEditVisible() const { return false; }
};
// Not owned; null: no part has supports, no mouse mode, module 0.
void InstallDocumentToolState(IDocumentToolState* state);

// The structure types whose supports the point, line and gusset tools do not edit.
inline bool IsSupportToolStructureType(int32_t type)
{
    return type >= 0 && (type < 13 || type > 16);
}
