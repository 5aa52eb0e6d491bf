// Custom tuned tags: the list's name rule, XML, the file record and the merge.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QuotationTestSupport.h"
#include "common/files/MFileMemory.h"
#include "common/strings/MString.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/tags/CustomTunedTags.h"

namespace {

// Takes a list of named tuning tags through insertion and lookup, XML, the binary record and the
// merge of a record into a user's list. Tag() gives the entries fixed factors and two
// technologies, so a value lost on the way shows up in the comparison. Names() reads the order out
// of a list, and Record() writes one to a memory file that is reopened for reading. The merge test
// queues its dialog answers beforehand and ends by loading the registry again, since the list in
// memory and the saved one can differ.
MPQCustomTunedTag Tag(const std::wstring& name, float scale = 100.0f)
{
    MPQCustomTunedTag tag(name, L"about " + name);
    tag.TuningParameters.GeneralScale = scale;
    tag.TuningParameters.Reproduction1 = 12.0f;
    tag.TuningParameters.Reproduction2 = 13.0f;
    tag.RelevantTechnologies = {L"Series tool", L"Prototype tool"};
    return tag;
}

std::vector<std::wstring> Names(const MPQCustomTunedTagList& list)
{
    std::vector<std::wstring> names;
    for (const MPQCustomTunedTag& tag : list.tags)
        names.push_back(tag.Name);
    return names;
}

// The list written as a file record and reopened.
void Record(MFileMemory& file, const MPQCustomTunedTagList& list)
{
    // A failed ASSERT_TRUE returns from the enclosing function, which is why this helper has to
    // return void. The calling test carries on after such a failure.
    ASSERT_TRUE(file.OPEN_WRITE(0, nullptr));
    ASSERT_TRUE(list.WriteBinary(file));
    quotationtest::Reopen(file, MSwap::MACHINE_ORDER);
}

} // namespace

TEST(CustomTunedTags, OneTagPerNameInAnyCase)
{
    MPQCustomTunedTagList list;
    EXPECT_TRUE(list.Insert(Tag(L"beta")));
    EXPECT_TRUE(list.Insert(Tag(L"Alpha")));
    // The scale of 5 differs from the first tag's 100, so the lookup below also shows that a
    // refused insert leaves the stored tag alone.
    EXPECT_FALSE(list.Insert(Tag(L"ALPHA", 5.0f)));
    // "beta" went in first, so this order comes from the names and not from the order of
    // insertion.
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"Alpha", L"beta"})) << "ordered without case";
    ASSERT_NE(list.Find(L"aLpHa"), nullptr);
    EXPECT_EQ(list.Find(L"aLpHa")->TuningParameters.GeneralScale, 100.0f);
    EXPECT_EQ(list.EraseKey(L"BETA"), 1u);
    EXPECT_EQ(list.Find(L"beta"), nullptr);
}

TEST(CustomTunedTags, XmlKeepsOnlyTheRelevantTechnologiesList)
{
    MPQCustomTunedTagList written;
    written.Insert(Tag(L"One"));
    quotationtest::XmlFile file;
    ASSERT_TRUE(file.Write(written));
    std::string text = file.Text();
    // A technology name directly under the tag is not one of its technologies.
    const size_t at = text.find("<RelevantTechnologies>");
    // insert() throws std::out_of_range at npos, so a text without the element has to stop the
    // test here.
    ASSERT_NE(at, std::string::npos);
    // Placed in front of the list, the stray name becomes a child of the tag itself. Were it
    // collected too, the tag would come back with three technologies and not two.
    text.insert(at, "<TechnologyName>Stray</TechnologyName>");
    file.SetText(text);
    MPQCustomTunedTagList read;
    file.Read(read);
    ASSERT_EQ(read.tags.size(), 1u);
    const MPQCustomTunedTag& tag = read.tags.front();
    EXPECT_EQ(tag.Description, L"about One");
    EXPECT_EQ(tag.RelevantTechnologies, written.tags.front().RelevantTechnologies);
    // One factor is checked by its number, so the result does not rest on IsEqual alone.
    EXPECT_EQ(tag.TuningParameters.Reproduction2, 13.0f);
    EXPECT_TRUE(tag.TuningParameters.IsEqual(written.tags.front().TuningParameters));
}

