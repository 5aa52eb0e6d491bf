#pragma once
// The create step of a primitive shape: one undoable step of kind 62 that adds the shape's
// body to the active data set as a new part; undo removes it again. A quotation with
// unsaved changes is asked about first (Cancel: no step at all).
#include <cstdint>

#include "model/operations/undo/OperationTemplates.h"
#include "tools/creation/CreatePartShapes.h"

namespace CorvanCore {
class Part;
}

namespace CreatePart {

// The main step shared by every block type: the new part, null when nothing was added.
CorvanCore::Part* RunCreateStep(const Parameters& p, bool& proceed);

} // namespace CreatePart

template <class P>
class OperationCreate : public CorvanCore::OperationUndoFileToAddParts<P> {
public:
    static constexpr int32_t kKind = 62;
    OperationCreate() : CorvanCore::OperationUndoFileToAddParts<P>(kKind) {}
    bool _PreOperation() override { return true; }
    bool _DoOperation() override
    {
        bool proceed = true;
        m_created = CreatePart::RunCreateStep(this->m_parameters, proceed);
        return proceed;
    }
    // The part the step added (null for a shape without a body or before the step).
    CorvanCore::Part* GetCreatedPart() const { return m_created; }

private:
    CorvanCore::Part* m_created = nullptr;
};

using OperationCreateShape = OperationCreate<CreatePart::Parameters>;
