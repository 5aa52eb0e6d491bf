/*
 * Drives the load and write sequences of I2DSliceIO with a scripted reader and a stack that counts
 * its begin and abort calls. A load opens the file, reads the header, begins the stack, pulls
 * layers until ReadLayer returns false, then runs EndOfReading and CloseFinish. The tests make
 * single steps fail or cancel and check what the stack holds afterwards. The write test records
 * what reaches the header and layer calls, and the factory test covers creation by format code.
 */
#include "platform/tests/TempFolder.h"
#include "slicing/layers/I2DSliceIO.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "common/progress/MProgress.h"
#include "platform/win/CodePage.h"
#include "slicing/layers/M2DSliceBuildHelpers.h"
#include "slicing/layers/M2DSliceStack.h"

namespace {

// A reader that plays a script instead of parsing a format.
class ScriptedReader : public I2DSliceIO {
public:
    bool headerOk = true;
    bool endOk = true;
    bool finishOk = true;
    int layers = 5;
    // The default -1 never cancels, because the count it is compared with is at least 1 by then.
    int cancelAfter = -1;
    bool openContour = false;
    // Layers delivered so far. Nothing sets it back, so a reader object is good for one load.
    int read = 0;
    // Starts true, so a test that expects false also proves that CloseFinish ran.
    bool fileOpenAtFinish = true;

    bool WriteHeader(const void*) override { return true; }
    bool WriteLayer(const std::vector<bool>&, int32_t, const std::vector<M2DSlice*>&) override { return true; }
    bool ReadHeader(ITarget2DSlices*) override { return headerOk; }
    bool ScanLayer(M2DSliceLayerSummary&, ITarget2DSlices*, bool) override { return false; }
    bool EndOfReading(ITarget2DSlices*) override { return endOk; }
    bool CloseFinish() override
    {
        fileOpenAtFinish = GetFile().IS_OPEN();
        return finishOk;
    }
    bool ReadLayer(M2DSlice& slice, ITarget2DSlices*, bool) override
    {
        // Returning false here is how the script says that no layer is left; it is not treated as
        // an error.
        if (read == layers)
            return false;
        ++read;
        // Heights follow the count: five layers lie at 100, 200, 300, 400 and 500.
        slice.SetZRange(M2DSliceZRange(read * 100));
        M2DSliceContoursAccess c = slice.EditContours();
        // A counter-clockwise square with a collinear extra point on its first edge.
        M2DSliceContour* square = c->AddContour();
        for (auto [x, y] : {std::pair{0, 0}, {500, 0}, {1000, 0}, {1000, 1000}, {0, 1000}})
            square->AddPoint(x, y);
        // The flag and the point direction are both the opposite of what the load should leave
        // behind, so the tests can see them being corrected.
        square->outer = 0;
        if (openContour) {
            M2DSliceContour* open = c->AddContour();
            open->closed = 0;
            for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {20, 0}})
                open->AddPoint(x, y);
        }
        // The flag is raised while this layer is still returned as good, so the layer that
        // triggers the cancel is kept.
        if (read == cancelAfter)
            MProgress::SetAbortFlag(true);
        return true;
    }
};

class CountingStack : public M2DSliceStack {
public:
    int begun = 0, aborted = 0;
    bool BeginSlices() override
    {
        ++begun;
        return true;
    }
    // Counts without calling the base class, so an aborted load leaves its slices in the stack for
    // the tests to count.
    bool AbortSlices() override
    {
        ++aborted;
        return true;
    }
};

class ReadSequence : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_folder.File("layers");
        // The sequence opens a real file, so one must exist, but the scripted reader never looks
        // at its content.
        std::ofstream(m_path) << "layers";
        stack.SetCachingStrategy(M2DSliceStack::NoTempFiles);
    }
    void TearDown() override
    {
        // The abort flag is shared beyond this fixture; left set by the cancel test, it would stop
        // later loads.
        MProgress::ResetAbortFlag();
    }
    MFileName Name() const { return MFileName(hvn::win::Utf8ToWide(m_path).c_str()); }

    testsupport::TempFolder m_folder{"slice-io-"};
    std::string m_path;
    CountingStack stack;
    ScriptedReader reader;
};

TEST_F(ReadSequence, ReadsEveryLayerTidiedAndOriented)
{
    EXPECT_TRUE(LoadSlicesFromFile(&reader, stack, Name()));
    ASSERT_EQ(stack.GetSliceCount(), 5u);
    EXPECT_EQ(stack.begun, 1);
    EXPECT_EQ(stack.aborted, 0);
    M2DSliceContoursAccess c = stack.GetSlice(4)->EditContours();
    ASSERT_EQ(c->GetCount(), 1u);
    // The five points become four: (500, 0) lies on the line from (0, 0) to (1000, 0) and is
    // dropped.
    EXPECT_EQ(c->head->pointCount, 4u); // thinned
    EXPECT_EQ(c->head->outer, 1);      // by nesting
    EXPECT_GT(c->head->GetArea(), 0);  // and made clockwise
    EXPECT_FALSE(reader.GetFile().IS_OPEN());
    EXPECT_FALSE(LoadSlicesFromFile(nullptr, stack, Name()));
}

