/*
 * Checks a 2D slice whose components live either in memory or as records in a temporary file. A
 * test fills a slice, takes its Text() as the reference, parks components, then loads them and
 * compares the text again, so both directions are covered by one string. Parking is refused while
 * an edit access is open. Opening an edit access also invalidates the stored copy, and the next
 * park then compares the content before it decides to write. Several components share one file,
 * which makes the order of the park calls fix the byte positions the tests compute.
 */
#include "slicing/layers/M2DSlice.h"

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "SliceFixtures.h"
#include "kernel/mesh/tests/StatusRecorder.h"
#include "platform/win/CodePage.h"

using namespace slicefixtures;

namespace {

// Reads through a stream of its own rather than the temp file's, so only bytes that have already
// reached the file are counted or compared.
std::vector<unsigned char> FileBytes(const M2DSliceTempFile& file)
{
    std::ifstream in(hvn::win::WideToUtf8(file.GetPath()), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int64_t FileSize(const M2DSliceTempFile::Ptr& file)
{
    return int64_t(FileBytes(*file).size());
}

// The cast to unsigned makes the shift well defined for negative values: -1234 is 0xFFFFFB2E and
// comes out as 2E FB FF FF. The result does not depend on the byte order of the machine running
// the test.
std::vector<unsigned char> LittleEndian(std::initializer_list<int32_t> values)
{
    std::vector<unsigned char> out;
    for (int32_t v : values)
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return out;
}

} // namespace

TEST(M2DSliceZRange, PlacementAndReportedZ)
{
    const M2DSlice fresh;
    EXPECT_EQ(fresh.GetZRange().height, int32_t(0xFEFEFEFE));
    EXPECT_EQ(fresh.GetZRange().thickness, 0);
    EXPECT_EQ(fresh.GetZRange().heightPlacement, 2);
    EXPECT_EQ(fresh.GetZRange().reportedZ, 1);
    EXPECT_TRUE(fresh.AreBoundsValid());
    EXPECT_TRUE(fresh.GetBounds().IsEmpty());
    // Empty bounds are inverted, with the minimum at the largest int32 and the maximum at the
    // smallest, so a plain min/max update with a first point sets both ends.
    EXPECT_EQ(fresh.GetBounds().minX, 2147483647);
    EXPECT_EQ(fresh.GetBounds().maxY, -2147483647 - 1);

    struct Case {
        int32_t height, thickness, placement, reported, lower, upper, value;
    };
    // Placement 0 makes the height the top of the layer, 1 its middle and 2 its bottom; 7 behaves
    // like 2. Reported 0 picks the upper Z, 2 the lower, 1 and also 9 the middle. Odd thicknesses
    // pin the rounding: 1000 with 3 gives 1000 - 3/2 = 999 up to 1002. For -1000 the layer is
    // -1001 to -998, and its middle -1999/2 truncates toward zero to -999.
    const Case cases[] = {
        {1000, 300, 0, 1, 700, 1000, 850},   {1000, 300, 1, 1, 850, 1150, 1000},
        {1000, 300, 2, 1, 1000, 1300, 1150}, {1000, 300, 7, 0, 1000, 1300, 1300},
        {1000, 300, 2, 2, 1000, 1300, 1000}, {1000, 3, 1, 1, 999, 1002, 1000},
        {-1000, 3, 1, 9, -1001, -998, -999},
    };
    for (const Case& c : cases) {
        const M2DSliceZRange r(c.height, c.thickness, c.placement, c.reported);
        EXPECT_EQ(r.lowerZ, c.lower) << c.height << " " << c.placement;
        EXPECT_EQ(r.upperZ, c.upper) << c.height << " " << c.placement;
        EXPECT_EQ(r.reportedValue, c.value) << c.height << " " << c.placement << " " << c.reported;
    }
}

TEST(M2DSliceVectorTypeInfo, NamesAndKernelCodes)
{
    // The position in this array is the type number, so the loop checks the lookup in both
    // directions.
    const wchar_t* names[] = {L"General",  L"Border",   L"BorderDown",   L"BorderUp",  L"BorderAdditional",
                              L"BorderAdditionalOutside", L"Hatching", L"HatchingDown", L"HatchingUp"};
    for (int32_t t = 0; t < 9; ++t) {
        EXPECT_STREQ(M2DSliceVectorTypeInfo::GetTypeName(t), names[t]);
        EXPECT_EQ(M2DSliceVectorTypeInfo::GetTypeFromName(names[t]), t);
    }
    // Names match case-sensitively, and an unknown or empty name falls back to type 0, just as an
    // out-of-range number falls back to "General" below.
    EXPECT_EQ(M2DSliceVectorTypeInfo::GetTypeFromName(L"border"), 0);
    EXPECT_EQ(M2DSliceVectorTypeInfo::GetTypeFromName(L""), 0);
    EXPECT_STREQ(M2DSliceVectorTypeInfo::GetTypeName(9), L"General");

    // Indexed by kernel code. Several codes share a type: 3 and 7 both give 3, 4 and 8 give 8, and
    // 6, 10 and 11 give 7. Code 12 and the far value 255 give 0.
    const int32_t typeOfCode[] = {0, 1, 6, 3, 8, 2, 7, 3, 8, 4, 7, 7, 0};
    for (int code = 0; code < 13; ++code)
        EXPECT_EQ(M2DSliceVectorTypeInfo::GetTypeFromKernelCode(uint8_t(code)), typeOfCode[code]) << code;
    EXPECT_EQ(M2DSliceVectorTypeInfo::GetTypeFromKernelCode(255), 0);
    // Indexed by type. The two tables are not inverses: type 0 is sent out as code 1, which reads
    // back as type 1, and types 4 and 5 share code 9, which reads back as 4.
    const uint16_t codeOfType[] = {1, 1, 5, 3, 9, 9, 2, 6, 4};
    for (int32_t t = 0; t < 9; ++t)
        EXPECT_EQ(M2DSliceVectorTypeInfo::GetKernelCode(t), codeOfType[t]) << t;
    // Outside the table's reach one way, not back the other.
    EXPECT_EQ(M2DSliceVectorTypeInfo::GetTypeFromKernelCode(
                  uint8_t(M2DSliceVectorTypeInfo::GetKernelCode(M2DSliceVectorTypeInfo::BorderAdditionalOutside))),
              M2DSliceVectorTypeInfo::BorderAdditional);

    // Equality has to cover the index array as well as the flags; each is changed alone here, with
    // b reset from a in between so that the second difference is due to the flags.
    M2DSliceVectorTypeInfo a, b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.indices[M2DSliceVectorTypeInfo::IndexScanPriority], -1);
    b.indices[M2DSliceVectorTypeInfo::IndexArea] = 4;
    EXPECT_NE(a, b);
    b = a;
    b.flags = M2DSliceVectorTypeInfo::IsYBlock;
    EXPECT_NE(a, b);
}

TEST(M2DSlice, ParkedComponentsWriteTheirRecordAndLoadBackEqual)
{
    // The height is part of each record's header, so a negative one also checks how its sign is
    // stored.
    M2DSlice slice(M2DSliceZRange(-1234));
    Fill(slice, 11, 6);
    const std::string before = Text(slice);
    const M2DSliceTempFile::Ptr file = M2DSliceTempFile::Create(1, 0);

    // This order fixes the file layout: contours at byte 0, then vectors, then points.
    ASSERT_TRUE(slice.GetContours().ParkInTempFile(file));
    ASSERT_TRUE(slice.GetVectors().ParkInTempFile(file));
    ASSERT_TRUE(slice.GetPoints().ParkInTempFile(file));
    EXPECT_FALSE(slice.GetContours().IsLoaded());
    EXPECT_EQ(slice.GetContours().GetLayer().GetCount(), 0u);
    EXPECT_EQ(slice.GetContours().GetCount(), 2u); // from the directory
    EXPECT_EQ(slice.GetVectors().GetCount(), 2u);

    // The records, little-endian, one after the other.
    std::vector<unsigned char> expected = {'C', 'o', 'n', 't', 'o', 'u', 'r', 's'};
    const auto height = LittleEndian({-1234});
    expected.insert(expected.end(), height.begin(), height.end());
    {
        // The slice's own layers are empty while parked, and loading them now would disturb the
        // state under test. A twin filled with the same arguments supplies the expected
        // coordinates instead.
        M2DSlice copy(M2DSliceZRange(-1234));
        Fill(copy, 11, 6);
        for (const M2DSliceContour* c = copy.GetContours().GetLayer().head; c; c = c->next) {
            const M2DSliceContourPoint* p = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, p = M2DSliceContour::Next(p)) {
                const auto xy = LittleEndian({p->x, p->y});
                expected.insert(expected.end(), xy.begin(), xy.end());
            }
        }
        const char vectors[] = "Vectors";
        // The length 7 leaves out the terminating zero, since the tag is stored without one and
        // the height follows directly.
        expected.insert(expected.end(), vectors, vectors + 7);
        expected.insert(expected.end(), height.begin(), height.end());
        // Only the first block's vectors are expected before the "Points" tag, so the second block
        // counted above adds no bytes to the record. Block and contour boundaries are not in the
        // file either; they come from the directory kept in memory.
        for (const M2DSliceVector& v : *copy.GetVectors().GetLayer().head) {
            const auto xy = LittleEndian({v.x1, v.y1, v.x2, v.y2});
            expected.insert(expected.end(), xy.begin(), xy.end());
        }
        const char points[] = "Points";
        expected.insert(expected.end(), points, points + 6);
        expected.insert(expected.end(), height.begin(), height.end());
    }
    const std::vector<unsigned char> bytes = FileBytes(*file);
    // Stops the test before std::equal could run past the end of a file that is too short.
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));
    // The point coordinates are checked only by size here, 1030 points of 8 bytes; their values
    // are covered by the text comparison after loading.
    EXPECT_EQ(bytes.size(), expected.size() + 1030 * 8);
    // The vector record starts where the contour record ends: 8 bytes of tag, 4 of height and 6
    // points of 8 bytes, which is byte 60.
    EXPECT_EQ(slice.GetVectors().GetPosition(), int64_t(8 + 4 + 6 * 8));

    // Loading brings back flags, vector types and items; a loaded component loads nothing.
    EXPECT_EQ(Text(slice), before);
    EXPECT_FALSE(slice.GetContours().LoadFromTempFile());
    EXPECT_TRUE(slice.GetContours().IsStoredCopyValid());

    // Parked again unchanged: nothing written.
    const int64_t size = FileSize(file);
    ASSERT_TRUE(slice.GetContours().ParkInTempFile(file));
    EXPECT_EQ(FileSize(file), size);
    // Changed to the same content: compared, not written; changed for real: written anew.
    slice.LoadContours();
    // Opening and releasing an access is enough to invalidate the stored copy, even though no
    // value changed.
    slice.EditContours().Release();
    EXPECT_FALSE(slice.GetContours().IsStoredCopyValid());
    ASSERT_TRUE(slice.GetContours().ParkInTempFile(file));
    EXPECT_EQ(FileSize(file), size);
    int32_t x = 0;
    {
        // The inner scope ends the access before the next park, which would be refused while it is
        // open.
        M2DSliceContoursAccess edit = slice.EditContours();
        x = ++edit->head->head->x;
    }
    ASSERT_TRUE(slice.GetContours().ParkInTempFile(file));
    // The changed contours are appended as a complete new record of 60 bytes. The old one stays in
    // place, so positions of other records in the file remain valid.
    EXPECT_EQ(FileSize(file), size + 8 + 4 + 6 * 8);
    ASSERT_TRUE(slice.LoadContours());
    EXPECT_EQ(slice.GetContours().GetLayer().head->head->x, x);

    // Empty components never park.
    M2DSlice empty;
    EXPECT_FALSE(empty.GetContours().ParkInTempFile(file));
    EXPECT_FALSE(empty.GetContours().GetTempFile());
    EXPECT_TRUE(empty.GetContours().IsLoaded());
}

