// The quotation's snapshot names.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "document/tooling/ToolingFiles.h"
#include "model/scene/database/Database.h"
#include "tooling/quotation/PricoraCalc.h"

namespace {

TEST(QuotationSnapshots, NamesAreSnapThenTheSmallestFreeCounter)
{
    struct Case {
        std::vector<std::wstring> taken;
        const wchar_t* next;
    };
    // The bare name is tried first, then counters from 0, and gaps are filled: with snap and Snap1
    // taken the answer is snap0, not snap2. SNAP blocks snap, so case does not count.
    const Case cases[] = {
        {{}, L"snap"},
        {{L"snap"}, L"snap0"},
        {{L"SNAP"}, L"snap0"},
        {{L"snap", L"snap0"}, L"snap1"},
        {{L"snap", L"Snap1"}, L"snap0"},
        {{L"snap0", L"other"}, L"snap"},
    };
    for (const Case& c : cases) {
        MPricoraData data;
        for (const std::wstring& name : c.taken)
            data.snapshots.push_back({.name = name});
        EXPECT_EQ(data.NextSnapshotName(), c.next) << c.taken.size();
    }
    MPricoraData data;
    data.snapshots.push_back({.name = L"snap", .pictureSaved = true});
    // One snapshot named snap exists, so the new one becomes snap0 and its picture path is the
    // folder, a backslash, the name and .jpg. Its saved flag starts false although the existing
    // snapshot's is true.
    const MPricoraSnapshot made = data.PrepareSnapshot(L"C:\\quotes", L"Draft analysis");
    EXPECT_EQ(made.name, L"snap0");
    EXPECT_EQ(made.pictureFile, L"C:\\quotes\\snap0.jpg");
    EXPECT_EQ(made.description, L"Draft analysis");
    EXPECT_FALSE(made.pictureSaved);
}

// A part the person binds is measured at once; one bound while a quotation file is read
// keeps the measures the file brought.
TEST(QuotationBinding, APartBoundByThePersonIsMeasuredAtOnce)
{
    CorvanCore::Part part(doctest_support::CubeMesh(3));
    part.SetName(L"housing");
    MPricoraData data;
    // Without the second argument the part is bound but not measured, so deltaX keeps its initial
    // 0.
    data.Link(&part);
    EXPECT_EQ(data.Calculation().part.deltaX, 0) << "a file's part keeps the file's measures";
    // Unbinding first makes the next call a fresh binding of the same part.
    data.Link(nullptr);
    data.Link(&part, true);
    const CPricoraStlParameters& measured = data.Calculation().part;
    EXPECT_GT(measured.deltaX, 0);
    // A cube has equal edges, so the three measures must agree whatever their unit.
    EXPECT_EQ(measured.deltaX, measured.deltaY);
    EXPECT_EQ(measured.deltaX, measured.deltaZ);
    EXPECT_EQ(measured.projectName, L"housing");
    // Leaves the data without a pointer to the local part.
    data.Link(nullptr);
}

} // namespace
