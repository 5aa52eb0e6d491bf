// The snapshot section of the tooling exchange file and the snapshots' pictures.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QuotationTestSupport.h"
#include "common/strings/MString.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/exchange/QuotationSnapshots.h"

namespace {

using quotationtest::kQuotationByteOrders;

// Test paths are narrow UTF-8 strings, while snapshots and prompts hold wide ones.
std::wstring W(const std::string& s) { return hvn::win::Utf8ToWide(s); }

// A file that cannot be opened gives an empty string, so a missing picture compares unequal to any
// expected content that is not empty. Binary mode keeps line ends as they are.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held before. The stream is a temporary that closes at the end of the
// statement, so the bytes are on disk before the next line runs.
void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A picture of `size` bytes that differ from chunk to chunk.
std::string Picture(size_t size, char seed)
{
    // Multiplying by 7 alone would repeat exactly from piece to piece, since 10240 * 7 is a
    // multiple of 256. Adding i / 10240 shifts each piece by one: byte 0 is the seed, byte 10240
    // the seed plus 1. A piece written twice or in the wrong place therefore shows.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(seed + char(i * 7 + i / 10240));
    return bytes;
}

// A section of one snapshot written by hand: its stored path, the four flag bytes and,
// when the last flag says so, the picture's bytes.
void HandWritten(MFileMemory& section, const std::wstring& path, const unsigned char (&flags)[4],
                 const std::string& picture)
{
    // A failed ASSERT leaves only this helper, not the test that called it; the caller goes on
    // with whatever was written.
    ASSERT_TRUE(section.OPEN_WRITE(0, nullptr));
    const int32_t one = 1;
    section.WRITE(&one, 1);
    // The fourth text is the picture's path. Each text is stored as a 4-byte count of its ANSI
    // bytes and then the bytes, without a terminator.
    for (const std::wstring& text : {std::wstring(L"d"), std::wstring(L"snap"), std::wstring(L"d"), path}) {
        const std::string ansi = hvn::win::WideToAnsi(text);
        const int32_t size = int32_t(ansi.size());
        section.WRITE(&size, 1);
        section.WRITE(ansi.data(), unsigned(size));
    }
    // The flags are single bytes, so the byte order does not touch them.
    section.WRITE(flags, 4);
    if (flags[3]) {
        const int32_t size = int32_t(picture.size());
        section.WRITE(&size, 1);
        section.WRITE(picture.data(), unsigned(size));
    }
    // Reopening with size 0 and no buffer reads back what was just written, from the start.
    ASSERT_TRUE(section.OPEN_READ(0, nullptr));
}

// Builds a snapshot whose picture counts as saved when a path is given and as owned by the program
// in either case. Tests about pictures of the user clear pictureOwned themselves.
MPricoraSnapshot Shot(const std::wstring& name, const std::wstring& picture, bool temporary = false)
{
    MPricoraSnapshot s;
    s.name = name;
    s.description = L"Draft " + name;
    s.description2 = L"Taken " + name;
    s.pictureFile = picture;
    s.temporary = temporary;
    s.pictureSaved = !picture.empty();
    s.pictureOwned = true;
    return s;
}

// Gives each test its own registry, scripted prompts, one folder for the original pictures and
// another to play the folder the user chooses. Write and Read share one memory file, so Read sees
// the section of the last Write.
class Snapshots : public ::testing::Test {
protected:
    // The section written in the byte order, reopened for reading.
    void Write(const std::vector<MPricoraSnapshot>& shots, unsigned char order = MSwap::MACHINE_ORDER)
    {
        ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
        file.SET_FILESWAP(order);
        // Starts with old text to show that a successful write clears the message.
        std::wstring error = L"old";
        ASSERT_TRUE(quotation::WriteSnapshots(shots, error, file));
        EXPECT_TRUE(error.empty());
        // Reopening has to set the same order again, or the counts would come back with their
        // bytes reversed.
        quotationtest::Reopen(file, order);
    }
    bool Read(std::vector<MPricoraSnapshot>& into, std::wstring& error)
    {
        // The section fills the whole file here, so the file's size serves as the section's.
        return quotation::ReadSnapshots(error, into, file, file.SIZE());
    }
    std::string In(const std::string& name) const { return source.File(name); }
    std::string Out(const std::string& name) const { return target.File(name); }

