#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "base/files/MTag.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Header(const char* name, unsigned char vmajor, unsigned char vminor, int32_t length)
{
    Bytes b(6, 0);
    for (int i = 0; i < 6 && name[i]; ++i)
        b[i] = static_cast<unsigned char>(name[i]);
    b.push_back(vmajor);
    b.push_back(vminor);
    const uint32_t u = static_cast<uint32_t>(length);
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(u >> (8 * i)));
    return b;
}

Bytes Tag(const char* name, unsigned char vmajor, unsigned char vminor, const Bytes& content)
{
    Bytes b = Header(name, vmajor, vminor, static_cast<int32_t>(content.size()));
    b.insert(b.end(), content.begin(), content.end());
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

const Bytes kHead = Header("HVNCOM", 2, 1, 0);

class TaggedFileTest : public ::testing::Test {
protected:
    MFileName Name(const std::string& file) const { return MFileName(m_dir.WFile(file).c_str()); }
    Bytes Read(const std::string& file) const { return ScratchFolder::ReadAll(m_dir.File(file)); }
    void Write(const std::string& file, const Bytes& b) const { ScratchFolder::WriteAll(m_dir.File(file), b); }
    bool Exists(const std::string& file) const { return std::filesystem::exists(m_dir.File(file)); }

    static void WriteTag(MFileTagged& file, const char* name, unsigned char vmajor, unsigned char vminor,
                         const Bytes& content)
    {
        MTag tag(name, vmajor, vminor);
        ASSERT_TRUE(file.WRITE_TAG_BEGIN(tag));
        if (!content.empty()) {
            ASSERT_EQ(file.WRITE(content.data(), static_cast<unsigned>(content.size())), content.size());
        }
        ASSERT_TRUE(file.WRITE_TAG_END(tag));
        EXPECT_EQ(tag.m_skip, static_cast<__int64>(content.size()));
    }

    ScratchFolder m_dir;
};

TEST_F(TaggedFileTest, NewFileWithOneTagIsExact)
{
    MFileTagged file;
    ASSERT_TRUE(file.OPEN_WRITE(Name("t.hvn")));
    WriteTag(file, "ABCDEF", 3, 2, {1, 2, 3, 4, 5});
    file.CLOSE();
    EXPECT_EQ(Read("t.hvn"), Cat({kHead, Tag("ABCDEF", 3, 2, {1, 2, 3, 4, 5})}));
    EXPECT_FALSE(Exists("t.bak"));
}

TEST_F(TaggedFileTest, RewritingKeepsUntouchedTagsInOldOrder)
{
    Write("t.hvn", Cat({kHead, Tag("A", 1, 0, {1}), Tag("B", 1, 0, {2, 2}), Tag("C", 1, 0, {3, 3, 3})}));
    MFileTagged file;
    ASSERT_TRUE(file.OPEN_WRITE(Name("t.hvn")));
    EXPECT_TRUE(Exists("t.bak"));
    WriteTag(file, "A", 1, 0, {9, 9});
    file.CLOSE();
    EXPECT_EQ(file.GET_RESULT(), 0u);
    EXPECT_EQ(Read("t.hvn"), Cat({kHead, Tag("A", 1, 0, {9, 9}), Tag("B", 1, 0, {2, 2}), Tag("C", 1, 0, {3, 3, 3})}));
    EXPECT_FALSE(Exists("t.bak"));
}

// A kind of tag the save writes replaces every copy the earlier file had of it: a shorter
// list leaves no stale entries behind and a newer version no older one; kinds it does not
// write are carried over in their order.
TEST_F(TaggedFileTest, ARewrittenKindOfTagLeavesNoStaleCopies)
{
    const struct {
        const char* name;
        Bytes old;
        std::vector<std::pair<unsigned char, Bytes>> written; // tag "A" of these versions
        Bytes expected;
    } cases[] = {
        {"shorter list", Cat({kHead, Tag("A", 1, 0, {1}), Tag("A", 1, 0, {2}), Tag("A", 1, 0, {3}), Tag("B", 1, 0, {4})}),
         {{1, {7}}, {1, {8}}},
         Cat({kHead, Tag("A", 1, 0, {7}), Tag("A", 1, 0, {8}), Tag("B", 1, 0, {4})})},
        {"newer version", Cat({kHead, Tag("A", 1, 0, {1}), Tag("B", 1, 0, {4})}),
         {{2, {9}}},
         Cat({kHead, Tag("A", 2, 0, {9}), Tag("B", 1, 0, {4})})},
        {"nothing written", Cat({kHead, Tag("A", 1, 0, {1}), Tag("A", 1, 0, {2}), Tag("B", 1, 0, {4})}),
         {},
         Cat({kHead, Tag("A", 1, 0, {1}), Tag("A", 1, 0, {2}), Tag("B", 1, 0, {4})})},
    };
    for (const auto& c : cases) {
        Write("t.hvn", c.old);
        MFileTagged file;
        ASSERT_TRUE(file.OPEN_WRITE(Name("t.hvn"))) << c.name;
        for (const auto& [version, content] : c.written)
            WriteTag(file, "A", version, 0, content);
        file.CLOSE();
        EXPECT_EQ(file.GET_RESULT(), 0u) << c.name;
        EXPECT_EQ(Read("t.hvn"), c.expected) << c.name;
    }
}

TEST_F(TaggedFileTest, RemovedTagsAreNotCarriedOver)
{
    Write("t.hvn", Cat({kHead, Tag("A", 1, 0, {1}), Tag("B", 1, 0, {2}), Tag("B", 2, 0, {4}), Tag("C", 1, 0, {3})}));
    MFileTagged file;
    ASSERT_TRUE(file.OPEN_WRITE(Name("t.hvn")));
    MTag b("B", 1, 0);
    EXPECT_TRUE(file.REMOVE_TAGS(b));
    EXPECT_FALSE(file.REMOVE_TAGS(b));
    file.CLOSE();
    EXPECT_EQ(Read("t.hvn"), Cat({kHead, Tag("A", 1, 0, {1}), Tag("B", 2, 0, {4}), Tag("C", 1, 0, {3})}));
}

TEST_F(TaggedFileTest, DestroyingWithoutCloseKeepsTheBackup)
{
    const Bytes old = Cat({kHead, Tag("A", 1, 0, {1})});
    Write("t.hvn", old);
    {
        MFileTagged file;
        ASSERT_TRUE(file.OPEN_WRITE(Name("t.hvn")));
        WriteTag(file, "Z", 1, 0, {});
    }
    EXPECT_EQ(Read("t.bak"), old);
}

TEST_F(TaggedFileTest, UnreadableBackupIsKeptAndReported)
{
    const Bytes old = Cat({kHead, Tag("A", 1, 0, {1}), Tag("B", 1, 0, {2})});
    Write("t.hvn", old);
    MFileTagged file;
    ASSERT_TRUE(file.OPEN_WRITE(Name("t.hvn")));
    // Someone cuts the backup short while the file is being written.
    Write("t.bak", Cat({kHead, Tag("A", 1, 0, {1})}));
    file.CLOSE();
    EXPECT_NE(file.GET_RESULT(), 0u);
    EXPECT_TRUE(Exists("t.bak"));
}

TEST_F(TaggedFileTest, FindSkipsWrittenTagsInModeOne)
{
    Write("t.hvn", Cat({kHead, Tag("A", 1, 0, {1}), Tag("A", 1, 0, {2})}));
    MFileTagged file;
    ASSERT_TRUE(file.OPEN_UPDATE(Name("t.hvn")));
    EXPECT_EQ(file.TELL(), static_cast<__int64>(Read("t.hvn").size()));
    WriteTag(file, "A", 1, 0, {7});
    MTag pattern("A", 1, 0);
    MTag* found = file.FIND_TAG(nullptr, pattern, 1, true);
    ASSERT_NE(found, nullptr);
    unsigned char value = 0;
    ASSERT_EQ(file.READ(&value, 1), 1u);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(file.FIND_TAG(&pattern, pattern, 1, false), nullptr);

    MTag any("A", 1, 0);
    ASSERT_NE(file.FIND_TAG(nullptr, any, 0, true), nullptr);
    ASSERT_EQ(file.READ(&value, 1), 1u);
    EXPECT_EQ(value, 7);
    file.CLOSE();
}

TEST_F(TaggedFileTest, ReaderWalksTopLevelOnly)
{
    Write("t.hvn", Cat({kHead, Tag("OUTER", 2, 1, Tag("INNER", 2, 1, {5})), Tag("NEXT", 1, 0, {6})}));
    MFileTagged file;
    ASSERT_TRUE(file.OPEN_READ(Name("t.hvn")));
    std::vector<std::string> names;
    for (MTag* t = file.NEXT_TAG(nullptr, false); t; t = file.NEXT_TAG(t, false))
        names.push_back(t->m_name);
    EXPECT_EQ(names, (std::vector<std::string>{"OUTER", "NEXT"}));
    file.CLOSE();
}

TEST_F(TaggedFileTest, IndexingStopsAtHostileLengths)
{
    for (const int32_t length : {-5, 1000}) {
        Write("t.hvn", Cat({kHead, Tag("A", 1, 0, {1}), Header("BAD", 1, 0, length), Tag("C", 1, 0, {3})}));
        MFileTagged file;
        ASSERT_TRUE(file.OPEN_READ(Name("t.hvn")));
        ASSERT_NE(file.FirstTag(), nullptr);
        EXPECT_EQ(file.FirstTag()->m_next, nullptr) << length;
        file.CLOSE();
    }
}

TEST_F(TaggedFileTest, AppendAndTextModesFail)
{
    MFileTagged file;
    EXPECT_FALSE(file.OPEN_APPEND(Name("a.hvn")));
    EXPECT_FALSE(file.OPEN_ASCII_WRITE(Name("a.hvn")));
    EXPECT_FALSE(file.IS_OPEN());
    EXPECT_FALSE(Exists("a.hvn"));
}

TEST_F(TaggedFileTest, ChildListingFollowsTheNestingRules)
{
    const Bytes child = Tag("KID", 2, 1, {1, 2});
    struct Case {
        const char* name;
        unsigned char vmajor, vminor;
        Bytes content;
        bool lists;
    };
    const Case cases[] = {
        {"BOX", 2, 1, child, true},   {"BOX", 1, 5, child, false}, {"DATA", 2, 1, child, false},
        {"MUID", 2, 1, child, false}, {"MUID", 2, 0, child, true}, {"BOX", 2, 1, {1, 2, 3}, false},
    };
    for (const Case& c : cases) {
        Write("n.hvn", Cat({kHead, Tag(c.name, c.vmajor, c.vminor, c.content)}));
        MFile file;
        ASSERT_TRUE(file.OPEN_READ(Name("n.hvn")));
        MTagList list;
        ASSERT_TRUE(list.BUILD_TAG_LIST(file));
        ASSERT_EQ(list.SIZE(), 1u);
        MTag parent = list.m_tags[0];
        MTagList children;
        EXPECT_EQ(children.BUILD_TAG_LIST(file, parent, true), c.lists) << c.name << int(c.vmajor) << int(c.vminor);
        if (c.lists) {
            ASSERT_EQ(children.SIZE(), 1u);
            EXPECT_STREQ(children.m_tags[0].m_name, "KID");
        }
        file.CLOSE();
    }
}

TEST_F(TaggedFileTest, TreeWalkListsParentsBeforeChildren)
{
    Write("t.hvn", Cat({kHead, Tag("A", 2, 1, Cat({Tag("A1", 2, 1, Tag("A11", 1, 0, {1})), Tag("DATA", 1, 0, Bytes(12, 0))})),
                        Tag("B", 1, 0, {2})}));
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(Name("t.hvn")));
    MTagList list;
    list.BUILD_TAG_TREE(file, 0, -1);
    std::vector<std::string> names;
    for (const MTag& t : list.m_tags)
        names.push_back(t.m_name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "A1", "A11", "DATA", "B"}));
    EXPECT_STREQ(list.GET_HEAD_TAG().m_name, "HVNCOM");
    // A child claiming more than its parent holds ends that level.
    Write("u.hvn", Cat({kHead, Tag("P", 2, 1, Cat({Header("K", 1, 0, 40), Bytes(12, 0)})), Tag("Q", 1, 0, {})}));
    MFile bad;
    ASSERT_TRUE(bad.OPEN_READ(Name("u.hvn")));
    list.BUILD_TAG_TREE(bad, 0, -1);
    names.clear();
    for (const MTag& t : list.m_tags)
        names.push_back(t.m_name);
    EXPECT_EQ(names, (std::vector<std::string>{"P", "Q"}));
}

