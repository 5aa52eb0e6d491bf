/*
 * Checks the binary record of an ID card by writing a card to a temporary file, looking at the raw
 * bytes and reading them into a second card. The record holds the global and revision guids, the
 * history if the last constructor argument asks for it, and then the parent cards, nested in the
 * same way. Each writer sits in its own block so that its MFile is gone before the bytes are
 * examined. The last test damages a good record in several ways and expects Read to return false
 * each time.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "platform/tests/TempFolder.h"
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/mesh/tracking/MIDCardFileIO.h"

using namespace MStlRevisionSystem;

namespace {

// A temporary folder with an empty file in it, its path kept in narrow form for stdio and in wide
// form for MFileName. Widening goes byte by byte, which holds for ASCII paths.
struct Temp {
    testsupport::TempFolder folder{"card-"};
    std::string path;
    std::wstring wpath;
    Temp()
    {
        folder.Write("card", "");
        path = folder.File("card");
        wpath.assign(path.begin(), path.end());
    }
    std::string Bytes() const
    {
        std::string s;
        FILE* f = std::fopen(path.c_str(), "rb");
        for (int c; (c = std::fgetc(f)) != EOF;)
            s.push_back(char(c));
        std::fclose(f);
        return s;
    }
    void Truncate(size_t n) const { ASSERT_EQ(::truncate(path.c_str(), off_t(n)), 0); }
};

// Reads four bytes, lowest first, whatever the byte order of the machine. Going through uint8_t
// keeps a byte such as 0xFF from being sign-extended over the others; four of them give -1. The
// caller must make sure that at + 3 lies within b.
int32_t Int32At(const std::string& b, size_t at)
{
    return int32_t(uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
                   uint32_t(uint8_t(b[at + 3])) << 24);
}

} // namespace

TEST(IDCardFileIO, BlankRevisionRecordLayoutAndRoundTrip)
{
    Temp t;
    MIDCard card(true);
    {
        MFile f;
        ASSERT_TRUE(f.OPEN_WRITE(MFileName(t.wpath.c_str())));
        IDCardFileIO io(&card, &f, false);
        EXPECT_TRUE(io.Write());
    }
    const std::string b = t.Bytes();
    // 54 bytes: a leading int32, two guids of 20 bytes each (an int32 serial and 16 bytes), two
    // single bytes and two int32.
    ASSERT_EQ(b.size(), 4u + 20 + 20 + 1 + 1 + 4 + 4);
    EXPECT_EQ(Int32At(b, 0), 1);
    EXPECT_EQ(Int32At(b, 4), 0); // global serial written as 0
    EXPECT_EQ(uint32_t(Int32At(b, 8)), card.globalGuid.guid.Data1);
    EXPECT_EQ(Int32At(b, 24), -1); // blank revision: serial -1, sixteen zero bytes
    EXPECT_EQ(b.substr(28, 16), std::string(16, '\0'));
    EXPECT_EQ(b[44], 0);
    EXPECT_EQ(b[45], 0);
    EXPECT_EQ(Int32At(b, 46), 0);
    EXPECT_EQ(Int32At(b, 50), 0);

    MIDCard back(true);
    MFile f;
    ASSERT_TRUE(f.OPEN_READ(MFileName(t.wpath.c_str())));
    IDCardFileIO io(&back, &f, false);
    EXPECT_TRUE(io.Read());
    EXPECT_EQ(back.globalGuid, card.globalGuid);
    // Equality of guids ignores the serial: the two cards compare equal above although their
    // serials differ, since the file holds 0 for it.
    EXPECT_NE(back.globalGuid.serial, card.globalGuid.serial);
    EXPECT_FALSE(back.revisionGuid.IsSet());
}

TEST(IDCardFileIO, HistoryParentsAndCommittedStateRoundTrip)
{
    Temp t;
    MIDCard card(true);
    card.NewRevision();
    MarkCommitted(card.revisionGuid, 42);
    MHistoryMilestone* m = card.history->AddMilestone();
    m->key = L"Import";
    // Both halves are non-zero and different, so writing them in the wrong order would show. The
    // value is 3 * 4294967296 + 5 = 12884901893.
    m->timestamp = (int64_t(3) << 32) | 5;
    m->subEvents.push_back({L"h", L"c"});
    MIDCard* parent = card.AddParentCard();
    parent->NewRevision();
    parent->history->AddMilestone()->comment = L"from the parent";
    {
        MFile f;
        ASSERT_TRUE(f.OPEN_WRITE(MFileName(t.wpath.c_str())));
        EXPECT_TRUE(IDCardFileIO(&card, &f, true).Write());
    }
    const std::string b = t.Bytes();
    // The timestamp: two int32, the low half first, behind the three strings.
    const size_t ts = 4 + 20 + 20 + 1 + 1 + 4 + 4 + 2 + 6 + 2 + 2;
    // ts is 66. Each string takes two bytes plus one for each character, so the key "Import" needs
    // 8 and the two empty strings after it 2 each.
    EXPECT_EQ(Int32At(b, ts), 5);
    EXPECT_EQ(Int32At(b, ts + 4), 3);

    MIDCard back(true);
    MFile f;
    ASSERT_TRUE(f.OPEN_READ(MFileName(t.wpath.c_str())));
    EXPECT_TRUE(IDCardFileIO(&back, &f, true).Read());
    EXPECT_EQ(back.revisionGuid, card.revisionGuid);
    // Unlike the global guid, the revision guid keeps its serial through the file.
    EXPECT_EQ(back.revisionGuid.serial, card.revisionGuid.serial);
    EXPECT_TRUE(back.upToDate);
    ASSERT_EQ(back.history->GetCount(), 1u);
    EXPECT_EQ(back.history->Get(0)->key, L"Import");
    EXPECT_EQ(back.history->Get(0)->timestamp, m->timestamp);
    EXPECT_EQ(back.history->Get(0)->guid, m->guid);
    // Sub events are not part of the record, so the one added before writing is gone.
    EXPECT_TRUE(back.history->Get(0)->subEvents.empty());
    ASSERT_EQ(back.parentCards.size(), 1u);
    EXPECT_EQ(back.parentCards[0]->history->Get(0)->comment, L"from the parent");
    // The commit state is looked up by guid, so the card that was read back finds what was marked
    // for the original.
    EXPECT_TRUE(GetCommitState(back.revisionGuid).committed);
}

TEST(IDCardFileIO, ShortTooDeepOrOvercountedRecordsAreRefused)
{
    Temp t;
    MIDCard card(true);
    // A chain of two levels, the card, its parent and the parent's parent. This is the deepest
    // nesting that is still accepted.
    card.AddParentCard()->AddParentCard();
    {
        MFile f;
        ASSERT_TRUE(f.OPEN_WRITE(MFileName(t.wpath.c_str())));
        EXPECT_TRUE(IDCardFileIO(&card, &f, false).Write());
    }
    const std::string whole = t.Bytes();
    {
        MIDCard back(true);
        MFile f;
        ASSERT_TRUE(f.OPEN_READ(MFileName(t.wpath.c_str())));
        EXPECT_TRUE(IDCardFileIO(&back, &f, false).Read());
        ASSERT_EQ(back.parentCards.size(), 1u);
        EXPECT_EQ(back.parentCards[0]->parentCards.size(), 1u);
    }
    // A third level: the depth-2 card claims a parent of its own.
    {
        std::string deeper = whole;
        // The deepest card comes last in the file, and its parent count is the last int32. Setting
        // the low byte turns that count from 0 into 1.
        const size_t last = deeper.size() - 4;
        deeper[last] = 1;
        // Appends 58 bytes, more than the 54 of a card without history or parents, so that the
        // refusal comes from the depth and not from running out of data.
        deeper += whole.substr(0, 50) + std::string(8, '\0');
        FILE* out = std::fopen(t.path.c_str(), "wb");
        std::fwrite(deeper.data(), 1, deeper.size(), out);
        std::fclose(out);
        MIDCard back(true);
        MFile f;
        ASSERT_TRUE(f.OPEN_READ(MFileName(t.wpath.c_str())));
        EXPECT_FALSE(IDCardFileIO(&back, &f, false).Read());
    }
    // A count far beyond the bytes left.
    {
        // The first 50 bytes end just before the parent count. The four bytes added next, lowest
        // first, make it 268435455.
        std::string big = whole.substr(0, 50);
        big += std::string("\xFF\xFF\xFF\x0F", 4);
        FILE* out = std::fopen(t.path.c_str(), "wb");
        std::fwrite(big.data(), 1, big.size(), out);
        std::fclose(out);
        MIDCard back(true);
        MFile f;
        ASSERT_TRUE(f.OPEN_READ(MFileName(t.wpath.c_str())));
        EXPECT_FALSE(IDCardFileIO(&back, &f, false).Read());
    }
    // The cuts fall inside the leading int32, inside the revision guid (bytes 24 to 43) and one
    // byte short of the full record.
    for (size_t cut : {size_t(3), size_t(30), whole.size() - 1}) {
        FILE* out = std::fopen(t.path.c_str(), "wb");
        std::fwrite(whole.data(), 1, cut, out);
        std::fclose(out);
        MIDCard back(true);
        MFile f;
        ASSERT_TRUE(f.OPEN_READ(MFileName(t.wpath.c_str())));
        EXPECT_FALSE(IDCardFileIO(&back, &f, false).Read()) << cut;
    }
}