    quotationtest::PrivateRegistry registry;
    quotationtest::RecordedPrompts recorded;
    // A shorthand into the recorder above, and therefore declared after it.
    MScriptedQuotationPrompts& prompts = recorded.prompts;
    testsupport::TempFolder source{"snapshots-in-"}, target{"snapshots-out-"};
    MFileMemory file;
};

TEST_F(Snapshots, PicturesTravelInsideTheSectionAndComeOutInTheChosenFolder)
{
    // Sizes around the 10240-byte pieces.
    const std::string pictures[] = {Picture(25000, 'a'), Picture(10240, 'b'), Picture(1, 'c')};
    // 25000 bytes make two full pieces and a rest of 4520, 10240 exactly one piece, and 1 byte a
    // lone partial piece.
    for (unsigned char order : kQuotationByteOrders) {
        std::vector<MPricoraSnapshot> shots;
        for (int i = 0; i < 3; ++i) {
            const std::string name = "p" + std::to_string(i) + ".jpg";
            Put(In(name), pictures[i]);
            shots.push_back(Shot(L"snap" + std::to_wstring(i), W(In(name))));
        }
        // This picture never existed. As the snapshot is temporary it has to be skipped before its
        // picture is looked at; otherwise a warning would break the check for empty messages
        // below.
        shots.push_back(Shot(L"gone", W(In("never.jpg")), true));
        // Set on one snapshot only, to follow the flag through the file.
        shots[1].pictureMoved = true;
        Write(shots, order);
        // One scripted answer has to do for all three pictures.
        prompts.folders = {W(target.Path())};
        prompts.folderChoices = 0;
        std::vector<MPricoraSnapshot> read;
        std::wstring error;
        ASSERT_TRUE(Read(read, error)) << error;
        EXPECT_TRUE(error.empty());
        EXPECT_EQ(prompts.folderChoices, 1) << "one folder for all pictures";
        ASSERT_EQ(read.size(), 3u) << "the temporary snapshot is not saved";
        for (int i = 0; i < 3; ++i) {
            const std::string name = "p" + std::to_string(i) + ".jpg";
            EXPECT_EQ(read[size_t(i)].name, shots[size_t(i)].name);
            EXPECT_EQ(read[size_t(i)].description, shots[size_t(i)].description);
            EXPECT_EQ(read[size_t(i)].description2, shots[size_t(i)].description2);
            // Only the file name survives from the stored path; the folder is the one chosen while
            // loading.
            EXPECT_EQ(read[size_t(i)].pictureFile, quotation::JoinFolder(W(target.Path()), W(name)));
            EXPECT_TRUE(read[size_t(i)].pictureSaved);
            EXPECT_FALSE(read[size_t(i)].temporary);
            EXPECT_EQ(Bytes(Out(name)), pictures[i]) << name;
        }
        EXPECT_TRUE(read[1].pictureMoved);
        EXPECT_TRUE(prompts.messages.empty());
        // Empties the folder for the second byte order. Pictures left there would raise the
        // question whether to replace them.
        std::filesystem::remove_all(target.Path());
        std::filesystem::create_directory(target.Path());
    }
}

TEST_F(Snapshots, OnlyTemporarySnapshotsLeaveTheCountZero)
{
    Write({Shot(L"a", L"", true), Shot(L"b", L"", true)});
    // Just the 4-byte count, which is 0.
    EXPECT_EQ(file.SIZE(), 4);
    // The old entry shows that reading replaces the list instead of appending to it. No folder is
    // scripted, so an empty section must load without one.
    std::vector<MPricoraSnapshot> read = {Shot(L"old", L"")};
    std::wstring error;
    ASSERT_TRUE(Read(read, error));
    EXPECT_TRUE(read.empty());
}

TEST_F(Snapshots, MissingPicturesAreToldOnceAndWrittenEmpty)
{
    Write({Shot(L"a", W(In("gone.jpg"))), Shot(L"b", W(In("gone2.jpg")))});
    // Writing warns for each missing picture, here two, and still succeeds; loading the same
    // section later gives a single warning for both.
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_NE(prompts.messages[0].find(W(In("gone.jpg"))), std::wstring::npos);
    prompts.messages.clear();
    prompts.folders = {W(target.Path())};
    std::vector<MPricoraSnapshot> read;
    std::wstring error;
    ASSERT_TRUE(Read(read, error));
    ASSERT_EQ(read.size(), 2u);
    // Shot marked the picture as saved, but a picture stored with size 0 does not count as one
    // after loading.
    EXPECT_FALSE(read[0].pictureSaved);
    EXPECT_TRUE(std::filesystem::is_empty(target.Path())) << "a picture of size 0 writes nothing";
    ASSERT_EQ(prompts.messages.size(), 1u) << "one warning per load";
    EXPECT_NE(prompts.messages[0].find(L"jpeg"), std::wstring::npos);
}

TEST_F(Snapshots, StoredPathsNeverLeaveTheChosenFolder)
{
    const std::string picture = Picture(300, 'x');
    // Four ways to point elsewhere: parent folders with backslashes, the same with slashes, a
    // drive prefix without a separator, and a path whose last part is "..", where taking the text
    // after the last separator would still name the parent folder.
    const std::wstring stored[] = {L"..\\..\\evil.jpg", L"../up/evil2.jpg", L"C:evil3.jpg", W(In("sub")) + L"/.."};
    // Sections written by hand with the hostile stored path.
    for (const std::wstring& path : stored) {
        std::wstring error;
        MFileMemory hostile;
        // The last flag is set, so the picture's bytes follow and have to land somewhere.
        HandWritten(hostile, path, {1, 1, 0, 1}, picture);
        prompts.folders = {W(target.Path())};
        std::vector<MPricoraSnapshot> read;
        ASSERT_TRUE(quotation::ReadSnapshots(error, read, hostile, hostile.SIZE())) << error;
        ASSERT_EQ(read.size(), 1u);
        EXPECT_FALSE(read[0].temporary) << "a file never makes a snapshot temporary";
        // rfind with position 0 can match only at the start, so this asks whether the path begins
        // with the chosen folder.
        EXPECT_EQ(read[0].pictureFile.rfind(W(target.Path()), 0), 0u) << read[0].pictureFile;
        // Opening the reported path proves that it is also the place where the bytes were written.
        EXPECT_EQ(Bytes(hvn::win::WideToUtf8(read[0].pictureFile)), picture);
        // Each path starts with an empty folder, so no question about replacing a file can come in
        // between.
        for (const auto& entry : std::filesystem::directory_iterator(target.Path()))
            std::filesystem::remove(entry.path());
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(source.Path()).parent_path() / "evil.jpg"));

