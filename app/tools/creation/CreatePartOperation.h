#pragma once
// The create step of a primitive shape: one undoable step of kind 62 that adds the shape's
// body to the active data set as a new part; undo removes it again. A quotation with
// unsaved changes is asked about first (Cancel: no step at all); while the document holds
// quotation data the shape starts a new project of its own.
#include <cstdint>

#include "model/operations/undo/OperationTemplates.h"
#include "tools/creation/CreatePartShapes.h"

namespace CorvanCore {
class Part;
}

namespace CreatePart {

// Before the step is recorded: the quotation's save question, then, under a quotation, the
// project's own question and a new project. The new project empties the undo history, so
// it must run before the step's entry exists. False: no step.
bool PrepareCreateStep();
// The main step shared by every block type: the new part, null when nothing was added.
CorvanCore::Part* RunCreateStep(const Parameters& p);

} // namespace CreatePart

template <class P>
class OperationCreate : public CorvanCore::OperationUndoFileToAddParts<P> {
public:
    static constexpr int32_t kKind = 62;
    OperationCreate() : CorvanCore::OperationUndoFileToAddParts<P>(kKind) {}
    bool _PreOperation() override { return CreatePart::PrepareCreateStep(); }
    bool _DoOperation() override
    {
        m_created = CreatePart::RunCreateStep(this->m_parameters);
        return true;
    }
    // The part the step added (null for a shape without a body or before the step).
    CorvanCore::Part* GetCreatedPart() const { return m_created; }

private:
    CorvanCore::Part* m_created = nullptr;
};

using OperationCreateShape = OperationCreate<CreatePart::Parameters>;