// Records of several transfer buffers, whose items straddle the buffers' ends (the
// headers are 12 and 11 bytes long): written, compared and read back whole.
TEST(M2DSlice, RecordsLongerThanOneTransferBufferRoundTrip)
{
    M2DSlice slice(M2DSliceZRange(77));
    // The arguments give 90001 contour points and 70001 points. The odd counts and the header
    // lengths keep item boundaries from lining up with round buffer sizes.
    Fill(slice, 3, 90001, 70001);
    {
        M2DSliceVectorsAccess v = slice.EditVectors();
        M2DSliceVectorBlock* b = v->AddBlock();
        for (int32_t i = 0; i < 40001; ++i)
            b->push_back({i, -i, 2 * i, i ^ 0x5555});
    }
    const std::string before = Text(slice);
    const M2DSliceTempFile::Ptr file = M2DSliceTempFile::Create(8, 0);
    ASSERT_TRUE(slice.GetContours().ParkInTempFile(file));
    ASSERT_TRUE(slice.GetVectors().ParkInTempFile(file));
    ASSERT_TRUE(slice.GetPoints().ParkInTempFile(file));
    const int64_t size = FileSize(file);
    // The sum is 720020 bytes of contours, 640107 of vectors and 560018 of points. The 5 vectors
    // come from Fill, the 40001 from the block added above.
    EXPECT_EQ(size, (12 + 90001 * 8) + (11 + (5 + 40001) * 16) + (10 + 70001 * 8));

    // The big ring's last point sits at the end of the contour record.
    const M2DSliceStoredEntry& ring = slice.GetContours().GetDirectory().front();
    const std::vector<unsigned char> bytes = FileBytes(*file);
    const int64_t last = ring.position + int64_t(ring.count - 1) * 8;
    ASSERT_LE(last + 8, int64_t(bytes.size()));
    std::vector<unsigned char> lastPoint(bytes.begin() + last, bytes.begin() + last + 8);
    EXPECT_EQ(Text(slice), before);
    // Every reloaded ring is linked both ways all round.
    for (const M2DSliceContour* c = slice.GetContours().GetLayer().head; c; c = c->next) {
        const M2DSliceContourPoint* p = c->head;
        uint32_t k = 0;
        // Stops at the first next/previous pair that disagrees. Reaching pointCount and also
        // ending on the head shows that the ring closes after exactly that many points, not
        // earlier or later.
        for (; k < c->pointCount && M2DSliceContour::Next(p)->previous == p; ++k)
            p = M2DSliceContour::Next(p);
        EXPECT_EQ(k, c->pointCount);
        EXPECT_EQ(p, c->head);
    }
    // In a closed ring the point before the head is the last one, which must match the bytes read
    // directly from the file.
    const M2DSliceContourPoint* tail = M2DSliceContour::Previous(slice.GetContours().GetLayer().head->head);
    EXPECT_EQ(lastPoint, LittleEndian({tail->x, tail->y}));

    // Edited without a change: compared over every buffer, nothing written.
    slice.EditContours().Release();
    slice.EditVectors().Release();
    ASSERT_TRUE(slice.GetContours().ParkInTempFile(file));
    ASSERT_TRUE(slice.GetVectors().ParkInTempFile(file));
    EXPECT_EQ(FileSize(file), size);
    // A change in the last item of a long record is found and written.
    {
        M2DSliceVectorsAccess v = slice.EditVectors();
        // The very last integer of the record is changed, so a comparison that stopped before the
        // final buffer would miss it and leave the file size as it was.
        v->tail->back().y2 += 1;
    }
    ASSERT_TRUE(slice.GetVectors().ParkInTempFile(file));
    // One changed integer costs a whole new vector record, header included.
    EXPECT_EQ(FileSize(file), size + 11 + (5 + 40001) * 16);
    ASSERT_TRUE(slice.LoadVectors());
    EXPECT_EQ(slice.GetVectors().GetLayer().tail->back().y2, (40000 ^ 0x5555) + 1);
}

