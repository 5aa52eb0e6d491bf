// Unloading: which parts are asked about, what each answer does, where the supports are
// written, the parts kept when a save fails, the undo that brings them back and what goes
// with the last part of the scene.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "PartOperationsTestSupport.h"
#include "model/operations/parts/OperationUnloadPart.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/win/window/Prompter.h"

namespace {

using CorvanCore::Part;

// Replaces the unload services with recorders. What a test puts in the fields below decides how
// the questions are answered and whether saving works, and the other fields collect what the
// operation did.
class Unload : public partops::Scene {
protected:
    Unload()
    {
        UnloadServices& s = GetUnloadServices();
        s = UnloadServices();
        // Answers are used up from the front. When none is left the part goes unsaved, so tests
        // without questions need no script.
        s.ask = [this](uint32_t message, const std::wstring& path) {
            asked.push_back({message, path});
            const int answer = answers.empty() ? OperationUnloadPart::kDoNotSave : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return answer;
        };
        s.tell = [this](uint32_t message, const std::wstring& path) { told.push_back({message, path}); };
        // The name is noted before the outcome is known, so a failed save appears in `saved` as
        // well.
        s.savePart = [this](Part* part, const std::wstring&) {
            saved.push_back(part->GetName());
            return partSaveWorks;
        };
        s.hasUnsavedSupport = [this](Part* part) { return unsavedSupports.count(part->GetName()) != 0; };
        // Zero stands for success. A successful save also takes the part off the unsaved list,
        // while a failed one leaves it there.
        s.saveSupport = [this](Part* part, const std::wstring& path, uint32_t& error) {
            supportFiles.push_back(path);
            error = supportError;
            if (supportError == 0)
                unsavedSupports.erase(part->GetName());
            return supportError == 0;
        };
        s.chooseSupportPath = [this](Part*) { return chosenPath; };
        s.sceneEmptied = [this] { ++emptied; };
        s.documentModified = [this] { ++modified; };
    }
    ~Unload() override
    {
        // The slots refer to this fixture and have to be emptied before it goes.
        GetUnloadServices() = UnloadServices();
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
    }
    // A part loaded from C:\parts\<name>.stl, unchanged since unless `changed`.
    Part* Load(const std::wstring& name, bool changed = false)
    {
        Part* part = partops::Scene::Add(scenetest::Cube(10, 0, 0, 0, (L"C:\\parts\\" + name + L".stl").c_str()),
                                         name.c_str());
        // The file information is taken from the mesh, which carries the path, and the change flag
        // is set after that. Passing true marks the part as changed since loading.
        part->GetUniquePart()->GetOriginalFileInfo().Bind(part->GetStl());
        part->GetUniquePart()->SetOriginalFileSyncState(changed);
        return part;
    }
    // Names no parts, because the operation works on the selected ones; parts made by Load are
    // selected.
    bool Unloads() { return Run(new OperationUnloadPart(), {}); }
    // A set of names, so the order of the items in the data set does not matter.
    std::set<std::wstring> Loaded()
    {
        std::set<std::wstring> out;
        for (CorvanCore::IDataItem* item : db.GetMainDataSet()->GetItems())
            if (auto* part = dynamic_cast<Part*>(item))
                out.insert(part->GetName());
        return out;
    }

    // Comparable as a whole, so that lists of questions and messages can be checked in one go.
    struct Question {
        uint32_t message;
        std::wstring path;
        bool operator==(const Question&) const = default;
    };
    std::vector<int> answers;
    std::vector<Question> asked, told;
    std::vector<std::wstring> saved, supportFiles;
    std::set<std::wstring> unsavedSupports;
    bool partSaveWorks = true;
    uint32_t supportError = 0;
    std::wstring chosenPath;
    int emptied = 0, modified = 0;
};

TEST_F(Unload, AnUnchangedPartGoesUnaskedAndUndoBringsItBack)
{
    Load(L"plain");
    // Deselected, so it has to stay in the scene.
    Load(L"other", false)->SetSelected(false);
    ASSERT_TRUE(Unloads());
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(Loaded(), (std::set<std::wstring>{L"other"}));
    EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), 9);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(emptied, 0) << "a part is left";
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Loaded(), (std::set<std::wstring>{L"plain", L"other"}));
}