    // A stored path without bytes naming a file of this computer: the file is not the
    // picture, and saving again does not carry it away.
    Put(In("secret.txt"), "not a picture");
    MFileMemory named;
    // With the last flag 0 the helper adds no picture bytes; the path is all the section says
    // about the picture.
    HandWritten(named, W(In("secret.txt")), {0, 1, 0, 0}, {});
    std::vector<MPricoraSnapshot> read;
    std::wstring error;
    ASSERT_TRUE(quotation::ReadSnapshots(error, read, named, named.SIZE()));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_FALSE(read[0].pictureSaved);
    // Writes the loaded snapshot out again. Were pictureSaved still true, the named file's content
    // could be packed into the new section; the raw bytes are searched for it below.
    Write(read);
    EXPECT_EQ(Bytes(In("secret.txt")), "not a picture");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GET_BUFFER()), size_t(file.SIZE())).find("not a picture"),
              std::string::npos);
}

TEST_F(Snapshots, AnExistingPictureIsReplacedOnlyWhenTheUserAgrees)
{
    Put(In("p.jpg"), "new picture");
    for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        // Put back in each pass, because agreeing to the replacement changes the file.
        Put(Out("p.jpg"), "theirs");
        Write({Shot(L"snap", W(In("p.jpg")))});
        prompts.folders = {W(target.Path())};
        prompts.askAnswers = {answer};
        // Cleared after writing, so that the count below holds only what loading asks.
        prompts.questions.clear();
        std::vector<MPricoraSnapshot> read;
        std::wstring error;
        ASSERT_TRUE(Read(read, error));
        EXPECT_EQ(prompts.questions.size(), 2u) << "the folder, then the file";
        EXPECT_EQ(Bytes(Out("p.jpg")), answer == PromptAnswer::Yes ? "new picture" : "theirs");
        ASSERT_EQ(read.size(), 1u);
        // After No the file in the folder is still the user's. The snapshot must not own it, or
        // removing the snapshot could delete it.
        EXPECT_EQ(read[0].pictureOwned, answer == PromptAnswer::Yes);
    }
}

