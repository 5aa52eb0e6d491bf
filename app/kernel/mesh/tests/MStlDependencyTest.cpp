#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <memory>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MStlDependency.h"

namespace {

struct Counted : IStlDependency {
    static inline int alive = 0;
    explicit Counted(MStlBase* mesh) : IStlDependency(mesh) { ++alive; }
    ~Counted() override { --alive; }
};

TEST(MStlDependency, FindNeverCreates)
{
    MStlBase mesh;
    EXPECT_EQ(MStlDependency<Counted>::Find(&mesh), nullptr);
    EXPECT_EQ(MStlDependency<Counted>::FindData(&mesh), nullptr);
    EXPECT_EQ(MStlDependency<Counted>::CountFor(&mesh), 0u);
    EXPECT_EQ(Counted::alive, 0);

    auto* created = MStlDependency<Counted>::GetOrCreate(&mesh);
    EXPECT_EQ(MStlDependency<Counted>::Find(&mesh), created);
    EXPECT_EQ(MStlDependency<Counted>::FindData(&mesh), created->data);

    MStlBase other;
    EXPECT_EQ(MStlDependency<Counted>::Find(&other), nullptr);
    EXPECT_EQ(MStlDependency<Counted>::Find(nullptr), nullptr);
    EXPECT_EQ(Counted::alive, 1);
}

TEST(MStlDependency, FindAfterMeshDestroyedIsNull)
{
    auto mesh = std::make_unique<MStlBase>();
    MStlBase* raw = mesh.get();
    MStlDependency<Counted>::GetOrCreate(raw);
    mesh.reset();
    EXPECT_EQ(MStlDependency<Counted>::Find(raw), nullptr);
    EXPECT_EQ(Counted::alive, 0);
}

// A dependency type whose registry comes into being only after the mesh that lives to
// process exit: the mesh then detaches during static destruction, after that registry's
// static and every other kernel static made after the mesh's holder.
struct LateType : IStlDependency {
    explicit LateType(MStlBase* mesh) : IStlDependency(mesh) {}
};

constexpr const char* kExitChild = "CORVAN_DEPENDENCY_EXIT_CHILD";

// In the re-executed child, before main: hold a mesh in a static and leave through exit().
const bool childRan = [] {
    if (!std::getenv(kExitChild))
        return false;
    static std::unique_ptr<MStlBase> held;
    held = std::make_unique<MStlBase>();
    MStlDependency<LateType>::GetOrCreate(held.get());
    std::exit(0);
}();

TEST(MStlDependency, MeshHeldInStaticSurvivesExit)
{
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv(kExitChild, "1", 1);
        char self[] = "/proc/self/exe";
        char* argv[] = {self, nullptr};
        execv(self, argv);
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
