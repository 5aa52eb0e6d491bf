// The proxy's records per unique part: handed over, updated into a copy, compared by order
// line, withdrawn.
#include <gtest/gtest.h>

#include "ordrixproxy/OrdrixProxy.h"

namespace {

TEST(OrdrixProxyTest, ACopyFollowsTheProxysRecordOnUpdate)
{
    // Only the addresses of these two variables matter: the proxy looks its records up by part
    // pointer, so two equal ints still stand for two different parts.
    const int part = 0, other = 0;
    // The records sit behind free functions and not in an object of this test, so leftovers are
    // cleared first.
    ORDRIX::ClearORDRIXOrderedPartInfos();
    ORDRIX::OrdrixOrderedPartInfo line(12, 3);
    line.SetCustomer(L"Acme");
    line.SetQuantities(10, 4, 6, 1, 1);
    ORDRIX::SetORDRIXOrderedPartInfo(&part, line);
    EXPECT_TRUE(ORDRIX::HasORDRIXOrderedPartInfo(&part));
    EXPECT_FALSE(ORDRIX::HasORDRIXOrderedPartInfo(&other));
    EXPECT_EQ(ORDRIX::GetORDRIXOrderedPartInfo(&other), nullptr);

    ORDRIX::OrdrixOrderedPartInfo copy(-1, -1);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_FALSE(copy.HasSameDataSource(&line)) << "the empty record has no source";
    copy.Update(&part);
    EXPECT_EQ(copy.GetCustomer(), L"Acme");
    EXPECT_EQ(copy.GetQuantityToPrint(), 4);
    EXPECT_TRUE(copy.HasSameDataSource(&line));
    EXPECT_FALSE(copy.HasSameDataSource(nullptr));
    // 12/3 against 12/4: one differing number is enough to make it another source.
    const ORDRIX::OrdrixOrderedPartInfo otherLine(12, 4);
    EXPECT_FALSE(copy.HasSameDataSource(&otherLine));

    // The due date is known only once given.
    EXPECT_FALSE(copy.IsDueDateKnown());
    EXPECT_EQ(copy.GetDueDate(), L"");
    line.SetDueDate(L"2027-01-15");
    // The record is handed over again under the same key, and the copy is checked for the date
    // after its next Update.
    ORDRIX::SetORDRIXOrderedPartInfo(&part, line);
    copy.Update(&part);
    EXPECT_TRUE(copy.IsDueDateKnown());
    EXPECT_EQ(copy.GetDueDate(), L"2027-01-15");

    ORDRIX::RemoveORDRIXOrderedPartInfo(&part);
    copy.Update(&part);
    EXPECT_EQ(copy.GetCustomer(), L"Acme") << "without the proxy's record the copy keeps its own";
    EXPECT_FALSE(ORDRIX::HasORDRIXOrderedPartInfo(&part));
}

} // namespace