TEST(CustomTunedTags, FileRecordByVersion)
{
    MPQCustomTunedTagList written;
    written.Insert(Tag(L"One", 140.0f));
    const struct {
        int version;
        // The value of Reproduction1 expected after reading: 45 where the record carries none, and
        // Tag()'s 12 where it does.
        float reproduction;
    } cases[] = {{1, 45.0f}, {2, 12.0f}};
    for (const auto& c : cases) {
        MFileMemory file;
        Record(file, written);
        if (c.version == 1) {
            // A version 1 record: the same bytes without the two reproduction factors.
            MPQCustomTunedTag tag = written.tags.front();
            MFileMemory old;
            ASSERT_TRUE(old.OPEN_WRITE(0, nullptr));
            // The counts are 32 bits wide in the record, so the size_t is narrowed before writing;
            // its own width depends on the platform.
            const uint32_t one = 1, technologies = uint32_t(tag.RelevantTechnologies.size());
            // The writes follow the order of the record: number of tags, name, description,
            // factors, number of technologies, then their names. The second argument of WRITE
            // counts elements, not bytes.
            old.WRITE(&one, 1);
            MString(tag.Name.c_str()).WRITE(old);
            MString(tag.Description.c_str()).WRITE(old);
            // The qualified call picks the base class's WriteBinary, which leaves out the two
            // reproduction factors that version 2 adds.
            tag.TuningParameters.MPQTuningParameters::WriteBinary(old);
            old.WRITE(&technologies, 1);
            for (const std::wstring& t : tag.RelevantTechnologies)
                MString(t.c_str()).WRITE(old);
            quotationtest::Reopen(old, MSwap::MACHINE_ORDER);
            MPQCustomTunedTagList read;
            ASSERT_TRUE(read.ReadBinary(old, 1));
            EXPECT_EQ(read.tags.front().TuningParameters.Reproduction1, c.reproduction);
            EXPECT_EQ(read.tags.front().RelevantTechnologies.size(), 2u);
            // The checks below are for the version 2 record in "file", so the version 1 case ends
            // here.
            continue;
        }
        MPQCustomTunedTagList read;
        ASSERT_TRUE(read.ReadBinary(file, c.version));
        // Reading must stop exactly at the end. A field skipped or read twice would show here even
        // if the values checked next happened to agree.
        EXPECT_EQ(file.TELL(), file.SIZE());
        EXPECT_EQ(read.tags.front().TuningParameters.Reproduction1, c.reproduction);
        EXPECT_EQ(read.tags.front().TuningParameters.GeneralScale, 140.0f);
    }
    // A count the record cannot hold fails before anything is read.
    MFileMemory damaged;
    ASSERT_TRUE(damaged.OPEN_WRITE(0, nullptr));
    // The record announces 2147483647 tags and then ends after these four bytes.
    const uint32_t huge = 0x7fffffff;
    damaged.WRITE(&huge, 1);
    quotationtest::Reopen(damaged, MSwap::MACHINE_ORDER);
    MPQCustomTunedTagList read;
    EXPECT_FALSE(read.ReadBinary(damaged, 2));
}

