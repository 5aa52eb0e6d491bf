#pragma once
// What a mesh operator works on: a pointer and a kind code. Kinds 10 and 14 carry a small
// record of their own that the operand owns; every other kind points at an object that
// somebody else owns.
#include <cstdint>

class MStlBase;

struct MStlOperandRecord {
    int32_t first = 0;
    bool firstFlag = false;
    int32_t second = 0;
    bool secondFlag = false;
    int16_t third = 0;
};

class MStlOperand {
public:
    enum Kind : int32_t {
        KIND_NONE = 0,
        KIND_MESH = 1,
        KIND_TRIANGLE_LIST = 3,
        KIND_SURFACE = 6,
        KIND_RECORD = 10,
        KIND_FEATURE = 11,
        KIND_MARKED_TRIANGLES = 12,
        KIND_RECORD_OTHER = 14
    };

    MStlOperand() = default;
    // For the record kinds `target` is the record to copy (null: a zeroed one).
    MStlOperand(void* target, int32_t kind);
    MStlOperand(const MStlOperand& other) { Assign(other); }
    MStlOperand& operator=(const MStlOperand& other) { return Assign(other); }
    ~MStlOperand() { Reset(); }

    static bool OwnsRecord(int32_t kind) { return kind == KIND_RECORD || kind == KIND_RECORD_OTHER; }

    // A record kind gets a copy of the source's record of its own.
    MStlOperand& Assign(const MStlOperand& source);
    // Frees an owned record; the kind becomes 0. A pointed-at object is left alone.
    void Reset();

    MStlOperandRecord* GetRecord() const { return OwnsRecord(kind) ? static_cast<MStlOperandRecord*>(target) : nullptr; }
    MStlBase* GetMesh() const { return kind == KIND_MESH ? static_cast<MStlBase*>(target) : nullptr; }

    void* target = nullptr;
    int32_t kind = KIND_NONE;

private:
    // A view that owns nothing: its destructor must not free the caller's record.
    struct Borrowed;
};

struct MStlOperand::Borrowed : MStlOperand {
    Borrowed(void* t, int32_t k)
    {
        target = t;
        kind = k;
    }
    ~Borrowed()
    {
        target = nullptr;
        kind = KIND_NONE;
    }
};

// Base of the kernel's mesh operators.
class MOperatorBase {
public:
    MOperatorBase() = default;
    MOperatorBase(const MOperatorBase&) = delete;
    MOperatorBase& operator=(const MOperatorBase&) = delete;
    // The operand's own record goes with the operator.
    virtual ~MOperatorBase() = default;
    // Performs the operator; true on success.
    virtual bool Run() = 0;
    // False unless an operator says otherwise.
    virtual bool Query() const { return false; }
    // Nothing here; operators that keep an operand replace it by an empty one.
    virtual void ResetOperand() {}

    const MStlOperand& GetOperand() const { return m_operand; }
    void SetOperand(const MStlOperand& operand) { m_operand.Assign(operand); }

protected:
    MStlOperand m_operand;
};

// Base of the operators over one kind of kernel object (MStlBaseOperator for meshes).
template <class T>
class MOperator : public MOperatorBase {
public:
    using Target = T;
};

using MStlBaseOperator = MOperator<MStlBase>;
