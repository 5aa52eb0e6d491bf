/*
 * Listens to the progress reports of storage conversions, vertex sharing and cloning, and compares
 * them with expected sequences. Recorder stores each start and finish in the order heard, and
 * Starts turns the starts into strings of id, slash and maximum. The cases also check that the
 * operation lets go of the delegate, by demanding a use count of 1 afterwards.
 */
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>
#include <boost/make_shared.hpp>
#include "MeshFixtures.h"
#include "common/progress/ProgressDelegate.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/storage/MStlHybrid.h"

namespace {

// Records the starts and ends of the progresses it hears, nested ones included.
class Recorder : public IProgressDelegate {
public:
    struct Entry {
        std::string kind;
        std::string id;
        uint64_t maxValue;
    };
    void OnProgressStarted(const ProgressInfo& i) override { Add("start", i); }
    void OnProgressFinished(const ProgressInfo& i) override { Add("finish", i); }
    std::vector<std::string> Starts() const
    {
        std::vector<std::string> out;
        // A progress with an empty id still shows up, as a slash and its maximum, for instance
        // /40.
        for (const Entry& e : entries)
            if (e.kind == "start")
                out.push_back(e.id + "/" + std::to_string(e.maxValue));
        return out;
    }
    int Count(const std::string& kind) const
    {
        int n = 0;
        for (const Entry& e : entries)
            n += e.kind == kind;
        return n;
    }
    std::vector<Entry> entries;

private:
    void Add(const char* kind, const ProgressInfo& i)
    {
        entries.push_back(Entry{kind, i.GetProgressId(), i.GetProgressMaxValue()});
    }
};

// Two cubes, 16 points and 24 triangles.
struct Mesh {
    MStlBase mesh;
    Mesh()
    {
        fixtures::AddCube(mesh, 10);
        // Shifted by 100, clear of the first cube, so no corners are shared and the counts simply
        // double.
        fixtures::AddCube(mesh, 10, 100);
    }
};

TEST(MStlProgress, ConversionsReportTheirSteps)
{
    // A total of 40 is the 16 points and 24 triangles counted in one progress. Going from 1 to 0
    // reports them as two progresses instead, 16 and then 24.
    struct Case {
        int from;
        int to;
        std::vector<std::string> starts;
    } cases[] = {
        {0, 1, {"Compressing STL/40"}},
        {1, 0, {"Upgrading STL/16", "Upgrading STL/24"}},
        {0, 2, {"/40"}},
        {1, 2, {"/40"}},
        {2, 1, {"/40"}},
        {2, 0, {"/40"}},
    };
    for (const Case& c : cases) {
        Mesh m;
        // Brings the mesh to the starting state without a delegate, so the recorder hears the
        // second conversion alone.
        m.mesh.GetHybrid().SetStorageState(c.from);
        if (c.to == 2 || c.from == 2)
            m.mesh.GetTracker(TrackGeometry).MarkChanged(); // the store must be written again
        auto rec = boost::make_shared<Recorder>();
        m.mesh.GetHybrid().SetStorageState(c.to, rec);
        EXPECT_EQ(rec->Starts(), c.starts) << c.from << "->" << c.to;
        EXPECT_EQ(rec->Count("start"), rec->Count("finish"));
        EXPECT_EQ(rec.use_count(), 1) << "the delegate is released";
        EXPECT_EQ(m.mesh.GetHybrid().GetTriangleCount(), 24u);
    }
}

TEST(MStlProgress, SharingVerticesCountsPointsAndTriangles)
{
    MStlCompact c;
    const uint32_t a = c.AddCompactPoint(0, 0, 0).index, b = c.AddCompactPoint(1, 0, 0).index;
    // e repeats the coordinates of b. Four points and two triangles make the total of 6, and
    // sharing leaves three points.
    const uint32_t d = c.AddCompactPoint(0, 1, 0).index, e = c.AddCompactPoint(1, 0, 0).index;
    c.AddTriangle(a, b, d);
    c.AddTriangle(d, e, a);
    auto rec = boost::make_shared<Recorder>();
    c.ShareVertices(rec);
    EXPECT_EQ(rec->Starts(), (std::vector<std::string>{"Sharing Vertices/6"}));
    EXPECT_EQ(c.GetPointCount(), 3u);
    EXPECT_EQ(rec.use_count(), 1);
    c.ShareVertices(rec); // shared already: nothing to report
    EXPECT_EQ(rec->Count("start"), 1);
}

TEST(MStlProgress, CloneReportsCopyingWithoutTotal)
{
    Mesh source;
    MStlBase target;
    auto rec = boost::make_shared<Recorder>();
    {
        // The cloner holds a reference to the delegate, so it has to be destroyed at the end of
        // this block before the use count can be back to 1.
        MStlCloner cloner(&source.mesh, &target);
        cloner.progressDelegate = rec;
        cloner.Copy();
    }
    // The copy announces a maximum of 0, meaning the total is not known.
    EXPECT_EQ(rec->Starts(), (std::vector<std::string>{"Copying stl/0"}));
    EXPECT_EQ(rec->Count("finish"), 1);
    EXPECT_EQ(rec.use_count(), 1);
    EXPECT_EQ(target.CountTriangles(), 24u);
}

TEST(MStlProgress, CompactCloneConvertsWithTheCopysDelegate)
{
    Mesh source;
    source.mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
    MStlBase target;
    auto rec = boost::make_shared<Recorder>();
    {
        MStlCloner cloner(&source.mesh, &target);
        cloner.progressDelegate = rec;
        cloner.Copy();
    }
    const std::vector<std::string> starts = rec->Starts();
    ASSERT_FALSE(starts.empty());
    // Just the first and last starts are fixed, so the copy may report other steps between them.
    // The last one shows that converting the target, again 16 + 24 = 40, uses the delegate given
    // to the cloner.
    EXPECT_EQ(starts.front(), "Copying stl/0");
    EXPECT_EQ(starts.back(), "Compressing STL/40");
    EXPECT_EQ(target.GetHybrid().GetState(), MStlStorageState::Compact);
    EXPECT_EQ(rec.use_count(), 1);
}

} // namespace