TEST_F(Snapshots, CancelledOrDamagedSectionsLeaveTheSnapshotsAsTheyWere)
{
    Put(In("p.jpg"), Picture(500, 'q'));
    // Two snapshots, so that cuts also fall behind a complete first one, when part of the list has
    // already been read.
    Write({Shot(L"snap", W(In("p.jpg"))), Shot(L"snap0", W(In("p.jpg")))});
    const std::string whole(reinterpret_cast<const char*>(file.GET_BUFFER()), size_t(file.SIZE()));
    const std::vector<MPricoraSnapshot> before = {Shot(L"kept", L"")};

    std::vector<MPricoraSnapshot> read = before;
    std::wstring error;
    // No folder answer is scripted, which stands for the user cancelling the dialog.
    EXPECT_FALSE(Read(read, error)) << "no folder chosen";
    EXPECT_EQ(error, quotation::ResourceText(35363));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, L"kept");

    // Every cut of the section fails cleanly, as does a text size past its end.
    std::string oversized = whole;
    // Byte 4 is the first one after the snapshot count, so the change lands in the size of the
    // first text.
    oversized[4] = char(0x7f);
    std::vector<std::string> damaged = {oversized};
    // Takes a cut every 37 bytes, beginning with an empty section. The bound leaves out the
    // undamaged section, which would load.
    for (size_t cut = 0; cut + 1 < whole.size(); cut += 37)
        damaged.push_back(whole.substr(0, cut));
    for (std::string& bytes : damaged) {
        MFileMemory cutFile;
        ASSERT_TRUE(cutFile.OPEN_READ(int32_t(bytes.size()), reinterpret_cast<unsigned char*>(bytes.data())));
        // A folder is offered this time, so that a failure comes from the damage and not from a
        // cancelled dialog.
        prompts.folders = {W(target.Path())};
        read = before;
        EXPECT_FALSE(quotation::ReadSnapshots(error, read, cutFile, cutFile.SIZE())) << bytes.size();
        EXPECT_FALSE(error.empty());
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].name, L"kept");
    }
}

TEST_F(Snapshots, RemovingDeletesOnlyTheTemporaryPicturesThisProgramWrote)
{
    // A picture is deleted only when it is both temporary and owned; either flag alone leaves the
    // file in place.
    const struct {
        bool temporary, owned, deleted;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const auto& c : cases) {
        Put(In("p.jpg"), "picture");
        MPricoraSnapshot shot = Shot(L"snap", W(In("p.jpg")), c.temporary);
        shot.pictureOwned = c.owned;
        std::vector<MPricoraSnapshot> shots = {Shot(L"other", L""), shot};
        // Index 1 is the snapshot with the picture; the other one has to stay in the list.
        quotation::RemoveSnapshot(shots, 1);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(std::filesystem::exists(In("p.jpg")), !c.deleted) << c.temporary << c.owned;
        // ClearSnapshots has to follow the same rule. The picture is written again because the
        // removal above may have deleted it.
        shots = {shot};
        Put(In("p.jpg"), "picture");
        quotation::ClearSnapshots(shots);
        EXPECT_EQ(std::filesystem::exists(In("p.jpg")), !c.deleted);
    }
}

