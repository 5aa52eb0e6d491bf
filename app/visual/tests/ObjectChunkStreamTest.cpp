/*
 * Checks how dynamic objects are written to nested chunks and read back, using a private class
 * registry with two small classes: Links with plain fields and Holder with a reference. The tests
 * write an object to bytes, compare or damage those bytes, and read them through ReadAll, which
 * returns result codes and collects the objects. In the expected lists 1 is an object read, -1 an
 * unknown tag, -4 an object that failed to read and -3 the end of reading. Writing has to come
 * first, because Write also constructs the class information the reader looks up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "visual/DynObjects.h"
#include "visual/tests/ChunkTestSupport.h"

namespace {

using vis::ClassRegistry;
using vis::MDynBase;
using vis::MDynClassInfo;
using vis::MHDynBase;
using vis::MUID;
using vis::UidValue;
using vis_test::Bytes;
using vis_test::Written;

ClassRegistry& Registry()
{
    // Constructed before the class infos that take it as an argument, so it is also destroyed
    // after them.
    static ClassRegistry registry;
    return registry;
}

MDynBase* MakeLinks();
MDynBase* MakeHolder();

const MDynClassInfo& UidInfo()
{
    // Null stands where the other two classes pass a tag such as "MDEPD", so an object chunk
    // tagged "MUID" is expected to give -1.
    static MDynClassInfo info(Registry(), "MUID", nullptr, "MDynBase");
    return info;
}
const MDynClassInfo& LinksInfo()
{
    (void)UidInfo();
    // UidInfo() has run by now, so the base named "MUID" is registered before the class that names
    // it. The 2 and 0 are the version bytes of the DATA header; the class header carries 2 and 1.
    static MDynClassInfo info(Registry(), "MDependency", "MDEPD", 2, 0, &MakeLinks, "MUID");
    return info;
}
const MDynClassInfo& HolderInfo()
{
    (void)UidInfo();
    static MDynClassInfo info(Registry(), "Holder", "HOLDER", 2, 0, &MakeHolder, "MUID");
    return info;
}

// Four int32 fields of its own.
struct Links : MUID {
    int32_t fields[4] = {};
    const MDynClassInfo& GetClassInfo() const override { return LinksInfo(); }
    bool Write(MFile& file) override
    {
        // WRITE counts elements, not bytes: 4 int32 values make the 16 bytes announced in the DATA
        // header.
        return vis::WriteClassChunk(file, *this, LinksInfo(), nullptr, [&](MFile& f) {
            return f.WRITE(fields, 4) == 4;
        });
    }
    bool Read(MFile& file) override
    {
        return vis::ReadClassChunk(file, LinksInfo(), {}, [&](MFile& f, int64_t) { return f.READ(fields, 4) == 4; });
    }
};

// One reference behind the marker "MD".
struct Holder : MUID {
    MHDynBase target;
    const MDynClassInfo& GetClassInfo() const override { return HolderInfo(); }
    bool Write(MFile& file) override
    {
        return vis::WriteClassChunk(file, *this, HolderInfo(), nullptr, [&](MFile& f) {
            // The target must be set and derive from MUID: it is dereferenced here, and the
            // reference cast throws std::bad_cast for another type. Just the reference goes into
            // this chunk, so the target has to be written separately.
            return f.WRITE("MD", 2) == 2 && dynamic_cast<MUID&>(*target).WriteReference(f);
        });
    }
    bool Read(MFile& file) override
    {
        return vis::ReadClassChunk(file, HolderInfo(), {}, [&](MFile& f, int64_t) {
            char marker[2];
            // The marker is compared before the reference is read, so a wrong one ends the read
            // with target untouched.
            return f.READ(marker, 2) == 2 && std::memcmp(marker, "MD", 2) == 0 &&
                   MUID::ReadReference(f, target, Registry());
        });
    }
};

MDynBase* MakeLinks()
{
    return new Links;
}
MDynBase* MakeHolder()
{
    return new Holder;
}

// Every result of reading the bytes with this test's classes.
std::vector<int> ReadAll(Bytes bytes, std::vector<MHDynBase>& objects, unsigned char order = MSwap::MACHINE_ORDER)
{
    // The order has to match the one the bytes were written in: what Written produced with 0 is
    // read with 0.
    return vis_test::ReadObjects(std::move(bytes), objects, Registry(), order);
}

void PutWord(Bytes& bytes, size_t at, uint32_t value)
{
    // Stores the word in machine order at any alignment; the caller must leave four bytes from at
    // onwards.
    std::memcpy(bytes.data() + at, &value, 4);
}

TEST(ObjectChunkStreamTest, EmptyDependencyIsSixtyExactBytes)
{
    MHDynBase links;
    links.Adopt(MakeLinks());
    auto& object = dynamic_cast<Links&>(*links);
    object.SetUID({0x11223344, 0x55667788});
    const Bytes bytes = Written([&](MFile& f) { return object.Write(f); });
    // The initializer gives 44 bytes and the language zeroes the other 16, which are the four
    // untouched fields. The total is 12 + 20 + 28 = 60, and the 48 in the class header is that
    // total less the header's own 12 bytes.
    const unsigned char expected[60] = {
        'M', 'D', 'E', 'P', 'D', 0, 2, 1, 48, 0, 0, 0,   // class header
        'M', 'U', 'I', 'D', 0, 0, 2, 0, 8, 0, 0, 0,      // identity header
        0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55,  // identifier words
        'D', 'A', 'T', 'A', 0, 0, 2, 0, 16, 0, 0, 0,     // fields header
    };
    ASSERT_EQ(bytes.size(), 60u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), Bytes(expected, expected + 60));

    // Written twice, the object carries one identifier; its copy gets a new one.
    EXPECT_EQ(Written([&](MFile& f) { return object.Write(f); }), bytes);
    Links copy;
    copy.SetUID({0x11223344, 0x55667788});
    // The copy held the source's identifier until here, so a difference in bytes 24 to 31 shows
    // that Assign does not keep it.
    copy.Assign(object);
    const Bytes copied = Written([&](MFile& f) { return copy.Write(f); });
    EXPECT_FALSE(copy.PeekUID().IsNull());
    EXPECT_NE(Bytes(copied.begin() + 24, copied.begin() + 32), Bytes(bytes.begin() + 24, bytes.begin() + 32));
}

TEST(ObjectChunkStreamTest, BigEndianFileReadsTheSame)
{
    Bytes bytes;
    {
        Links object;
        object.fields[0] = -2;
        object.fields[3] = 0x01020304;
        object.SetUID({7, 9});
        // Order 0 puts the high byte first, so the length 48 sits in byte 11 instead of byte 8.
        bytes = Written([&](MFile& f) { return object.Write(f); }, 0);
        EXPECT_EQ(bytes[11], 48); // the length's low byte last
        EXPECT_EQ(bytes[31], 9);
    }
    std::vector<MHDynBase> objects;
    EXPECT_EQ(ReadAll(bytes, objects, 0), (std::vector<int>{1, -3}));
    ASSERT_EQ(objects.size(), 1u);
    auto& read = dynamic_cast<Links&>(*objects[0]);
    EXPECT_EQ(read.PeekUID(), (UidValue{7, 9}));
    EXPECT_EQ(read.fields[0], -2);
    EXPECT_EQ(read.fields[3], 0x01020304);
}

// One object chunk changed by hand, then followed by a good one.
struct StreamCase {
    const char* name;
    // Edits in place and keeps the size, so the good chunk still starts at byte 60.
    void (*edit)(Bytes&);
    std::vector<int> results;
};

TEST(ObjectChunkStreamTest, DamagedAndForeignChunks)
{
    Bytes good;
    {
        Links object;
        object.fields[1] = 5;
        object.SetUID({100, 200});
        good = Written([&](MFile& f) { return object.Write(f); });
    }
    // Offsets follow the 60-byte layout: tag at 0, version at 6, length at 8, identity version at
    // 18, DATA version at 38. After a bad tag or version the length still leads to the good chunk.
    // A length of 1000, or 0xFFFFFFF0 which is -16, ends reading at once. DATA of another major
    // version does not fail the object.
    const std::vector<StreamCase> cases = {
        {"intact", [](Bytes&) {}, {1, 1, -3}},
        {"unregistered tag", [](Bytes& b) { b[0] = 'X'; }, {-1, 1, -3}},
        {"tag of a class registered without one", [](Bytes& b) { std::memcpy(b.data(), "MUID\0\0", 6); }, {-1, 1, -3}},
        {"length past the file", [](Bytes& b) { PutWord(b, 8, 1000); }, {-3}},
        {"negative length", [](Bytes& b) { PutWord(b, 8, 0xFFFFFFF0u); }, {-3}},
        {"identity of another version", [](Bytes& b) { b[18] = 3; }, {-4, 1, -3}},
        {"fields of another major", [](Bytes& b) { b[38] = 3; }, {1, 1, -3}},
        {"format one header", [](Bytes& b) { b[6] = 1; }, {-4, 1, -3}},
    };
    for (const StreamCase& c : cases) {
        Bytes bytes = good;
        c.edit(bytes);
        bytes.insert(bytes.end(), good.begin(), good.end());
        std::vector<MHDynBase> objects;
        EXPECT_EQ(ReadAll(bytes, objects), c.results) << c.name;
    }
    std::vector<MHDynBase> objects;
    EXPECT_EQ(ReadAll({}, objects), (std::vector<int>{-3}));
    // Three bytes cannot hold a 12-byte header, so this ends like an empty file.
    EXPECT_EQ(ReadAll({'M', 'D', 'E'}, objects), (std::vector<int>{-3}));
}

TEST(ObjectChunkStreamTest, MissingFieldsKeepDefaultsAndIdentityIsFoundAnywhere)
{
    // Class header, DATA first with fields, then the identity.
    Bytes moved;
    {
        Links object;
        object.fields[2] = 42;
        object.SetUID({300, 400});
        const Bytes written = Written([&](MFile& f) { return object.Write(f); });
        // DATA, bytes 32 to 59, moves ahead of the identity, bytes 12 to 31. The total does not
        // change, so the length 48 stays right.
        moved.assign(written.begin(), written.begin() + 12);
        moved.insert(moved.end(), written.begin() + 32, written.end());
        moved.insert(moved.end(), written.begin() + 12, written.begin() + 32);
    }
    // Without DATA: the identity alone.
    Bytes bare(moved.begin(), moved.begin() + 12);
    bare.insert(bare.end(), moved.begin() + 40, moved.end());
    // Just the 20 identity bytes follow the header now; the old length of 48 would reach past the
    // file and give -3.
    PutWord(bare, 8, 20);

    std::vector<MHDynBase> objects;
    EXPECT_EQ(ReadAll(moved, objects), (std::vector<int>{1, -3}));
    ASSERT_EQ(objects.size(), 1u);
    auto& found = dynamic_cast<Links&>(*objects[0]);
    EXPECT_EQ(found.PeekUID(), (UidValue{300, 400}));
    EXPECT_EQ(found.fields[2], 42);

    objects.clear();
    EXPECT_EQ(ReadAll(bare, objects), (std::vector<int>{1, -3}));
    ASSERT_EQ(objects.size(), 1u);
    auto& defaults = dynamic_cast<Links&>(*objects[0]);
    EXPECT_EQ(defaults.PeekUID(), (UidValue{300, 400}));
    EXPECT_EQ(defaults.fields[2], 0);
}

TEST(ObjectChunkStreamTest, ReferenceBeforeItsObjectMakesTheObjectTheChunkFills)
{
    Bytes bytes;
    {
        MHDynBase target;
        target.Adopt(MakeLinks());
        auto& links = dynamic_cast<Links&>(*target);
        links.fields[0] = 77;
        links.SetUID({500, 600});
        Holder holder;
        holder.target = target;
        // The holder goes first, so the reader meets the reference before the chunk of the object
        // it names.
        bytes = Written([&](MFile& f) { return holder.Write(f) && links.Write(f); });
        // The written objects die here, so reading finds no live one.
    }
    std::vector<MHDynBase> objects;
    EXPECT_EQ(ReadAll(bytes, objects), (std::vector<int>{1, 1, -3}));
    ASSERT_EQ(objects.size(), 2u);
    auto& holder = dynamic_cast<Holder&>(*objects[0]);
    EXPECT_EQ(holder.target.Get(), objects[1].Get());
    EXPECT_EQ(dynamic_cast<Links&>(*objects[1]).fields[0], 77);
    // One count belongs to the handle in objects, the other to the holder's target.
    EXPECT_EQ(objects[1]->count, 2);

    // A missing marker or an unregistered target class fails the holder.
    const size_t marker = bytes.size() - 60 - 16;
    // The file ends with the 60-byte Links chunk, and before it come the 2-byte marker and a
    // 14-byte reference. So marker + 2 is the first byte of the reference, where the class tag
    // starts.
    for (const auto& [at, value] : std::vector<std::pair<size_t, unsigned char>>{{marker, 'X'}, {marker + 2, 'Z'}}) {
        Bytes damaged = bytes;
        damaged[at] = value;
        std::vector<MHDynBase> read;
        EXPECT_EQ(ReadAll(damaged, read).front(), -4) << at;
    }
}

} // namespace