TEST(M2DSlice, CopyAssignAndAppend)
{
    // Height 500 with thickness 20 and placement 0 spans 480 to 500, which the copied range must
    // show as lowerZ 480.
    M2DSlice source(M2DSliceZRange(500, 20, 0, 0));
    Fill(source, 5);
    const std::string content = Text(source);

    // Onto a slice without height the whole Z range comes along; onto one with it stays.
    M2DSlice free;
    source.CopyTo(free);
    EXPECT_EQ(free.GetZRange().thickness, 20);
    EXPECT_EQ(free.GetZRange().lowerZ, 480);
    EXPECT_EQ(Text(free), content);
    // The target has the source's height because Text() includes the height; the thickness is not
    // part of the text, so the contents can match while the thickness stays 0.
    M2DSlice placed(M2DSliceZRange(500));
    Fill(placed, 9);
    source.CopyTo(placed);
    EXPECT_EQ(placed.GetZRange().thickness, 0);
    EXPECT_EQ(Text(placed), content);
    EXPECT_EQ(Text(source), content);
    const M2DSlice copied(source);
    // Text() takes a non-const slice, as it may have to load parked components.
    EXPECT_EQ(Text(const_cast<M2DSlice&>(copied)), content);

    // A move relinks and leaves the source's layers empty, its Z range as it was.
    M2DSlice moved(M2DSliceZRange(500));
    // Finding the same head pointer in the target proves that the contours were relinked and not
    // copied.
    const M2DSliceContour* first = source.GetContours().GetLayer().head;
    M2DSlice::Assign(moved, source, true);
    EXPECT_EQ(moved.GetContours().GetLayer().head, first);
    EXPECT_EQ(Text(moved), content);
    EXPECT_EQ(source.GetContours().GetLayer().GetCount(), 0u);
    EXPECT_EQ(source.GetPoints().GetLayer().GetCount(), 0u);
    EXPECT_EQ(source.GetZRange().thickness, 20);

    // Append adds after what is there, copied or moved; the Z ranges stay.
    M2DSlice a(M2DSliceZRange(1)), b(M2DSliceZRange(2));
    Fill(a, 1);
    Fill(b, 2);
    // Counted beforehand, because the append calls change a, and the moving one also empties b.
    const uint32_t na = a.GetContours().GetCount(), nb = b.GetContours().GetCount();
    M2DSlice::AppendCopy(a, b);
    EXPECT_EQ(a.GetContours().GetCount(), na + nb);
    EXPECT_EQ(b.GetContours().GetCount(), nb);
    M2DSlice::Append(a, b, true);
    EXPECT_EQ(a.GetContours().GetCount(), na + 2 * nb);
    // Each Fill gives two vector blocks: two of a's own, two copied from b and two moved from it.
    EXPECT_EQ(a.GetVectors().GetCount(), 6u);
    EXPECT_EQ(b.GetContours().GetCount(), 0u);
    EXPECT_EQ(a.GetHeight(), 1);
    EXPECT_EQ(b.GetHeight(), 2);

    // A cleared slice is empty and has no height.
    a.Clear();
    EXPECT_EQ(Text(a), "h" + std::to_string(int32_t(0xFEFEFEFE)) + "||||");
}