TEST_F(TaggedFileTest, ListFindWriteAndRemove)
{
    Write("t.hvn", Cat({kHead, Tag("A", 1, 0, {1}), Tag("A", 2, 0, {2}), Tag("B", 1, 0, {3})}));
    MFile file;
    ASSERT_TRUE(file.OPEN_UPDATE(Name("t.hvn")));
    MTagList list;
    ASSERT_TRUE(list.BUILD_TAG_LIST(file));
    ASSERT_EQ(list.SIZE(), 3u);
    MTag pattern("A", 2, 0);
    MTag* hit = list.FIND_TAG_EX(file, nullptr, pattern, 1, 0, true);
    ASSERT_EQ(hit, &list.m_tags[0]);
    EXPECT_EQ(file.TELL(), hit->m_data_pos);
    MTag other("A", 2, 0);
    EXPECT_EQ(list.FIND_TAG(file, nullptr, other, 0, false), &list.m_tags[1]);
    EXPECT_EQ(list.FIND_TAG(file, &list.m_tags[1], other, 0, false), nullptr);
    MTag stranger("A", 2, 0);
    EXPECT_EQ(list.FIND_TAG(file, &stranger, other, 0, false), nullptr);
    EXPECT_EQ(list.NEXT_TAG(file, &list.m_tags[2], false), nullptr);

    ASSERT_TRUE(file.SEEK(0, 2));
    MTag b("B", 1, 0);
    ASSERT_TRUE(list.WRITE_TAG_BEGIN(file, b));
    const unsigned char v = 8;
    file.WRITE(&v, 1);
    ASSERT_TRUE(list.WRITE_TAG_END(file, b));
    EXPECT_EQ(b.m_skip, 1);
    EXPECT_TRUE(list.m_tags[2].m_written);
    MTag b2("B", 1, 0);
    EXPECT_FALSE(list.REMOVE_TAGS(b2, 1));
    EXPECT_TRUE(list.REMOVE_TAGS(b2, 0));
    EXPECT_FALSE(list.REMOVE_TAGS(pattern, 2));
    EXPECT_EQ(list.SIZE(), 2u);
    file.CLOSE();
}

