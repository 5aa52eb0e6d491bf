/*
 * Writes an update record, compares it byte for byte with the expected chunk, and reads it back to
 * show that its values are not stored. A second, hand-made chunk shows that the reader does not
 * insist on a DATA part.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/files/MFileMemory.h"
#include "visual/UpdateRecords.h"
#include "visual/VisualObjects.h"
#include "visual/tests/ChunkTestSupport.h"

namespace {

TEST(UpdateRecords, AnUpdateInfoKeepsOnlyItsClass)
{
    vis::RegisterVisualClasses();
    vis::MUpdateInfo info;
    info.SetStamp(5, 6);
    info.words[3] = 9;
    info.last[1] = 0;
    const vis_test::Bytes bytes = vis_test::Written([&](MFile& f) { return info.Write(f); });
    // The outer length 12 is exactly the inner header: a six-byte tag, two version bytes and a
    // four-byte length, lowest byte first. The inner length is 0.
    vis_test::Bytes expected = {'M', 'U', 'I', 'N', 'F', 'O', 2, 1, 12, 0, 0, 0,
                                'D', 'A', 'T', 'A', 0,   0,   2, 0, 0,  0, 0, 0};
    EXPECT_EQ(bytes, expected);

    std::vector<vis::MHDynBase> objects;
    // 1 reports an object read, -3 the end of the stream.
    EXPECT_EQ(vis_test::ReadObjects(bytes, objects), (std::vector<int>{1, -3}));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->count, 1); // the creator's share, held by the list
    auto* read = dynamic_cast<vis::MUpdateInfo*>(objects[0].Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->stamp[0], 0u);
    EXPECT_EQ(read->words[3], 0u);
    // Back at its default of all ones, although 0 was set before writing.
    EXPECT_EQ(read->last[1], 0xFFFFFFFFu);
    for (const vis::MDynClassInfo* base : {&vis::MUpdateInfo::ClassInfo(), &vis::MUpdateBase::ClassInfo()})
        EXPECT_NE(read->DynCast(*base), nullptr);
    // Without its DATA chunk it reads all the same.
    vis_test::Bytes bare = {'M', 'U', 'I', 'N', 'F', 'O', 2, 1, 12, 0, 0, 0,
                            'X', 'T', 'R', 'A', 0,   0,   2, 0, 0,  0, 0, 0};
    objects.clear();
    EXPECT_EQ(vis_test::ReadObjects(bare, objects), (std::vector<int>{1, -3}));
}

} // namespace