TEST(M2DSlice, BoundsCoverEveryComponentAndFollowChanges)
{
    M2DSlice slice(M2DSliceZRange(0));
    slice.UpdateBounds();
    EXPECT_TRUE(slice.GetBounds().IsEmpty());
    {
        M2DSliceContoursAccess c = slice.EditContours();
        c->AddContour()->AddPoint(5, 6);
    }
    EXPECT_FALSE(slice.AreBoundsValid());
    {
        M2DSliceVectorsAccess v = slice.EditVectors();
        v->AddBlock()->push_back({-10, 0, 3, 40});
    }
    {
        M2DSlicePointsAccess p = slice.EditPoints();
        p->AddBlock()->push_back({7, -20});
    }
    {
        M2DSliceContoursAccess a = slice.EditAdditionalContours();
        a->AddContour()->AddPoint(100, 1);
    }
    // Parked components are loaded to be measured.
    ASSERT_TRUE(slice.GetVectors().ParkInTempFile(M2DSliceTempFile::Create(2, 0)));
    slice.UpdateBounds();
    EXPECT_TRUE(slice.AreBoundsValid());
    // The order is minX, maxX, minY, maxY. Each component but the first supplies a limit: -10 and
    // 40 come from the vector, 100 from the additional contour and -20 from the point. Leaving one
    // of these three out would change the result.
    EXPECT_EQ(slice.GetBounds(), (M2DSliceBounds{-10, 100, -20, 40}));
}

