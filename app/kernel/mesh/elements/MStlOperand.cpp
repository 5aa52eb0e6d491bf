/*
 * Gives an operand of a record kind its own copy of the record and frees it again, while other
 * kinds only pass the pointer on.
 */
#include "kernel/mesh/elements/MStlOperand.h"

MStlOperand::MStlOperand(void* t, int32_t k)
{
    Assign(Borrowed(t, k));
}

MStlOperand& MStlOperand::Assign(const MStlOperand& source)
{
    if (&source == this)
        return *this;
    // Copy first: an allocation failure leaves this operand as it was.
    MStlOperandRecord* copy = nullptr;
    if (OwnsRecord(source.kind))
        copy = source.target ? new MStlOperandRecord(*static_cast<const MStlOperandRecord*>(source.target))
                             : new MStlOperandRecord();
    Reset();
    target = copy ? copy : source.target;
    kind = source.kind;
    return *this;
}

void MStlOperand::Reset()
{
    if (OwnsRecord(kind)) {
        delete static_cast<MStlOperandRecord*>(target);
        target = nullptr;
    }
    // With kind 0, a second Reset, such as the destructor's, frees nothing.
    kind = KIND_NONE;
}
