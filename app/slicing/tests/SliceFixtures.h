#pragma once
// Slices with known content for the slice and stack tests, a text form of everything a
// slice holds, and a child process for tests of process-wide state.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "slicing/layers/M2DSlice.h"

namespace slicefixtures {

inline M2DSliceVectorTypeInfo VectorType(int32_t type, int16_t model = -1, uint8_t flags = 0)
{
    M2DSliceVectorTypeInfo t;
    t.type = type;
    t.indices[M2DSliceVectorTypeInfo::IndexModel] = model;
    t.flags = flags;
    return t;
}

// A square ring of `n` points around (cx, cy).
inline void AddRing(M2DSliceContourLayer& layer, int32_t cx, int32_t cy, uint32_t n, bool outer, bool closed,
                    const M2DSliceVectorTypeInfo& type)
{
    M2DSliceContour* c = layer.AddContour();
    c->outer = outer;
    c->closed = closed;
    c->SetVectorType(type);
    for (uint32_t i = 0; i < n; ++i)
        c->AddPoint(cx + int32_t(i % 97) * 3 - 100, cy + int32_t(i / 97) * 5 - int32_t(i % 13));
}

// Content that depends on `seed`: `points` contour points in two contours, vectors, a block
// of `blockPoints` points and an additional contour.
inline void Fill(M2DSlice& slice, int32_t seed, uint32_t points = 40, int32_t blockPoints = 1030)
{
    {
        M2DSliceContoursAccess c = slice.EditContours();
        AddRing(*c, seed, -seed, points / 2, true, true, VectorType(1, int16_t(seed % 100)));
        AddRing(*c, seed + 7, 3, points - points / 2, false, seed % 2 == 0, VectorType(6, -1, 5));
    }
    {
        M2DSliceVectorsAccess v = slice.EditVectors();
        M2DSliceVectorBlock* b = v->AddBlock();
        b->SetVectorType(VectorType(7));
        for (int32_t i = 0; i < 5; ++i)
            b->push_back({seed + i, i, -i, seed * 2});
        v->AddBlock(); // an empty block counts too
    }
    {
        M2DSlicePointsAccess p = slice.EditPoints();
        M2DSlicePointBlock* b = p->AddBlock();
        for (int32_t i = 0; i < blockPoints; ++i) // 1030: over a storage block
            b->push_back({i, seed - i});
    }
    {
        M2DSliceContoursAccess a = slice.EditAdditionalContours();
        AddRing(*a, -seed, seed, 5, true, false, VectorType(4));
    }
}

inline std::string Text(const M2DSliceVectorTypeInfo& t)
{
    std::string s = "t" + std::to_string(t.type) + "f" + std::to_string(t.flags);
    for (int16_t i : t.indices)
        s += "," + std::to_string(i);
    return s;
}

inline std::string Text(const M2DSliceContourLayer& layer)
{
    std::string s;
    for (const M2DSliceContour* c = layer.head; c; c = c->next) {
        s += "C" + std::to_string(c->outer) + std::to_string(c->closed) + Text(c->GetVectorType()) + ":";
        const M2DSliceContourPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = M2DSliceContour::Next(p))
            s += std::to_string(p->x) + " " + std::to_string(p->y) + ";";
    }
    return s;
}

// Everything the slice holds (its components loaded first).
inline std::string Text(M2DSlice& slice)
{
    slice.LoadContours();
    slice.LoadVectors();
    slice.LoadPoints();
    slice.LoadAdditionalContours();
    std::string s = "h" + std::to_string(slice.GetHeight()) + "|" + Text(slice.GetContours().GetLayer()) + "|";
    for (const M2DSliceVectorBlock* b = slice.GetVectors().GetLayer().head; b; b = b->next) {
        s += "V" + Text(b->GetVectorType()) + ":";
        for (const M2DSliceVector& v : *b)
            s += std::to_string(v.x1) + " " + std::to_string(v.y1) + " " + std::to_string(v.x2) + " " +
                 std::to_string(v.y2) + ";";
    }
    s += "|";
    for (const M2DSlicePointBlock* b = slice.GetPoints().GetLayer().head; b; b = b->next) {
        s += "P" + Text(b->GetVectorType()) + ":";
        for (const M2DSlicePoint& p : *b)
            s += std::to_string(p.x) + " " + std::to_string(p.y) + ";";
    }
    return s + "|" + Text(slice.GetAdditionalContours().GetLayer());
}

// Runs each InChild body in a fresh process (this test program started again for this one
// test) whose temporary folder is a folder of the test's own, so the process-wide
// slice-file state starts anew; failures in the child fail the test.
class ChildTest : public ::testing::Test {
protected:
    static constexpr const char* CHILD_DIR = "CORVAN_SLICE_TEST_DIR";
    static constexpr const char* CHILD_STEP = "CORVAN_SLICE_TEST_STEP";

    void SetUp() override
    {
        if (const char* dir = std::getenv(CHILD_DIR)) {
            m_dir = dir;
            m_childStep = std::atoi(std::getenv(CHILD_STEP));
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "corvan-slices-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        if (m_childStep < 0)
            std::filesystem::remove_all(m_dir);
    }

    void InChild(const std::function<void()>& body)
    {
        const int step = m_steps++;
        const std::string ran = m_dir + "/.ran" + std::to_string(step);
        if (m_childStep >= 0) {
            if (step == m_childStep) {
                body();
                std::FILE* f = std::fopen(ran.c_str(), "w");
                if (f)
                    std::fclose(f);
            }
            return;
        }
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::setenv("TMP", m_dir.c_str(), 1);
            ::setenv(CHILD_DIR, m_dir.c_str(), 1);
            ::setenv(CHILD_STEP, std::to_string(step).c_str(), 1);
            ::execl("/proc/self/exe", "child", filter.c_str(), "--gtest_brief=1", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "see the child's failures above";
        EXPECT_TRUE(std::filesystem::exists(ran)) << "the child did not run " << filter;
    }
    // In the started child (where the code around the InChild bodies runs once more).
    bool IsChild() const { return m_childStep >= 0; }

    std::string Folder() const { return m_dir + "/~SliceFile~/"; }

    std::string m_dir;
    int m_childStep = -1;
    int m_steps = 0;
};

} // namespace slicefixtures