TEST(M2DSlice, OpenEditAccessesKeepComponentsInMemory)
{
    M2DSlice slice(M2DSliceZRange(3));
    Fill(slice, 3);
    const M2DSliceTempFile::Ptr file = M2DSliceTempFile::Create(3, 0);
    M2DSliceContoursAccess edit = slice.EditContours();
    EXPECT_EQ(slice.GetContours().GetLockCount(), 1);
    EXPECT_FALSE(slice.GetContours().ParkInTempFile(file));
    EXPECT_TRUE(slice.GetContours().IsLoaded());
    // Releasing both clears the handle and lowers the lock count; at zero the same park call
    // succeeds.
    ReleaseSliceContoursAccess(edit);
    EXPECT_FALSE(edit);
    EXPECT_EQ(slice.GetContours().GetLockCount(), 0);
    EXPECT_TRUE(slice.GetContours().ParkInTempFile(file));
}

TEST(M2DSlice, StreamedComponentsReadItemByItem)
{
    M2DSlice slice(M2DSliceZRange(77));
    const M2DSliceTempFile::Ptr file = M2DSliceTempFile::Create(4, 0);
    M2DSliceComponentVectors& vectors = slice.GetVectors();
    // Streaming has a fixed order: begin on a file, add an entry, then add items, which go to the
    // entry added last.
    ASSERT_TRUE(vectors.BeginOnDisk(file));
    const uint32_t e = vectors.AddStoredEntry();
    vectors.GetStoredEntry(e).vectorType = VectorType(8);
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t v[4] = {i, i + 1, i + 2, i + 3};
        ASSERT_TRUE(vectors.AddStoredItem(v));
    }
    EXPECT_EQ(vectors.GetCount(), 1u);
    int32_t read[4];
    ASSERT_TRUE(vectors.ReadStoredItem(0, 2, read));
    EXPECT_EQ(std::vector<int32_t>(read, read + 4), (std::vector<int32_t>{2, 3, 4, 5}));
    // Item 3 is one past the three stored, and entry 1 does not exist; both reads must fail rather
    // than return neighbouring bytes.
    EXPECT_FALSE(vectors.ReadStoredItem(0, 3, read));
    EXPECT_FALSE(vectors.ReadStoredItem(1, 0, read));

    // Another record appended in between ends the stream.
    M2DSlice other(M2DSliceZRange(78));
    Fill(other, 1);
    // A streamed entry's items have to lie one after the other in the file, so once another record
    // occupies the end no further item can join them.
    ASSERT_TRUE(other.GetPoints().ParkInTempFile(file));
    const int32_t more[4] = {9, 9, 9, 9};
    EXPECT_FALSE(vectors.AddStoredItem(more));

    ASSERT_TRUE(slice.LoadVectors());
    const M2DSliceVectorBlock* b = vectors.GetLayer().head;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetVectorType().type, 8);
    // The refused item must not have been counted, otherwise the load would expect four.
    EXPECT_EQ(b->size(), 3u);
    EXPECT_EQ((*b)[1], (M2DSliceVector{1, 2, 3, 4}));
}

