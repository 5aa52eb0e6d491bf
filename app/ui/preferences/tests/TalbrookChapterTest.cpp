// The connector chapter: lookup of machines by exact name, a set that replaces the list
// and reset.
#include <gtest/gtest.h>

#include <string>

#include "platform/tests/TempFolder.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/TalbrookChapter.h"

namespace {

// The reference points into the given root and is valid only as long as that root lives.
CPreferencesRPTalbrook& Chapter(CPreferencesRP& root)
{
    auto* chapter = dynamic_cast<CPreferencesRPTalbrook*>(root.FindChapter(L"talbrook_machines"));
    EXPECT_NE(chapter, nullptr);
    return *chapter;
}

// The list owns the machine and the pointer is only for filling it in. Names are not checked for
// duplicates, which the lookup test uses to add two machines called "Vat".
CPreferencesRPTalbrook::Machine* Add(CPreferencesRPTalbrook& chapter, const std::wstring& name, double x)
{
    CPreferencesRPTalbrook::Machine* m = chapter.AddMachine();
    m->name->SetValue(name);
    m->sizeX->SetValue(x);
    return m;
}

TEST(TalbrookChapter, FindsTheFirstMachineOfExactlyThatName)
{
    CPreferencesRP root;
    CPreferencesRPTalbrook& chapter = Chapter(root);
    EXPECT_TRUE(chapter.isDestinationDisk->GetValue());
    EXPECT_TRUE(chapter.isDestinationMachine->GetValue());
    CPreferencesRPTalbrook::Machine* first = Add(chapter, L"Vat", 600);
    Add(chapter, L"Vat", 700);
    // Compares the pointers, since the names are equal: the machine of size 600 must be found, not
    // the one of 700.
    EXPECT_EQ(chapter.FindMachine(L"Vat"), first);
    // Case and a trailing blank both count as differences.
    EXPECT_EQ(chapter.FindMachine(L"vat"), nullptr);
    EXPECT_EQ(chapter.FindMachine(L"Vat "), nullptr);
}

TEST(TalbrookChapter, ResetEmptiesTheListAndSetsBothDestinations)
{
    CPreferencesRP root;
    CPreferencesRPTalbrook& chapter = Chapter(root);
    Add(chapter, L"Vat", 600);
    // Each field is moved off its default first, so the expectations below can only be met by the
    // reset.
    chapter.machine->SetValue(L"Vat");
    chapter.destinationFolder->SetValue(L"/jobs/");
    chapter.isDestinationDisk->SetValue(false);
    chapter.isDestinationMachine->SetValue(false);
    chapter.ResetToDefaults();
    EXPECT_TRUE(chapter.machines->GetItems().empty());
    EXPECT_EQ(chapter.machine->GetValue(), L"");
    EXPECT_EQ(chapter.destinationFolder->GetValue(), L"");
    EXPECT_TRUE(chapter.isDestinationDisk->GetValue());
    EXPECT_TRUE(chapter.isDestinationMachine->GetValue());
}

TEST(TalbrookChapter, ASavedSetComesBackAndReplacesTheList)
{
    testsupport::TempFolder folder("talbrook-prefs");
    ASSERT_TRUE(folder.IsValid());
    {
        // The saving root ends with this block, so what the next one finds must come from the
        // file.
        CPreferencesRP root;
        CPreferencesRPTalbrook& chapter = Chapter(root);
        // The thousandths matter: a size written with two decimals would come back as 600.
        CPreferencesRPTalbrook::Machine* m = Add(chapter, L"Vat", 600.004);
        m->networkId->SetValue(L"host");
        m->folderJobs->SetValue(L"jobs");
        chapter.machine->SetValue(L"Vat");
        ASSERT_TRUE(root.Save(folder.WFile("one.xml")));
    }
    {
        CPreferencesRP root;
        CPreferencesRPTalbrook& chapter = Chapter(root);
        // This machine must disappear on loading; were the list merged, it would hold two.
        Add(chapter, L"Old", 1);
        ASSERT_TRUE(root.Load(folder.WFile("one.xml")));
        ASSERT_EQ(chapter.machines->GetItems().size(), 1u);
        CPreferencesRPTalbrook::Machine* m = chapter.FindMachine(L"Vat");
        ASSERT_NE(m, nullptr);
        EXPECT_DOUBLE_EQ(m->sizeX->GetValue(), 600.004);
        EXPECT_EQ(m->networkId->GetValue(), L"host");
        EXPECT_EQ(m->folderJobs->GetValue(), L"jobs");
        EXPECT_EQ(chapter.machine->GetValue(), L"Vat");
        // An empty list in the set empties the chapter's.
        chapter.machines->Clear();
        ASSERT_TRUE(root.Save(folder.WFile("empty.xml")));
        // Added after the save, so only the load can remove it.
        Add(chapter, L"Old", 1);
        ASSERT_TRUE(root.Load(folder.WFile("empty.xml")));
        EXPECT_TRUE(chapter.machines->GetItems().empty());
    }
}

} // namespace
