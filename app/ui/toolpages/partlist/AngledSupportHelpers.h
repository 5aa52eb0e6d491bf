#pragma once
// What the interactive translate tool and the support pages share while angled supports are
// placed (mouse mode 64): the translate context, the reference a part's support keeps, and
// ending or checking the mode.
#include <cstdint>
#include <functional>

#include "kernel/geometry/MMPoint.h"
#include "model/scene/items/ItemInterfaces.h"

class ManagerInteractiveTranslate;

namespace CorvanCore {
class Part;
}

namespace AngledSupport {

// The angled-support reference a part's support keeps: its extent, whether a placing uses
// it already and the offsets its record holds (taken only with the offset flag).
struct Reference {
    CorvanCore::IntegerBox box;
    bool inUse = false;
    bool hasOffsets = false;
    int32_t offsets[3] = {0, 0, 0};
};

// The reference of a part's support; null without one. The support model fills it.
using ReferenceLookup = std::function<Reference*(CorvanCore::Part* part)>;
ReferenceLookup& ReferenceOfPart();
// The angled-support state a support-parameters page reports (0: none). The support editing
// fills it.
std::function<int32_t()>& SupportParametersAngledState();

// The translate tool's context while the mode places angled supports.
struct TranslateContext {
    bool active = false;
    Reference* target = nullptr;
    // Where the translation starts, and the top of the reference's box.
    MMPoint3d<int32_t> referencePoint{0, 0, 0};
    int32_t topZ = 0;
    // The handles of the translation; not owned, may be null.
    ManagerInteractiveTranslate* manager = nullptr;
};

} // namespace AngledSupport

// Mode 64 leaves the mouse manager's stack; the context (may be null) is finished: the
// interactive translate dialog hidden, the handles' work ended, the overlays refreshed; the
// dialog's window goes.
void EndAngledSupportMode(AngledSupport::TranslateContext* context);
// The reference of the active data set's first part when no placing uses it yet; it becomes
// the context's target, the reference point the middle of its X and Y extent moved by the
// offsets, at the Z offset. Null otherwise.
AngledSupport::Reference* FindAngledSupportTarget(AngledSupport::TranslateContext& context);
// Whether the context is active; an active one without a target or without a page in an
// angled-support state ends the mode.
bool CheckAngledSupportMode(AngledSupport::TranslateContext* context);