using M2DSliceFailures = ChildTest;

TEST_F(M2DSliceFailures, AFailedParkKeepsTheDataAndWarns)
{
    InChild([] {
        StatusRecorder status;
        M2DSlice slice(M2DSliceZRange(10));
        Fill(slice, 10, 20000);
        const std::string before = Text(slice);
        const M2DSliceTempFile::Ptr file = M2DSliceTempFile::Create(5, 0);
        // A file size limit stands in for a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // 20000 contour points need 12 + 160000 bytes, well over the 65536 allowed, so the write
        // fails partway through the record.
        const rlimit limit{65536, 65536};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        EXPECT_FALSE(slice.GetContours().ParkInTempFile(file));
        EXPECT_TRUE(slice.GetContours().IsLoaded());
        // A partly written record must not count as a stored copy, or a later park could drop the
        // only good data.
        EXPECT_FALSE(slice.GetContours().IsStoredCopyValid());
        EXPECT_EQ(Text(slice), before);
        ASSERT_EQ(status.warnings.size(), 1u);
        EXPECT_NE(status.warnings[0].find(L"could not be written"), std::wstring::npos);
        // A small component still fits into a file of its own.
        EXPECT_TRUE(slice.GetAdditionalContours().ParkInTempFile(M2DSliceTempFile::Create(5, 1)));
        EXPECT_EQ(Text(slice), before);
    });
}

