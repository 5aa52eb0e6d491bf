/*
 * Exercises how supports hang on a mesh: Create adds an entry, Get looks one up, Remove takes away
 * one or all, and destroying or clearing the mesh or calling ShutdownSupports drops them. Two
 * views have to agree throughout, the mesh's own entries (SupportsOf, CountFor) and the shared
 * allSupports list of GetSupportContext(). That list outlives a single test, so the sizes are
 * compared with a count taken earlier in the same test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include "SupportTestSupport.h"
#include <algorithm>
#include "support/MSupport.h"
#include "support/SupportContext.h"

namespace {

using supporttest::MakeBox;

class Attachment : public ::testing::Test {
protected:
    // Runs after the test body's own meshes are gone and clears what is left in the shared
    // context, so that no support reaches the next test.
    ~Attachment() override { ShutdownSupports(); }
};

TEST_F(Attachment, GetGivesTheFirstEntryWithASupportElseTheEmptyEntry)
{
    auto mesh = MakeBox();
    // A mesh without entries still yields an entry, one with a null support, so a caller can read
    // ->support without testing the result first.
    SupportAttachment* empty = SupportAttachment::Get(mesh.get());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->support, nullptr);

    // An entry whose support was taken away stands first; the next one's support answers.
    SupportAttachment* first = SupportAttachment::Create(nullptr, mesh.get());
    SupportAttachment* second = SupportAttachment::Create(nullptr, mesh.get());
    MSupport* kept = second->support;
    // Deleting the support leaves its entry on the mesh, as the count of 2 below shows. The
    // pointer has to be nulled by hand, or Get would find a dangling support in the first entry.
    delete first->support;
    first->support = nullptr;
    first->dependencyPart = nullptr;
    EXPECT_EQ(SupportAttachment::Get(mesh.get()), second);
    EXPECT_EQ(SupportAttachment::Get(mesh.get())->support, kept);
    EXPECT_EQ(SupportAttachment::CountFor(mesh.get()), 2u);
}

TEST_F(Attachment, CreateAppendsBehindTheMeshsEntriesAndAttaches)
{
    auto mesh = MakeBox();
    auto other = MakeBox();
    MSupport* a = SupportAttachment::Create(nullptr, mesh.get())->support;
    // An entry on another mesh between the two shows that each mesh keeps its own list.
    SupportAttachment::Create(nullptr, other.get());
    auto* read = new MSupport(nullptr);
    SupportAttachment::Create(read, mesh.get());
    EXPECT_EQ(SupportsOf(mesh.get()), (std::vector<MSupport*>{a, read}));
    EXPECT_EQ(read->mesh, mesh.get());
    EXPECT_EQ(a->mesh, mesh.get());
    EXPECT_EQ(SupportAttachment::Get(mesh.get())->support, a);
    EXPECT_EQ(SupportAttachment::Create(nullptr, nullptr), nullptr);
}

TEST_F(Attachment, RemoveWithAndWithoutASupport)
{
    auto mesh = MakeBox();
    MSupport* a = SupportAttachment::Create(nullptr, mesh.get())->support;
    MSupport* b = SupportAttachment::Create(nullptr, mesh.get())->support;
    MSupport* c = SupportAttachment::Create(nullptr, mesh.get())->support;
    const size_t live = GetSupportContext().allSupports.size();
    SupportAttachment::Remove(mesh.get(), b);
    EXPECT_EQ(SupportsOf(mesh.get()), (std::vector<MSupport*>{a, c}));
    EXPECT_EQ(GetSupportContext().allSupports.size(), live - 1);
    // A null support means every entry of the mesh: a and c go as well, which makes three fewer
    // than the count taken above.
    SupportAttachment::Remove(mesh.get(), nullptr);
    EXPECT_TRUE(SupportsOf(mesh.get()).empty());
    EXPECT_EQ(SupportAttachment::CountFor(mesh.get()), 0u);
    EXPECT_EQ(GetSupportContext().allSupports.size(), live - 3);
    // A mesh without supports: nothing happens.
    auto other = MakeBox();
    SupportAttachment::Remove(other.get(), nullptr);
}

TEST_F(Attachment, ADestroyedOrClearedMeshTakesItsSupportsAlong)
{
    const size_t before = GetSupportContext().allSupports.size();
    {
        auto mesh = MakeBox();
        SupportAttachment::Create(nullptr, mesh.get());
        SupportAttachment::Create(nullptr, mesh.get());
        EXPECT_EQ(GetSupportContext().allSupports.size(), before + 2);
    }
    EXPECT_EQ(GetSupportContext().allSupports.size(), before);

    auto mesh = MakeBox();
    SupportAttachment::Create(nullptr, mesh.get());
    SupportAttachment::Create(nullptr, mesh.get());
    mesh->Clear(false);
    EXPECT_EQ(SupportAttachment::CountFor(mesh.get()), 0u);
    EXPECT_EQ(GetSupportContext().allSupports.size(), before);
}

TEST_F(Attachment, ShutdownDeletesWhatIsLeft)
{
    auto first = MakeBox();
    auto second = MakeBox();
    MSupport* b = SupportAttachment::Create(nullptr, second.get())->support;
    MSupport* a = SupportAttachment::Create(nullptr, first.get())->support;
    // A reference, so the checks after the shutdown read the live list. The deleted a and b are
    // only compared as addresses there.
    auto& all = GetSupportContext().allSupports;
    const size_t before = all.size();
    ShutdownSupports();
    EXPECT_EQ(all.size(), before - 2);
    EXPECT_EQ(std::find(all.begin(), all.end(), a), all.end());
    EXPECT_EQ(std::find(all.begin(), all.end(), b), all.end());
    EXPECT_EQ(SupportAttachment::CountFor(first.get()), 0u);
    EXPECT_EQ(SupportAttachment::CountFor(second.get()), 0u);
}

TEST_F(Attachment, CreateSupportOfTypeReplacesTheMeshsSupports)
{
    auto mesh = MakeBox();
    SupportAttachment::Create(nullptr, mesh.get());
    SupportAttachment::Create(nullptr, mesh.get());
    MSupport* s = CreateSupportOfType(mesh.get(), 7);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SupportsOf(mesh.get()), (std::vector<MSupport*>{s}));
    EXPECT_EQ(s->supportType, 7);
    EXPECT_EQ(CreateSupportOfType(nullptr, 1), nullptr);
}

} // namespace