// Parts a and b are changed and c is not, so c is not asked about. In {1, 3} a goes unsaved and
// the cancel at b keeps both b and c. In {0, 1} with failing saves a stays and is reported, b goes
// unsaved and c goes unasked.
TEST_F(Unload, TheAnswersToThePartQuestion)
{
    const struct {
        const char* name;
        std::vector<int> answers;
        bool saveWorks;
        size_t questions;
        std::vector<std::wstring> saved;
        std::set<std::wstring> left;
        std::vector<Question> told;
    } cases[] = {
        {"save each", {0, 0}, true, 2, {L"a", L"b"}, {}, {}},
        {"no to all stops the part questions", {2}, true, 1, {}, {}, {}},
        {"cancel keeps this and the following parts", {1, 3}, true, 2, {}, {L"b", L"c"}, {}},
        {"a part that cannot be written stays, and is said", {0, 1}, false, 2, {L"a"}, {L"a"},
         {{OperationUnloadPart::kPartNotSaved, L"C:\\parts\\a.stl"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        told.clear();
        saved.clear();
        for (const wchar_t* name : {L"a", L"b", L"c"})
            Load(name, std::wstring(name) != L"c");
        answers = c.answers;
        partSaveWorks = c.saveWorks;
        // The result is not looked at here; the parts left in the scene show what each answer did.
        Unloads();
        EXPECT_EQ(asked.size(), c.questions);
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(Loaded(), c.left);
        EXPECT_EQ(told, c.told);
        if (!asked.empty())
            EXPECT_EQ(asked[0], (Question{OperationUnloadPart::kSavePart, L"C:\\parts\\a.stl"}));
        // Takes the leftover parts out so the next case starts empty. The loop runs over a copy of
        // the item list, because detaching changes the list itself.
        for (const std::wstring& name : c.left)
            for (CorvanCore::IDataItem* item : std::vector<CorvanCore::IDataItem*>(db.GetMainDataSet()->GetItems()))
                if (auto* part = dynamic_cast<Part*>(item); part && part->GetName() == name)
                    db.DetachItem(part, false);
    }
}

// The first answer settles the changed part, which goes unsaved. The support of the other part is
// a separate question, and its file takes the folder and name of the part with .sup in place of
// .stl.
TEST_F(Unload, NoToAllForPartsStillAsksAboutSupportsAndTheyGoBesideThePart)
{
    Load(L"changed", true);
    Load(L"bracket");
    unsavedSupports = {L"bracket"};
    answers = {OperationUnloadPart::kNoToAll, OperationUnloadPart::kSave};
    ASSERT_TRUE(Unloads());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], (Question{OperationUnloadPart::kSaveSupport, L"C:\\parts\\bracket.stl"}));
    EXPECT_EQ(supportFiles, std::vector<std::wstring>{L"C:\\parts\\bracket.sup"});
    EXPECT_TRUE(Loaded().empty());
    EXPECT_EQ(emptied, 1);
}

// A failed write is reported through tell and keeps the part. With no path chosen nothing is
// written and nothing is reported, yet the part stays too.
TEST_F(Unload, SupportsThatAreNotWrittenKeepTheirPart)
{
    const struct {
        const char* name;
        bool fromFile;
        uint32_t error;
        std::wstring chosen;
        std::vector<std::wstring> files;
        bool kept;
    } cases[] = {
        {"the disk full", true, 29, L"", {L"C:\\parts\\s.sup"}, true},
        {"no file of its own: the chosen one", false, 0, L"D:\\chosen.sup", {L"D:\\chosen.sup"}, false},
        {"no file of its own and none chosen", false, 0, L"", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        supportFiles.clear();
        Part* part = Load(L"s");
        // Clearing the folder makes the part count as having no file, so the path has to come from
        // chooseSupportPath.
        if (!c.fromFile)
            part->GetUniquePart()->GetOriginalFileInfo().folder.clear();
        unsavedSupports = {L"s"};
        supportError = c.error;
        chosenPath = c.chosen;
        answers = {OperationUnloadPart::kSave};
        Unloads();
        EXPECT_EQ(supportFiles, c.files);
        EXPECT_EQ(Loaded().count(L"s") == 1, c.kept);
        EXPECT_EQ(told.size(), c.error != 0 ? 1u : 0u);
        // A part that was kept is detached by hand; an unloaded one has already left the data set.
        if (c.kept)
            db.DetachItem(part, false);
    }
}

TEST_F(Unload, NoToTheSupportWarningKeepsThatPartAndGoesOn)
{
    Load(L"first");
    Load(L"second");
    unsavedSupports = {L"first"};
    // This warning comes through the Prompter and not through the ask slot, which is why `asked`
    // stays empty. No applies to the first part alone, and the step still succeeds because the
    // second one goes.
    hvn::win::Prompter::Script({IDNO});
    ASSERT_TRUE(Unloads());
    EXPECT_EQ(Loaded(), (std::set<std::wstring>{L"first"}));
    EXPECT_TRUE(asked.empty());
}

// The second argument tells whether the part is in the main data set; there the shift by 5000
// counts as a change, elsewhere it does not.
TEST_F(Unload, OnlyTheMainDataSetCountsAMoveAsAChange)
{
    Part* part = Load(L"moved");
    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(5000, 0, 0));
    part->SetTransformation(shift);
    EXPECT_TRUE(OperationUnloadPart::IsPartChanged(*part, true));
    EXPECT_FALSE(OperationUnloadPart::IsPartChanged(*part, false));
    // The dot in the folder name must not be taken for the start of an extension, so .sup is
    // appended to the whole path.
    EXPECT_EQ(OperationUnloadPart::SupportFilePath(L"C:\\a.b\\name"), L"C:\\a.b\\name.sup");
}

TEST_F(Unload, TheLastPartTakesTheSectionPlanesAlong)
{
    Load(L"last");
    // The section planes belong to the data set and not to the part, so the pointer can still be
    // read after the part has gone.
    CorvanCore::SectionData* sections = CorvanCore::GetOrCreateSectionData(*db.GetActiveDataSet());
    ASSERT_NE(sections, nullptr);
    sections->sections[2].Enable = true;
    ASSERT_TRUE(Unloads());
    EXPECT_EQ(emptied, 1);
    EXPECT_FALSE(sections->sections[2].Enable);
    EXPECT_FALSE(Unloads()) << "nothing selected: no step";
}

} // namespace