TEST(CustomTunedTags, MergeSilentAndInteractive)
{
    // The cases delete and rewrite a key under HKEY_CURRENT_USER, so the private registry has to
    // be in place before the loop starts.
    quotationtest::PrivateRegistry registry;
    MPQCustomTunedTagList file;
    // Three situations in one record: "Shared" differs from the user's in scale (150 against 100),
    // "New" is unknown to the user, and "same" differs from "Same" in case.
    file.Insert(Tag(L"Shared", 150.0f));
    file.Insert(Tag(L"New"));
    file.Insert(Tag(L"same"));

    const struct {
        const char* what;
        bool silent;
        // One answer per conflict, in the order they come up: 0 cancels, 1 renames, 2 replaces, 3
        // ignores.
        std::vector<int> answers;
        // Names typed after answer 1. "SHARED" is already taken in another case, so the dialog
        // comes again and "Shared 2" is accepted, which makes four tags.
        std::vector<std::wstring> names;
        bool ok;
        // The list in memory after the merge. "New" is there even after a cancel, because a
        // cancelled merge does not take back what it had added.
        std::vector<std::wstring> listed;
        // 100 means the user's own "Shared" stayed, 150 that the record's replaced it.
        float sharedScale;
        bool registryWritten;
    } cases[] = {
        // Silent: no dialog, the user's versions stay, new tags come, the registry stays.
        {"silent", true, {}, {}, true, {L"New", L"Same", L"Shared"}, 100.0f, false},
        // "same" against "Same": a conflict even with equal factors; replace both.
        {"replace", false, {2, 2}, {}, true, {L"New", L"same", L"Shared"}, 150.0f, true},
        {"ignore", false, {3, 3}, {}, true, {L"New", L"Same", L"Shared"}, 100.0f, true},
        {"rename", false, {1, 3}, {L"SHARED", L"Shared 2"}, true, {L"New", L"Same", L"Shared", L"Shared 2"}, 100.0f,
         true},
        {"cancel", false, {0}, {}, false, {L"New", L"Same", L"Shared"}, 100.0f, false},
        {"rename cancelled", false, {1}, {}, false, {L"New", L"Same", L"Shared"}, 100.0f, false},
    };
    for (const auto& c : cases) {
        quotationtest::RecordedPrompts recorded;
        recorded.prompts.tagAnswers.assign(c.answers.begin(), c.answers.end());
        recorded.prompts.texts.assign(c.names.begin(), c.names.end());
        // A stale tag in the registry: an interactive merge that adds rewrites the key.
        MPQCustomTunedTagList stale;
        stale.Insert(Tag(L"Stale"));
        // Deleting the key first lets each case start from the stale tag alone, whatever the case
        // before saved.
        RegDeleteTreeW(HKEY_CURRENT_USER, quotation::kCustomTagsKey);
        ASSERT_TRUE(stale.WriteRegistry(HKEY_CURRENT_USER, quotation::kCustomTagsKey));

        MPQCustomTunedTagList user;
        user.Insert(Tag(L"Shared"));
        user.Insert(Tag(L"Same"));
        MFileMemory record;
        Record(record, file);
        std::wstring error;
        EXPECT_EQ(user.MergeCustomTags(record, error, 2, c.silent, true), c.ok) << c.what;
        EXPECT_EQ(Names(user), c.listed) << c.what;
        EXPECT_EQ(user.Find(L"Shared")->TuningParameters.GeneralScale, c.sharedScale) << c.what;
        if (!c.ok)
            EXPECT_EQ(error, quotation::ResourceText(35268)) << c.what;
        if (c.silent)
            EXPECT_TRUE(recorded.prompts.messages.empty() && recorded.prompts.questions.empty()) << c.what;

        MPQCustomTunedTagList saved;
        ASSERT_TRUE(saved.LoadFromRegistry()) << c.what;
        // Either the key holds exactly the merged list, with "Stale" gone, or it still holds
        // "Stale" and nothing else.
        EXPECT_EQ(Names(saved), c.registryWritten ? c.listed : std::vector<std::wstring>{L"Stale"}) << c.what;
        if (c.registryWritten) {
            EXPECT_EQ(saved.Find(L"New")->RelevantTechnologies, file.Find(L"New")->RelevantTechnologies);
            EXPECT_EQ(saved.Find(L"New")->TuningParameters.Reproduction2, 13.0f);
        }
    }
}