TEST_F(M2DSliceFailures, ADamagedRecordLoadsNothingAndWarns)
{
    InChild([] {
        StatusRecorder status;
        M2DSlice slice(M2DSliceZRange(10));
        Fill(slice, 10);
        const M2DSliceTempFile::Ptr file = M2DSliceTempFile::Create(6, 0);
        ASSERT_TRUE(slice.GetContours().ParkInTempFile(file));
        ASSERT_TRUE(slice.GetVectors().ParkInTempFile(file));
        // Its stream is closed once 20 other files were used, so the next read sees the disk.
        std::vector<M2DSliceTempFile::Ptr> others;
        // The vector keeps the created files alive, and its growing size gives each a new number,
        // so a second call uses 20 further files.
        auto evict = [&others] {
            M2DSliceTempFile::Lock lock = M2DSliceTempFile::LockRegistry();
            for (int i = 0; i < 20; ++i)
                ASSERT_TRUE((others.emplace_back(M2DSliceTempFile::Create(7, uint32_t(others.size()))))->Access());
        };
        evict();
        // While the stream is open, buffered bytes could hide the damage done through the second
        // stream below.
        ASSERT_FALSE(file->HasStream());
        {
            // Opening for both input and output keeps the existing content; output alone would
            // truncate the file.
            std::fstream f(hvn::win::WideToUtf8(file->GetPath()), std::ios::binary | std::ios::in | std::ios::out);
            f.seekp(0);
            f.write("Kontours", 8); // letters
        }
        EXPECT_FALSE(slice.LoadContours());
        EXPECT_EQ(slice.GetContours().GetLayer().GetCount(), 0u);
        ASSERT_EQ(status.warnings.size(), 1u);
        EXPECT_NE(status.warnings[0].find(L"could not be read back"), std::wstring::npos);

        // A short file: the vectors' items are cut off.
        evict();
        // Twenty bytes leave the 11-byte header intact and only 9 of the first vector's 16 bytes,
        // so the tag check passes and the reading of items has to notice the end.
        ASSERT_EQ(::truncate(hvn::win::WideToUtf8(file->GetPath()).c_str(), slice.GetVectors().GetPosition() + 20),
                  0);
        EXPECT_FALSE(slice.LoadVectors());
        EXPECT_EQ(slice.GetVectors().GetLayer().GetCount(), 0u);
        EXPECT_EQ(status.warnings.size(), 2u);
    });
}

// The closed-contour query brings parked contours back but counts as no edit; any opened
// access does, even one that changes nothing; nested accesses unwind the count.
TEST(M2DSlice, ContourQueryLoadsWithoutMarkingAndAccessesNest)
{
    // With no contours the answer is true, and asking must not mark the slice as changed.
    M2DSlice empty(M2DSliceZRange(1));
    EXPECT_TRUE(empty.IsUnchanged());
    EXPECT_TRUE(empty.AllContoursClosed());
    EXPECT_TRUE(empty.IsUnchanged());

    M2DSlice slice(M2DSliceZRange(2));
    // Filled without an access, so that the slice still counts as unchanged.
    AddRing(slice.GetContours().GetLayer(), 0, 0, 5, true, true, VectorType(1));
    // Only this middle ring differs in its second flag, and it alone makes the query answer false.
    AddRing(slice.GetContours().GetLayer(), 50, 0, 5, true, false, VectorType(1));
    AddRing(slice.GetContours().GetLayer(), 99, 0, 5, true, true, VectorType(1));
    const M2DSliceTempFile::Ptr file = M2DSliceTempFile::Create(5, 0);
    ASSERT_TRUE(slice.GetContours().ParkInTempFile(file));
    ASSERT_FALSE(slice.GetContours().IsLoaded());
    EXPECT_FALSE(slice.AllContoursClosed());
    EXPECT_TRUE(slice.GetContours().IsLoaded());
    EXPECT_EQ(slice.GetContours().GetLayer().GetCount(), 3u);
    EXPECT_TRUE(slice.IsUnchanged());
    // The loaded contours still match their record, so parking them again needs no write.
    EXPECT_TRUE(slice.GetContours().IsStoredCopyValid());
    EXPECT_EQ(slice.GetContours().GetLockCount(), 0);

    // Parked again, an access brings the contours back before the caller sees them.
    ASSERT_TRUE(slice.GetContours().ParkInTempFile(file));
    M2DSliceContoursAccess outer = slice.EditContours();
    EXPECT_EQ(outer->GetCount(), 3u);
    // The slice counts as changed from the moment the access opens, not when it is released or a
    // value is written.
    EXPECT_FALSE(slice.IsUnchanged());
    EXPECT_FALSE(slice.GetContours().IsStoredCopyValid());
    {
        M2DSliceContoursAccess inner = slice.EditContours();
        EXPECT_EQ(slice.GetContours().GetLockCount(), 2);
        ReleaseSliceContoursAccess(inner);
        EXPECT_EQ(slice.GetContours().GetLockCount(), 1);
    }
    ReleaseSliceContoursAccess(outer);
    EXPECT_EQ(slice.GetContours().GetLockCount(), 0);

    // Every component's edit counts.
    M2DSlice vectors(M2DSliceZRange(3));
    // The earlier edits went through contours; vectors must mark their slice too, even without an
    // item.
    vectors.EditVectors().Release();
    EXPECT_FALSE(vectors.IsUnchanged());
}