TEST_F(ReadSequence, FailedHeaderTouchesNoTarget)
{
    reader.headerOk = false;
    EXPECT_FALSE(LoadSlicesFromFile(&reader, stack, Name()));
    EXPECT_EQ(stack.begun, 0);
    EXPECT_EQ(stack.aborted, 0);
    EXPECT_EQ(stack.GetSliceCount(), 0u);
    ScriptedReader missing;
    // Here the open itself fails, and that too must happen before the stack is begun.
    EXPECT_FALSE(LoadSlicesFromFile(&missing, stack, MFileName(L"/nonexistent/dir/file.sli")));
    EXPECT_EQ(stack.begun, 0);
}

TEST_F(ReadSequence, CancelAfterTheThirdLayerKeepsThreeSlices)
{
    reader.cancelAfter = 3;
    // A cancelled load reports false but is not an abort: the finished slices stay and the file is
    // closed.
    EXPECT_FALSE(LoadSlicesFromFile(&reader, stack, Name()));
    EXPECT_EQ(stack.GetSliceCount(), 3u);
    EXPECT_FALSE(reader.fileOpenAtFinish);
    EXPECT_FALSE(reader.GetFile().IS_OPEN());
    EXPECT_EQ(stack.aborted, 0);
}

TEST_F(ReadSequence, FailingEndOrFinishAborts)
{
    // Exactly one of the two closing steps fails in each pass, and each alone must cause a single
    // abort after the five layers were read.
    for (bool endFails : {true, false}) {
        CountingStack target;
        ScriptedReader r;
        r.endOk = !endFails;
        r.finishOk = endFails;
        EXPECT_FALSE(LoadSlicesFromFile(&r, target, Name()));
        EXPECT_EQ(target.aborted, 1);
        EXPECT_EQ(target.GetSliceCount(), 5u);
    }
}

TEST_F(ReadSequence, OpenContoursBecomeVectorsOnlyWhenAsked)
{
    reader.openContour = true;
    reader.convertOpenContours = true;
    EXPECT_TRUE(LoadSlicesFromFile(&reader, stack, Name()));
    M2DSlice* s = stack.GetSlice(0);
    EXPECT_EQ(s->EditContours()->GetCount(), 0u);
    M2DSliceVectorsAccess v = s->EditVectors();
    size_t vectors = 0;
    for (const M2DSliceVectorBlock* b = v->head; b; b = b->next)
        vectors += b->size();
    // The closed square is converted as well, and before thinning: its five points give five
    // vectors including the closing side, and the three open points give two.
    EXPECT_EQ(vectors, 5u + 2u);

    CountingStack other;
    other.SetCachingStrategy(M2DSliceStack::NoTempFiles);
    ScriptedReader keep;
    keep.openContour = true;
    EXPECT_TRUE(LoadSlicesFromFile(&keep, other, Name()));
    M2DSliceContoursAccess c = other.GetSlice(0)->EditContours();
    ASSERT_EQ(c->GetCount(), 2u);
    EXPECT_EQ(c->tail->pointCount, 3u); // not thinned
}

TEST(SliceIOFactory, UnknownCodesGiveNothingAndRegisteredOnesTheirObject)
{
    for (int16_t code : {1, 2, 5, 47})
        EXPECT_EQ(I2DSliceIO::Create(code), nullptr) << code;
    I2DSliceIO::RegisterFormat(-7, [] { return std::make_unique<ScriptedReader>(); });
    auto made = I2DSliceIO::Create(-7);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<ScriptedReader*>(made.get()), nullptr);
    EXPECT_EQ(made->header.divisor, 1);
    // The largest int32_t, so that the first coordinate taken into a minimum replaces it.
    EXPECT_EQ(made->header.xMin, 2147483647);
    EXPECT_DOUBLE_EQ(made->GetFileScale(), 10000.0);
}

// A writer that records what the write sequence hands it.
class RecordingWriter : public ScriptedReader {
public:
    std::vector<int32_t> zs;
    bool headerSeenWritten = false;
    int32_t layerCountAtHeader = -1;
    bool WriteHeader(const void*) override
    {
        // Captured inside the call, to prove that the written state and the layer count are set
        // before the header goes out.
        headerSeenWritten = IsWritten();
        layerCountAtHeader = header.layerCount;
        return true;
    }
    bool WriteLayer(const std::vector<bool>& order, int32_t z, const std::vector<M2DSlice*>& slices) override
    {
        EXPECT_EQ(order.size(), slices.size());
        zs.push_back(z);
        return true;
    }
};

TEST_F(ReadSequence, WriteSequenceFillsTheHeaderFromTheStack)
{
    // Added from the top down, at 150, 100 and 50, so the ascending heights expected below show
    // that the slices are put in order.
    for (int i = 3; i >= 1; --i) {
        M2DSlice s(M2DSliceZRange(i * 50));
        M2DSliceContour* c = s.EditContours()->AddContour();
        c->AddPoint(-i, 0);
        c->AddPoint(0, 2 * i);
        stack.AddSlice(s, true);
    }
    RecordingWriter w;
    ASSERT_TRUE(w.WriteSlices(stack, Name()));
    EXPECT_TRUE(w.headerSeenWritten);
    EXPECT_EQ(w.layerCountAtHeader, 3);
    EXPECT_EQ(w.zs, (std::vector<int32_t>{50, 100, 150}));
    // The extremes come from the slice with i = 3, whose points are (-3, 0) and (0, 6).
    EXPECT_EQ(w.header.xMin, -3);
    EXPECT_EQ(w.header.yMax, 6);
    EXPECT_EQ(w.header.zMin, 50);
    EXPECT_EQ(w.header.zMax, 150);
    // A written object refuses every read step.
    EXPECT_FALSE(w.ReadHeaderStep(&stack));
}

} // namespace