TEST_F(Snapshots, MovingThePictureAsksBeforeReplacingAndKeepsPicturesNotItsOwn)
{
    struct Case {
        const char* name;
        bool owned;
        std::optional<PromptAnswer> answer; // none: nothing at the target
        bool moved;
    };
    const Case cases[] = {
        {"to a free path", true, std::nullopt, true},
        {"over a file, the user agrees", true, PromptAnswer::Yes, true},
        {"over a file, the user refuses", true, PromptAnswer::No, false},
        {"a picture the user pointed at is copied, not deleted", false, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.questions.clear();
        Put(In("p.jpg"), "picture");
        // Clears what the previous case left at the target; removing a file that is not there is
        // no error.
        std::filesystem::remove(Out("moved.jpg"));
        if (c.answer) {
            Put(Out("moved.jpg"), "old");
            // Scripted only where a question is due. An unused answer would be taken by a later
            // case.
            prompts.askAnswers.push_back(*c.answer);
        }
        MPricoraSnapshot shot = Shot(L"snap", W(In("p.jpg")));
        shot.pictureOwned = c.owned;
        EXPECT_EQ(quotation::MoveSnapshotPicture(shot, W(Out("moved.jpg")), true), c.moved);
        EXPECT_EQ(prompts.questions.size(), c.answer ? 1u : 0u);
        EXPECT_EQ(Bytes(Out("moved.jpg")), c.moved ? "picture" : "old");
        // The original goes away only when the move happened and the picture was owned. For the
        // picture the user pointed at, !c.owned is true, so it has to be there still.
        EXPECT_EQ(std::filesystem::exists(In("p.jpg")), !c.moved || !c.owned);
        EXPECT_EQ(shot.pictureFile, W(c.moved ? Out("moved.jpg") : In("p.jpg")));
        EXPECT_EQ(shot.pictureMoved, c.moved);
        // The copy made by a successful move belongs to the program, even if the original did not.
        // After a refusal the ownership is what it was.
        EXPECT_EQ(shot.pictureOwned, c.moved || c.owned);
    }
    // Into a folder that does not exist: the picture stays where it was.
    MPricoraSnapshot shot = Shot(L"snap", W(Out("moved.jpg")));
    // Starts from the moved.jpg that the last case left behind.
    EXPECT_FALSE(quotation::MoveSnapshotPicture(shot, W(Out("none/x.jpg")), false));
    EXPECT_EQ(Bytes(Out("moved.jpg")), "picture");
    EXPECT_EQ(shot.pictureFile, W(Out("moved.jpg")));
}

TEST_F(Snapshots, NamesRenamesAndTheTemporaryDefault)
{
    std::vector<MPricoraSnapshot> shots = {Shot(L"SNAP", L""), Shot(L"snap0", L"")};
    // snap0 is taken, so the next free number is 1.
    EXPECT_EQ(quotation::NextSnapshotName(shots), L"snap1");
    std::wstring error;
    EXPECT_TRUE(quotation::RenameSnapshot(shots, 0, L"Snap", error));
    EXPECT_EQ(shots[0].name, L"SNAP") << "the same name in another case changes nothing";
    // Names are compared without regard to case, so SNAP0 collides with the second snapshot.
    EXPECT_FALSE(quotation::RenameSnapshot(shots, 0, L"SNAP0", error));
    EXPECT_EQ(error, quotation::ResourceText(35343));
    EXPECT_TRUE(quotation::RenameSnapshot(shots, 0, L"front", error));
    EXPECT_EQ(shots[0].name, L"front");

    EXPECT_FALSE(quotation::TemporarySnapshotDefault()) << "absent";
    const wchar_t* key = L"SOFTWARE\\Harrowgrove\\PricoraExpert\\";
    // Only the text "1" means true; other texts, the empty one included, count as false just like
    // a missing value.
    for (const auto& [text, expected] : {std::pair{L"1", true}, {L"0", false}, {L"yes", false}, {L"", false}}) {
        ASSERT_TRUE(MString(text).SAVE_REG_STRING(HKEY_CURRENT_USER, key, L"Snapshot: temporary"));
        EXPECT_EQ(quotation::TemporarySnapshotDefault(), expected) << text;
    }
    quotation::SaveTemporarySnapshotDefault(true);
    EXPECT_TRUE(quotation::TemporarySnapshotDefault());
    quotation::SaveTemporarySnapshotDefault(false);
    EXPECT_FALSE(quotation::TemporarySnapshotDefault());
}

} // namespace