TEST_F(TaggedFileTest, ConvertWrapsOldTagsInData)
{
    Write("c.hvn", Cat({Header("HVNCOM", 1, 0, 0), Tag("AB", 1, 3, {1, 2, 3}), Tag("CD", 1, 0, {})}));
    MFileName name = Name("c.hvn");
    ASSERT_TRUE(MTagList::CONVERT(name, 0, 0));
    const Bytes expected = Cat({kHead, Tag("AB", 2, 1, Tag("DATA", 1, 3, {1, 2, 3})), Tag("CD", 2, 1, Tag("DATA", 1, 0, {}))});
    EXPECT_EQ(Read("c.hvn"), expected);
    // Already at the target major: unchanged.
    ASSERT_TRUE(MTagList::CONVERT(name, 2, 7));
    EXPECT_EQ(Read("c.hvn"), expected);
    EXPECT_FALSE(MTagList::CONVERT(name, 1, 0));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 1);
}

TEST_F(TaggedFileTest, FailedConvertPutsTheOldFileBack)
{
    const Bytes old = Cat({Header("HVNCOM", 1, 0, 0), Tag("AB", 1, 3, {1, 2, 3}), Header("CD", 1, 0, 50), Bytes{1}});
    Write("c.hvn", old);
    MFileName name = Name("c.hvn");
    EXPECT_FALSE(MTagList::CONVERT(name, 0, 0));
    EXPECT_EQ(Read("c.hvn"), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 1);
}

} // namespace
