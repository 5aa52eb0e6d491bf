/*
 * Checks who owns what an operand points to. An operand pairs a kind with a target: for kinds 10
 * and 14 the target is a private copy of a record, while for a mesh it is only borrowed. Assign,
 * copy and Reset must therefore duplicate or free records but leave meshes alone, also when an
 * operator holds the operand.
 */
#include <gtest/gtest.h>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlOperand.h"

namespace {

// The three numbers differ from each other, so a copy that mixes them up fails SameRecord.
MStlOperandRecord SampleRecord()
{
    MStlOperandRecord r;
    r.first = 7;
    r.firstFlag = true;
    r.second = -3;
    r.secondFlag = true;
    r.third = 12;
    return r;
}

bool SameRecord(const MStlOperandRecord& a, const MStlOperandRecord& b)
{
    return a.first == b.first && a.firstFlag == b.firstFlag && a.second == b.second &&
           a.secondFlag == b.secondFlag && a.third == b.third;
}

// Supplies only Run, so the tests see the base class's own Query and ResetOperand.
class Counting : public MOperatorBase {
public:
    bool Run() override { return true; }
};

} // namespace

TEST(MStlOperand, RecordKindsCopyIndependently)
{
    for (int32_t kind : {10, 14}) {
        SCOPED_TRACE(kind);
        MStlOperandRecord source = SampleRecord();
        MStlOperand a(&source, kind);
        ASSERT_NE(a.GetRecord(), &source); // the caller's record is copied, not adopted
        EXPECT_TRUE(SameRecord(*a.GetRecord(), source));
        MStlOperand b;
        b.Assign(a);
        ASSERT_NE(b.GetRecord(), a.GetRecord());
        b.GetRecord()->first = 99;
        b.GetRecord()->third = -1;
        EXPECT_EQ(a.GetRecord()->first, 7);
        EXPECT_EQ(a.GetRecord()->third, 12);
        MStlOperand c(b);
        EXPECT_EQ(c.GetRecord()->first, 99);
        EXPECT_NE(c.GetRecord(), b.GetRecord());
    }
    // A record kind without a source still gets a record, filled with defaults, so GetRecord is
    // not null.
    MStlOperand zeroed(nullptr, 10);
    ASSERT_NE(zeroed.GetRecord(), nullptr);
    EXPECT_TRUE(SameRecord(*zeroed.GetRecord(), MStlOperandRecord()));
}

TEST(MStlOperand, SelfAssignmentChangesNothing)
{
    MStlBase mesh;
    MStlOperandRecord source = SampleRecord();
    // Freeing the old record before copying would destroy the source here, as both are the same
    // object. The unchanged target pointer shows that nothing was reallocated.
    for (MStlOperand op : {MStlOperand(&mesh, 1), MStlOperand(&source, 10), MStlOperand(&source, 14)}) {
        void* before = op.target;
        const int32_t kind = op.kind;
        MStlOperand& self = op;
        op.Assign(self);
        EXPECT_EQ(op.target, before);
        EXPECT_EQ(op.kind, kind);
        if (op.GetRecord()) {
            EXPECT_TRUE(SameRecord(*op.GetRecord(), source));
        }
    }
}

TEST(MStlOperand, ResetFreesOnlyOwnedRecords)
{
    MStlBase mesh;
    MStlOperand empty;
    empty.Reset();
    EXPECT_EQ(empty.kind, 0);
    EXPECT_EQ(empty.target, nullptr);

    MStlOperand onMesh(&mesh, MStlOperand::KIND_MESH);
    EXPECT_EQ(onMesh.GetMesh(), &mesh);
    onMesh.Reset();
    EXPECT_EQ(onMesh.kind, 0);
    EXPECT_EQ(onMesh.target, &mesh); // the mesh is not the operand's
    // The pointer is still there, but GetMesh goes by the kind, which is now 0.
    EXPECT_EQ(onMesh.GetMesh(), nullptr);

    MStlOperandRecord r = SampleRecord();
    MStlOperand owned(&r, 14);
    owned.Reset();
    EXPECT_EQ(owned.kind, 0);
    EXPECT_EQ(owned.target, nullptr);

    // Replacing a record by a plain kind frees the record (the sanitizer sees any leak).
    MStlOperand replaced(&r, 10);
    replaced.Assign(MStlOperand(&mesh, 1));
    EXPECT_EQ(replaced.kind, 1);
    EXPECT_EQ(replaced.target, &mesh);
}

TEST(MOperatorBase, OperatorOwnsItsOperandRecord)
{
    MStlOperandRecord r = SampleRecord();
    auto* op = new Counting();
    // The temporary operand dies with this statement, so the operator must hold its own copy of
    // the record.
    op->SetOperand(MStlOperand(&r, 10));
    EXPECT_TRUE(SameRecord(*op->GetOperand().GetRecord(), r));
    EXPECT_FALSE(op->Query());
    op->ResetOperand();
    EXPECT_EQ(op->GetOperand().kind, 10); // the base hook keeps it
    delete op; // frees the record
}
