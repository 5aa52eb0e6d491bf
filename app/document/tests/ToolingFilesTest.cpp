/*
 * Saves tooling and quotation files through the document, takes their bytes apart independently of
 * the program's reader, and opens them again to see what comes back. The fixture scripts the file
 * prompt, imports generated cubes as parts and installs a frame that logs the steps the document
 * calls; a second frame logs the steps taken while tooling work is restored. Other tests write tag
 * sequences by hand and check that a refused load leaves earlier data standing. The last tests
 * watch a quotation measure its part again after a change. The frame, the quotation prompts and
 * the quotation mode outlive a test's locals, so they are put back afterwards.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "DocumentFixture.h"
#include "base/files/MTag.h"
#include "common/MUserUnit.h"
#include "common/files/MFileName.h"
#include "common/files/StringRecord.h"
#include "document/tooling/ToolingFiles.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/parts/OperationUnitConversion.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/UndoableAction.h"
#include "platform/win/window/Prompter.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/QuotationPrompts.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/analysis/AnalysisHelpers.h"
#include "tooling/quotation/analysis/PricoraViews.h"
#include "tooling/quotation/analysis/UndercutAnalysis.h"

namespace {

using namespace doctest_support;
using CorvanCore::Part;

// One tag without its 12-byte header. The content is raw bytes and may hold zeros, so expected
// values need an explicit length when they are built from literals.
struct Tag {
    std::string name;
    int major, minor;
    std::string content;
};

// The top-level tags of a tagged file, read from its bytes.
std::vector<Tag> TagsOf(const std::string& path)
{
    // Binary mode matters: text mode on Windows would fold CR LF pairs and shift every offset
    // after them.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Tag> tags;
    // A header takes 12 bytes: 6 for the name, 2 for the version, 4 for the content length. The
    // loop ends once fewer than 12 bytes remain, so a 5-byte file yields no tags, and a tag with
    // length 0 simply puts the next header 12 bytes further on.
    for (size_t at = 0; at + 12 <= bytes.size();) {
        Tag t{bytes.substr(at, 6), uint8_t(bytes[at + 6]), uint8_t(bytes[at + 7]), {}};
        uint32_t length = 0;
        // The length is stored lowest byte first: 2C 01 00 00 gives 44 + 256 = 300. The cast to
        // uint8_t keeps a byte of 0x80 or more from being sign-extended into the higher bits.
        for (int i = 0; i < 4; ++i)
            length |= uint32_t(uint8_t(bytes[at + 8 + size_t(i)])) << (8 * i);
        // When the length runs past the end of the file, substr returns what is left, and the
        // advance of the offset then ends the loop. A cut last tag therefore shows up with
        // shortened content.
        t.content = bytes.substr(at + 12, length);
        at += 12 + length;
        tags.push_back(t);
    }
    return tags;
}

// Gives "NAME major.minor" in file order, so one comparison checks presence, order and versions
// together.
std::vector<std::string> Names(const std::vector<Tag>& tags)
{
    std::vector<std::string> names;
    for (const Tag& t : tags)
        names.push_back(t.name + " " + std::to_string(t.major) + "." + std::to_string(t.minor));
    return names;
}

// Returns the first tag of that name, or null. The pointer refers into the vector passed in, so
// that vector must be a named one that outlives it.
const Tag* Find(const std::vector<Tag>& tags, const std::string& name)
{
    for (const Tag& t : tags)
        if (t.name == name)
            return &t;
    return nullptr;
}

// Records the tooling mode at each main-frame step.
class RecordingFrame : public IToolingFrame {
public:
    explicit RecordingFrame(CCorvanDoc& doc) : m_doc(doc) {}
    // The mode is written into the entry at the time of the call, because the document may change
    // it again before the test looks: "setup at 7" can be followed by a final mode of 4.
    void SetupStep() override { steps.push_back("setup at " + std::to_string(m_doc.GetToolingGlobal()->GetMode())); }
    void RefreshQuotationPages() override { steps.push_back("pages"); }
    void StoreAnalyses() override { steps.push_back("analyses stored"); }
    std::vector<std::string> steps;

private:
    CCorvanDoc& m_doc;
};

// The frame member is built from the document the base class owns, so that document must exist
// before this constructor runs. Tests that install another frame put this one back before theirs
// goes out of scope.
class ToolingFiles : public DocumentTest {
protected:
    ToolingFiles() : frame(*document) { InstallToolingFrame(&frame); }
    ~ToolingFiles() override
    {
        // The frame is a member and dies with the fixture, so it is uninstalled first. The
        // quotation mode is static and would otherwise carry over into the next test.
        InstallToolingFrame(nullptr);
        CCorvanDoc::SetQuotationMode(false);
    }
    Part* AddPart(const std::string& name)
    {
        // The cube consists of 12 triangles, a count later tests rely on. The new part is taken
        // from the end of the list, so the import has to append it.
        EXPECT_TRUE(ImportStlFile(document.get(), W(Stl(name + ".stl", BinaryStl(Cube(0, 0, 0, 10)))), false, -1));
        return Parts().back();
    }
    // Queues one OK answer with a full path for the next file prompt. It is called before each
    // save that should go through, since the script serves the prompt the save opens.
    void AnswerFile(const std::string& name)
    {
        hvn::win::PromptStep step;
        step.answer = IDOK;
        step.text = W(folder.File(name));
        hvn::win::Prompter::ScriptSteps({step});
    }

    RecordingFrame frame;
};

TEST_F(ToolingFiles, LayoutOfBothKindsWithTheQuotedPart)
{
    Part* part = AddPart("bracket");
    part->SetSelected(true);
    // The answers also cover the extension: "quote" gets .mte, "other" gets .mts in stand-alone
    // mode, and "quote.MTE" keeps its own. The prefix of the tags follows the mode and not the
    // extension, so a stand-alone file named .MTE still carries TS tags. An empty tag list means
    // that only the file name is of interest.
    const struct {
        bool standAlone;
        const char* answer;
        const char* file;
        std::vector<std::string> tags;
    } cases[] = {
        {false, "quote", "quote.mte",
         {"HVNCOM 2.1", "PEFILE 7.2", "PECALC 7.15", "PEANLS 7.8", "PESSHT 7.2", "PECSTL 7.2", "PEXLLN 1.3",
          "PESTLF 7.2"}},
        {true, "quote.MTE", "quote.MTE",
         {"HVNCOM 2.1", "TSFILE 7.2", "TSCALC 7.15", "TSANLS 7.8", "TSSSHT 7.2", "TSCSTL 7.2", "TSDATA 7.2",
          "PEXLLN 1.3", "TSSTLF 7.2"}},
        {true, "other", "other.mts", {}},
    };
    for (const auto& c : cases) {
        CCorvanDoc::SetQuotationMode(c.standAlone);
        document->CreateQuotationData()->currentPart = part;
        AnswerFile(c.answer);
        ASSERT_TRUE(document->SaveToolingFile()) << c.file;
        const std::vector<Tag> tags = TagsOf(folder.File(c.file));
        if (c.tags.empty()) {
            EXPECT_FALSE(tags.empty()) << c.file;
            continue;
        }
        EXPECT_EQ(c.tags, Names(tags));
        // The first two tags carry no content; their name and version alone identify the file.
        EXPECT_TRUE(tags[0].content.empty() && tags[1].content.empty());
        // The part tag ends with the name (16-bit count, UTF-8) and the flag byte.
        const std::string& body = tags.back().content;
        // Keeps the substr below from starting before the string and throwing.
        ASSERT_GT(body.size(), 10u);
        // Ten bytes: 2 for the count 7, 7 for the name, 1 for the flags. The literal is split
        // after \x00 because the hex escape would otherwise swallow the b and a of "bracket", and
        // the length is given because of the embedded zero. Flag value 3 is visible (1) plus
        // selected (2).
        EXPECT_EQ(std::string("\x07\x00" "bracket\x03", 10), body.substr(body.size() - 10));
        // A stand-alone save makes the file the document's path, the other kind leaves the path
        // alone. The case expecting no path has to run first, as a path set by an earlier case
        // would still be there.
        EXPECT_EQ(c.standAlone, std::wstring(static_cast<LPCWSTR>(document->CDocument::GetPathName())).find(L"quote") !=
                                    std::wstring::npos);
    }
}

TEST_F(ToolingFiles, CalculationAndSnapshotPicturesTravelInTheFileAndReportsSkipThePictures)
{
    Part* part = AddPart("p");
    MPricoraData* quotation = document->CreateQuotationData();
    quotation->currentPart = part;
    // Since 13 is odd, the pattern runs through all 256 byte values before it repeats, zeros and
    // line ends included. A picture handled as text, cut short or shifted would not compare equal.
    std::string picture(30000, '\0');
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 13);
    WriteFile(folder.File("shot.jpg"), picture);
    MPricoraSnapshot kept = quotation->PrepareSnapshot(W(folder.Path()), L"Draft");
    kept.pictureFile = W(folder.File("shot.jpg"));
    kept.pictureSaved = true;
    quotation->snapshots.push_back(kept);
    // A temporary snapshot stays out of the file, which is why exactly one snapshot is expected
    // after the load.
    MPricoraSnapshot temporary = quotation->PrepareSnapshot(W(folder.Path()), L"Scratch");
    temporary.temporary = true;
    quotation->snapshots.push_back(temporary);
    quotation->Calculation().quotationGoal = 3;
    AnswerFile("s.mte");
    ASSERT_TRUE(document->SaveToolingFile());
    // No file with the .partial suffix may be left beside the target after a successful save.
    EXPECT_FALSE(std::filesystem::exists(folder.File("s.mte.partial")));

    MScriptedQuotationPrompts prompts;
    quotation::SetPrompts(&prompts);
    std::filesystem::create_directory(folder.File("out"));
    // Answers the folder question asked during opening. The picture is written there under its own
    // file name, so it can't be confused with the original shot.jpg one folder up.
    prompts.folders = {W(folder.File("out"))};
    document->SetModifiedFlag(FALSE);
    const bool opened = document->OpenToolingFile(W(folder.File("s.mte")));
    // Reset before the assertion: a failing ASSERT returns from the test at once, and the
    // installed pointer would then refer to a destroyed local.
    quotation::SetPrompts(nullptr);
    ASSERT_TRUE(opened);
    MPricoraData* read = document->GetQuotationData();
    ASSERT_EQ(read->snapshots.size(), 1u);
    EXPECT_EQ(read->snapshots[0].name, L"snap");
    EXPECT_EQ(read->snapshots[0].description, L"Draft");
    EXPECT_EQ(read->Calculation().quotationGoal, 3) << "the calculation comes back";
    std::ifstream in(folder.File("out/shot.jpg"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), picture);

    // A quotation without its snapshot tag: the reports read it, the program does not.
    const std::wstring bare = W(folder.File("bare.mte"));
    {
        MFileTagged file;
        ASSERT_TRUE(file.OPEN_WRITE(MFileName(bare.c_str())));
        for (const auto& [name, minor] : {std::pair{"PEFILE", 2}, {"PECALC", 15}, {"PEANLS", 8}})
            ASSERT_TRUE(WriteToolingTag(file, name, 7, (unsigned char)minor, nullptr));
        file.CLOSE();
    }
    // Mode 2 accepts the missing snapshot tag and mode 0 refuses it. A fresh file object and fresh
    // data in each round keep one load from influencing the other.
    for (const int mode : {2, 0}) {
        MFileTagged file;
        ASSERT_TRUE(file.OPEN_READ(MFileName(bare.c_str())));
        MPricoraData data;
        std::wstring error;
        EXPECT_EQ(data.Load(error, file, bare, true, mode), mode == 2) << mode;
        file.CLOSE();
    }
}

TEST_F(ToolingFiles, AnalysesTravelInTheFileAndADamagedRecordIsRefusedWithItsGroup)
{
    Part* part = AddPart("p");
    MPricoraData* quotation = document->CreateQuotationData();
    quotation->currentPart = part;
    CPricoraViews& saved = quotation->Analyses();
    saved.draftAngle = 4.5f;
    saved.millSide = 1;
    saved.roughnessChoices = {L"VDI", L"Ra", L"3"};
    saved.thicknessMesh = std::make_unique<MStlBase>();
    saved.thicknessMesh->CopyFrom(*part->GetStl());
    // One value for each of the cube's 12 triangles. The single 1.0 at index 3 makes a change of
    // order visible, which equal values would hide.
    saved.thicknessValues.assign(12, 0.5f);
    saved.thicknessValues[3] = 1.0f;
    saved.undercutMesh = std::make_unique<MStlBase>();
    const UndercutAreas found = UndercutAnalysis(part->GetStl(), MUnit::ConvertFromMmToStlUnits(0.05), *saved.undercutMesh);
    // A surface of zero would make the comparison after loading meaningless, because the field is
    // set to zero before the file is opened.
    ASSERT_GT(found.projectedSurface, 0.0);
    AnswerFile("a.mte");
    ASSERT_TRUE(document->SaveToolingFile());
    EXPECT_NE(std::find(frame.steps.begin(), frame.steps.end(), "analyses stored"), frame.steps.end())
        << "the analysis window stores its state before the file is written";
    const std::vector<Tag> tags = TagsOf(folder.File("a.mte"));
    const Tag* analyses = Find(tags, "PEANLS");
    ASSERT_TRUE(analyses);
    EXPECT_EQ(analyses->minor, 8);

    // The live state is moved away from what was saved, so values found after opening can only
    // have come from the file.
    saved.draftAngle = 1.0f;
    saved.ClearResults();
    quotation->projectedSurface = 0.0;
    document->SetModifiedFlag(FALSE);
    ASSERT_TRUE(document->OpenToolingFile(W(folder.File("a.mte"))));
    const CPricoraViews& read = document->GetQuotationData()->Analyses();
    EXPECT_EQ(read.draftAngle, 4.5f);
    EXPECT_EQ(read.millSide, 1);
    EXPECT_EQ(read.roughnessChoices[0], L"VDI");
    ASSERT_TRUE(read.thicknessMesh);
    EXPECT_EQ(CollectTriangles(*read.thicknessMesh).size(), 12u);
    EXPECT_EQ(read.thicknessValues, std::vector<float>({0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                                                        0.5f, 0.5f}));
    EXPECT_FALSE(document->GetQuotationData()->modified);
    // The reports give the surface of the undercut result the file brought.
    EXPECT_NEAR(document->GetQuotationData()->projectedSurface, found.projectedSurface, 1e-9);
    // The results are the quoted part's: another part (or none) drops them, not the settings.
    document->GetQuotationData()->Link(nullptr);
    EXPECT_FALSE(read.thicknessMesh);
    EXPECT_EQ(read.draftAngle, 4.5f);

    // The record cut inside the thickness result: refused with that group's text, and the
    // quotation's analyses stay as they were.
    const std::wstring cut = W(folder.File("cut.mte"));
    {
        MFileTagged file;
        ASSERT_TRUE(file.OPEN_WRITE(MFileName(cut.c_str())));
        ASSERT_TRUE(WriteToolingTag(file, "PEFILE", 7, 2, nullptr));
        ASSERT_TRUE(WriteToolingTag(file, "PECALC", 7, 15, nullptr));
        // Only the first 90 bytes of the real record are written. The tag's own length matches
        // those 90 bytes, so the tag structure is intact and just the record inside ends early.
        ASSERT_TRUE(WriteToolingTag(file, "PEANLS", 7, 8,
                                    [&] { return file.WRITE(analyses->content.data(), 90) == 90; }));
        ASSERT_TRUE(WriteToolingTag(file, "PESSHT", 7, 2, nullptr));
        file.CLOSE();
    }
    MFileTagged file;
    ASSERT_TRUE(file.OPEN_READ(MFileName(cut.c_str())));
    MPricoraData data;
    // A marker value that differs from the 4.5 in the record. Finding 9.0 afterwards shows that
    // settings read before the cut were not applied, so the record is taken as a whole or not at
    // all.
    data.Analyses().draftAngle = 9.0f;
    std::wstring error;
    EXPECT_FALSE(data.Load(error, file, cut, true));
    file.CLOSE();
    EXPECT_EQ(error, quotation::ResourceText(35393));
    // Without this, a missing text resource would let two empty strings pass as equal.
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(data.Analyses().draftAngle, 9.0f);
    EXPECT_FALSE(data.Analyses().thicknessMesh);
}

TEST_F(ToolingFiles, QuotedPartOffThePlatformGivesAnEmptyPartTagAndToolingWorkItsFlags)
{
    Part* main = AddPart("main");
    Part* second = AddPart("second");
    Part* third = AddPart("third");
    main->SetSelected(true);
    second->SetVisible(false);
    second->SetSelected(false);
    third->SetSelected(false);
    // The quotation has no part although one is selected on the platform. The part tag is still
    // written, but with no content: the selection does not stand in for the quoted part.
    document->CreateQuotationData()->currentPart = nullptr;
    AnswerFile("a.mte");
    ASSERT_TRUE(document->SaveToolingFile());
    const std::vector<Tag> first = TagsOf(folder.File("a.mte"));
    const Tag* partTag = Find(first, "PESTLF");
    ASSERT_NE(nullptr, partTag);
    EXPECT_TRUE(partTag->content.empty());

    // Tooling work open: flags of slots 0, 2, 1, and the earlier part tag gone.
    MToolingGlobal* tooling = document->GetToolingGlobal();
    tooling->SetPart(0, main);
    tooling->SetPart(1, second);
    tooling->SetPart(2, third);
    tooling->SetMode(4);
    // The same name is answered on purpose, so that the second save meets the file that already
    // has a part tag.
    AnswerFile("a.mte");
    ASSERT_TRUE(document->SaveToolingFile());
    const std::vector<Tag> tags = TagsOf(folder.File("a.mte"));
    EXPECT_EQ(nullptr, Find(tags, "PESTLF"));
    const Tag* flags = Find(tags, "PETLFL");
    ASSERT_NE(nullptr, flags);
    EXPECT_EQ(1, flags->major);
    EXPECT_EQ(0, flags->minor);
    // One byte per slot, visible = 1 and selected = 2. Slot 0 is main, visible and selected,
    // giving 3; slot 2 is third, visible only, giving 1; slot 1 is second, neither, giving 0.
    EXPECT_EQ(std::string("\x03\x01\x00", 3), flags->content);
}

TEST_F(ToolingFiles, ReadingBringsThePartBackAndTheKindComesFromTheMarker)
{
    Part* part = AddPart("bracket");
    part->SetSelected(true);
    // Stand-alone mode makes the save write TS tags although the mode is switched off again before
    // opening.
    CCorvanDoc::SetQuotationMode(true);
    document->CreateQuotationData()->currentPart = part;
    AnswerFile("q.mts");
    ASSERT_TRUE(document->SaveToolingFile());
    // Renamed after saving, so only a part read from the file can carry the saved name
    // (the read part may well take the freed part's address).
    part->SetName(L"renamed after saving");

    // A TS file opened by another edition: read as TS, the document's path stays.
    CCorvanDoc::SetQuotationMode(false);
    // Clears the path the stand-alone save gave the document, so an empty path at the end shows
    // that opening set none. FALSE keeps the empty name out of the recent file list.
    document->SetPathName(L"", FALSE);
    document->SetModifiedFlag(FALSE);
    ASSERT_TRUE(document->OpenToolingFile(W(folder.File("q.mts"))));
    // One part and not two: opening replaces what is on the platform instead of adding to it.
    ASSERT_EQ(1u, Parts().size());
    Part* read = Parts()[0];
    EXPECT_EQ(L"bracket", read->GetName());
    EXPECT_TRUE(read->IsVisible());
    EXPECT_TRUE(read->IsSelected());
    EXPECT_EQ(12u, read->GetStl()->CountTriangles());
    // The quotation and the tooling work must both point at the part that was read; a pointer to
    // the earlier part would refer to a freed object.
    EXPECT_EQ(read, document->GetQuotationData()->currentPart);
    EXPECT_EQ(read, document->GetToolingGlobal()->GetMainPart());
    EXPECT_TRUE(std::wstring(static_cast<LPCWSTR>(document->CDocument::GetPathName())).empty());
}

TEST_F(ToolingFiles, WithoutPartTagOrModeTheToolingWorkEndsInModeFourThroughSeven)
{
    Part* main = AddPart("main");
    document->CreateQuotationData();
    MToolingGlobal* tooling = document->GetToolingGlobal();
    tooling->SetMainPart(main);
    tooling->SetMode(2);
    AnswerFile("w.mte");
    ASSERT_TRUE(document->SaveToolingFile());
    // Drops the steps logged during the save, such as "analyses stored", so that only those of the
    // opening are compared.
    frame.steps.clear();
    document->SetModifiedFlag(FALSE);
    ASSERT_TRUE(document->OpenToolingFile(W(folder.File("w.mte"))));
    // The setup step runs while the mode is 7, and the mode drops to 4 only afterwards. The extra
    // parentheses are needed because the preprocessor would split the macro argument at the comma
    // inside the braces.
    EXPECT_EQ((std::vector<std::string>{"setup at 7", "pages"}), frame.steps);
    EXPECT_EQ(4, document->GetToolingGlobal()->GetMode());
}

TEST_F(ToolingFiles, UntouchedTagsAreCarriedOverAndThePartTagWins)
{
    Part* part = AddPart("p");
    // A file with a tag of its own and the tooling flags of an earlier save.
    document->CreateQuotationData()->currentPart = part;
    document->GetToolingGlobal()->SetMainPart(part);
    // An open mode makes this first save write the flags tag PETLFL, which the second save should
    // find in the file.
    document->GetToolingGlobal()->SetMode(4);
    AnswerFile("c.mte");
    ASSERT_TRUE(document->SaveToolingFile());
    {
        MFileTagged file;
        // Opening the existing file for writing keeps its tags and adds the new one behind them:
        // the flags of the first save are still found at the end.
        ASSERT_TRUE(file.OPEN_WRITE(MFileName(W(folder.File("c.mte")).c_str())));
        MTag own("OWNTAG", 3, 1);
        ASSERT_TRUE(file.WRITE_TAG_BEGIN(own));
        const int32_t value = 42;
        file.WRITE(&value, 1);
        ASSERT_TRUE(file.WRITE_TAG_END(own));
        file.CLOSE();
    }
    // With no tooling work open, the second save writes the part tag and leaves PETLFL as it was.
    // Both are then in the file, and the part must come from PESTLF.
    document->GetToolingGlobal()->SetMode(MToolingGlobal::NO_WORK);
    AnswerFile("c.mte");
    ASSERT_TRUE(document->SaveToolingFile());
    const std::vector<std::string> names = Names(TagsOf(folder.File("c.mte")));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "OWNTAG 3.1"));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "PETLFL 1.0"));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "PESTLF 7.2"));

    document->SetModifiedFlag(FALSE);
    ASSERT_TRUE(document->OpenToolingFile(W(folder.File("c.mte"))));
    ASSERT_EQ(1u, Parts().size());
    EXPECT_EQ(L"p", Parts()[0]->GetName());
}

TEST_F(ToolingFiles, CancelledOrFailedSavesLeaveTheModifiedFlag)
{
    Part* part = AddPart("p");
    document->CreateQuotationData()->currentPart = part;
    document->SetModifiedFlag(TRUE);
    // A cancelled prompt counts as a save that did not happen: the result is false and the
    // modified flag keeps its value.
    hvn::win::Prompter::Script({IDCANCEL});
    EXPECT_FALSE(document->SaveToolingFile());
    EXPECT_TRUE(document->IsModified());
    // The folder "missing" does not exist, so here the prompt succeeds and the writing fails.
    AnswerFile("missing/x.mte");
    EXPECT_FALSE(document->SaveToolingFile());
    EXPECT_TRUE(document->IsModified());
    // A written exchange file belongs beside the project: the project stays modified.
    AnswerFile("x.mte");
    EXPECT_TRUE(document->SaveToolingFile());
    EXPECT_TRUE(document->IsModified());
}

TEST_F(ToolingFiles, DamagedFilesAreRefusedWithAMessage)
{
    Part* part = AddPart("p");
    document->CreateQuotationData()->currentPart = part;
    AnswerFile("good.mte");
    ASSERT_TRUE(document->SaveToolingFile());
    std::ifstream in(folder.File("good.mte"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<Tag> tags = TagsOf(folder.File("good.mte"));
    // A detailed-cost count far beyond what the tag holds.
    std::string hugeCount = bytes;
    // Skips the 12 header bytes and the first 4 content bytes of the tag to land on the count.
    const size_t costs = bytes.find("PECSTL") + 12 + 4;
    // Lowest byte first this is 0x7FFFFFFF, or 2147483647, the largest positive 32-bit count.
    hugeCount.replace(costs, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    // Refused before the document is emptied, or read without the part that is damaged.
    const struct {
        const char* what;
        std::string bytes;
        bool opened;
    } damaged[] = {
        {"no marker", std::string("HVNCOM\x02\x01\0\0\0\0", 12), false},
        {"truncated in the part", bytes.substr(0, bytes.size() - 30), true},
        {"huge cost count", hugeCount, false},
        {"not a tagged file", "hello", false},
    };
    for (const auto& d : damaged) {
        WriteFile(folder.File("bad.mte"), d.bytes);
        hvn::win::Prompter::ClearLog();
        document->SetModifiedFlag(FALSE);
        // Counted anew in each round, because the truncated file opens and leaves the platform
        // empty for the cases after it.
        const size_t before = Parts().size();
        EXPECT_EQ(d.opened, document->OpenToolingFile(W(folder.File("bad.mte")))) << d.what;
        EXPECT_EQ(d.opened ? 0u : before, Parts().size()) << d.what;
        EXPECT_EQ(d.opened ? 0u : 1u, MessageBoxes()) << d.what;
        if (d.opened) {
            EXPECT_EQ(nullptr, document->GetQuotationData()->currentPart) << d.what;
        }
    }
}

} // namespace

// Each step the reader restores through, with the state it found.
class StepFrame : public IToolingFrame {
public:
    explicit StepFrame(CCorvanDoc& doc) : m_doc(doc) {}
    void RefreshToolingToolSheet() override { Note("line"); }
    void PartingPlaneStep() override { Note("planes"); }
    void SetupStep() override { Note("end"); }
    void DraftStep() override { Note("draft"); }
    void FeatureEditingStep() override { Note("features"); }
    void SwitchToToolingModule() override { Note("module"); }
    // The mode is read when the step is called, so "planes 3" means the parting plane step ran
    // before the mode became 2.
    void Note(const char* what) { steps.push_back(std::string(what) + " " + std::to_string(m_doc.GetToolingGlobal()->GetMode())); }
    std::vector<std::string> steps;

private:
    CCorvanDoc& m_doc;
};

TEST_F(ToolingFiles, TheToolingWorkFileLoadsBackToItsStep)
{
    Part* main = AddPart("main");
    MToolingGlobal* tooling = document->GetToolingGlobal();
    StepFrame steps(*document);
    InstallToolingFrame(&steps);
    using Steps = std::vector<std::string>;
    struct Case {
        int32_t stored;
        bool quotation;
        Steps calls;
        int32_t state;
    };
    // For example, stored 5 switches the module at mode 3, calls the feature step at mode 4 and
    // ends in 5. Stored 4 and 7 both call the setup step at 7 and end in 4. Unknown values such as
    // 9 or -1 call no step and leave the 3. With a quotation open the module is not switched, and
    // 5 and 8 take the setup step too.
    const Case cases[] = {
        {1, false, {"module 3", "line 3"}, 1},
        {2, false, {"module 3", "planes 3"}, 2},
        {4, false, {"module 3", "end 7"}, 4},
        {7, false, {"module 3", "end 7"}, 4},
        {5, false, {"module 3", "features 4"}, 5},
        {8, false, {"module 3", "draft 4"}, 8},
        {9, false, {"module 3"}, 3},
        {-1, false, {"module 3"}, 3},
        // Once a quotation is open it stays for the cases after.
        {5, true, {"end 7"}, 4},
        {8, true, {"end 7"}, 4},
        {1, true, {"line 3"}, 1},
    };
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.stored << " " << c.quotation);
            tooling->SetMainPart(main);
            tooling->SetMode(c.stored);
            const std::wstring path = W(folder.File("work.mtl"));
            {
                MFileTagged file;
                ASSERT_TRUE(file.OPEN_WRITE(MFileName(path.c_str())));
                ASSERT_TRUE(document->WriteToolingWork(file));
                file.CLOSE();
                // Checked after closing, so that an error arising while the file is finished is
                // caught as well.
                ASSERT_EQ(file.GET_RESULT(), 0);
            }
            // The load finds the state the frame's own steps left.
            tooling->SetMode(3);
            if (c.quotation && !document->GetQuotationData())
                document->CreateQuotationData();
            MFileTagged file;
            ASSERT_TRUE(file.OPEN_READ(MFileName(path.c_str())));
            // The part is read before the mode, because reading the mode calls the frame's steps,
            // which should find the restored part in place.
            document->ReadToolingWorkPart(file);
            document->ReadToolingMode(file);
            file.CLOSE();
            // std::exchange hands over the log and leaves it empty for the next case.
            EXPECT_EQ(std::exchange(steps.steps, {}), c.calls);
            EXPECT_EQ(tooling->GetMode(), c.state);
            ASSERT_NE(tooling->GetMainPart(), nullptr);
            EXPECT_EQ(tooling->GetMainPart()->GetName(), L"main");
            // Loading may have replaced the part, so the next round must use the pointer the
            // tooling holds now.
            main = tooling->GetMainPart();
        }
    }
    // The local frame is about to be destroyed, while the fixture still uses the installed one
    // until its destructor.
    InstallToolingFrame(&frame);
}

TEST_F(ToolingFiles, TheStoredStepIsReadInTheFilesByteOrder)
{
    MToolingGlobal* tooling = document->GetToolingGlobal();
    StepFrame steps(*document);
    InstallToolingFrame(&steps);
    const std::wstring path = W(folder.File("order.mtl"));
    // Machine order, bytes swapped, halves swapped, both swapped.
    for (unsigned char order : {7, 6, 5, 4}) {
        SCOPED_TRACE(int(order));
        {
            MFileTagged file;
            // The order is set before opening, here and on the reading side, so that headers and
            // content are handled in the same order.
            file.SET_FILESWAP(order);
            ASSERT_TRUE(file.OPEN_WRITE(MFileName(path.c_str())));
            const int32_t value = 2;
            ASSERT_TRUE(WriteToolingTag(file, "TLMODE", 2, 0, [&] { return file.WRITE(&value, 1) == 1; }));
            file.CLOSE();
        }
        // The chunk is the file's last: its four bytes stand in that order (read in any
        // other order they are no step of the table).
        std::ifstream in(folder.File("order.mtl"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int32_t inFile = 2;
        // The exclusive or leaves the bits in which the order differs from the machine's. The
        // value 2 is 02 00 00 00 in machine order, 00 02 00 00 with bytes swapped, 00 00 02 00
        // with halves swapped and 00 00 00 02 with both. Misread, these would be 512, 131072 or
        // 33554432.
        MSwap::SwapArray(&inFile, 1, 4, unsigned(order ^ MSwap::MACHINE_ORDER));
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(reinterpret_cast<const char*>(&inFile), 4));

        tooling->SetMode(3);
        MFileTagged file;
        file.SET_FILESWAP(order);
        ASSERT_TRUE(file.OPEN_READ(MFileName(path.c_str())));
        document->ReadToolingMode(file);
        file.CLOSE();
        EXPECT_EQ(std::exchange(steps.steps, {}), (std::vector<std::string>{"module 3", "planes 3"}));
        EXPECT_EQ(tooling->GetMode(), 2);
    }
    InstallToolingFrame(&frame);
}

namespace {

// A quotation file of the required tags and the Excel-link tag given by its body.
void WriteLinkFile(const std::wstring& path, const std::function<bool(MFileTagged&)>& link)
{
    // A failing ASSERT leaves only this helper, not the test that called it.
    MFileTagged file;
    ASSERT_TRUE(file.OPEN_WRITE(MFileName(path.c_str())));
    for (const auto& [name, minor] : {std::pair{"PEFILE", 2}, {"PECALC", 15}, {"PEANLS", 8}})
        ASSERT_TRUE(WriteToolingTag(file, name, 7, (unsigned char)minor, nullptr));
    // An empty function leaves the link tag out altogether, which is a different case from a tag
    // with an empty body.
    if (link)
        ASSERT_TRUE(WriteToolingTag(file, "PEXLLN", 1, 3, [&] { return link(file); }));
    file.CLOSE();
}

bool LoadLinkFile(const std::wstring& path, MPricoraData& data)
{
    MFileTagged file;
    if (!file.OPEN_READ(MFileName(path.c_str())))
        return false;
    std::wstring error;
    // Mode 2 is needed because these files have no snapshot tag, which mode 0 refuses.
    const bool loaded = data.Load(error, file, path, true, 2);
    file.CLOSE();
    return loaded;
}

} // namespace

TEST_F(ToolingFiles, TheExcelLinkAndTheBoundCustomTagsTravelAndAStoredFolderIsDropped)
{
    MPricoraData quotation;
    quotation.excelLinked = true;
    quotation.workbookName = L"linked.xls";
    quotation.tagBindings.Insert(reports::MExcelTagAddressBinding(L"Mould.Insert_postcalc", 1, L"$B$2"));
    quotation.valueBindings.Insert(reports::MExcelTagAddressBinding(L"mould.insert", 1, L"$C$3"));
    quotation.valueBindings.Insert(reports::MExcelTagAddressBinding(L"PEQuotation", 2, L"$A$1"));
    // Only a custom tag that a binding refers to is written. The bindings name this one in another
    // case or with the _postcalc suffix, so the match can't be a plain string comparison.
    quotation.customTags.Insert(MPQCustomTunedTag(L"Mould.Insert", L"bound"));
    quotation.customTags.Insert(MPQCustomTunedTag(L"Unused", L"neither bound nor relevant"));
    const std::wstring path = W(folder.File("linked.mte"));
    {
        MFileTagged file;
        ASSERT_TRUE(file.OPEN_WRITE(MFileName(path.c_str())));
        std::wstring error;
        ASSERT_TRUE(quotation.Save(file, error, path, false));
        file.CLOSE();
    }
    MPricoraData read;
    ASSERT_TRUE(LoadLinkFile(path, read));
    EXPECT_TRUE(read.excelLinked);
    EXPECT_EQ(read.workbookName, L"linked.xls");
    EXPECT_EQ(read.tagBindings.Size(), 1u);
    ASSERT_EQ(read.valueBindings.Size(), 2u);
    // The binding for mould.insert comes before PEQuotation, so the set does not sort by raw
    // character codes, where P precedes m.
    EXPECT_EQ(read.valueBindings.Begin()->GetAddress(), L"$C$3");
    EXPECT_NE(read.customTags.Find(L"Mould.Insert"), nullptr);
    EXPECT_EQ(read.customTags.Find(L"Unused"), nullptr);

    // Stored names lose their folders; a name that is only a folder, or a cut-off tag,
    // fails the load and leaves the link there was.
    const auto linkNamed = [](const std::string& stored) {
        return [stored](MFileTagged& file) {
            const unsigned char linked = 1;
            const uint32_t none = 0;
            return file.WRITE(&linked, 1) == 1 && hvn::detail::WriteUtf8Record(file, stored) &&
                   file.WRITE(&none, 1) == 1 && file.WRITE(&none, 1) == 1 && file.WRITE(&none, 1) == 1;
        };
    };
    const struct {
        std::string stored;
        const wchar_t* name; // null: the load fails
    } cases[] = {
        {"../up/evil.xls", L"evil.xls"}, {"C:\\work\\book.xls", L"book.xls"}, {"/abs/x.xls", L"x.xls"}, {"..", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        WriteLinkFile(path, linkNamed(c.stored));
        MPricoraData data;
        // A failed load must leave this name in place, and a successful one must replace it.
        data.workbookName = L"before.xls";
        EXPECT_EQ(LoadLinkFile(path, data), c.name != nullptr) << c.stored;
        EXPECT_EQ(data.workbookName, c.name ? c.name : L"before.xls") << c.stored;
        EXPECT_EQ(data.excelLinked, c.name != nullptr) << c.stored;
    }
    // The body ends right after the linked byte. That byte has been read as 1 by then, yet
    // excelLinked must stay false: the link is applied only once its whole tag has been read.
    WriteLinkFile(path, [](MFileTagged& file) {
        const unsigned char linked = 1;
        return file.WRITE(&linked, 1) == 1;
    });
    MPricoraData cut;
    EXPECT_FALSE(LoadLinkFile(path, cut));
    EXPECT_FALSE(cut.excelLinked);

    // Without the tag the link stays as it is.
    const std::wstring unlinked = W(folder.File("unlinked.mte"));
    WriteLinkFile(unlinked, nullptr);
    MPricoraData kept;
    kept.excelLinked = true;
    kept.workbookName = L"kept.xls";
    ASSERT_TRUE(LoadLinkFile(unlinked, kept));
    EXPECT_TRUE(kept.excelLinked);
    EXPECT_EQ(kept.workbookName, L"kept.xls");
}

// The cost lines the pricing pages edit are the calculation's: they go into the cost block in
// the current technology's currency and come back into the calculation with their totals.
TEST_F(ToolingFiles, TheCalculationsCostLinesTravelInTheCostBlock)
{
    MPricoraData* quotation = document->CreateQuotationData();
    quotation->currentPart = AddPart("p");
    // The second line is blank on purpose: it still counts as a line and must come back with empty
    // fields, not zeros. The first one's total is 12.5 * 4 = 50, carried in the remark field.
    quotation->Calculation().detailedCosts = {{L"Slide", L"12.5", L"4", L"50"}, {L"", L"", L"", L""}};
    AnswerFile("c.mte");
    ASSERT_TRUE(document->SaveToolingFile());
    // Saving copies the calculation's lines into the quotation's own list, the blank one included.
    EXPECT_EQ(quotation->detailedCosts.size(), 2u);
    document->SetModifiedFlag(FALSE);
    MScriptedQuotationPrompts prompts;
    quotation::SetPrompts(&prompts);
    prompts.folders = {W(folder.Path())};
    const bool opened = document->OpenToolingFile(W(folder.File("c.mte")));
    quotation::SetPrompts(nullptr);
    ASSERT_TRUE(opened);
    const std::vector<CPricoraDetailedCost>& lines = document->GetQuotationData()->Calculation().detailedCosts;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].description, L"Slide");
    EXPECT_EQ(lines[0].unitPrice, L"12.5");
    EXPECT_EQ(lines[0].remark, L"50");
    EXPECT_TRUE(lines[1].unitPrice.empty());
}

namespace {

// A tool that rescales the quoted part reaches the quotation only through the part
// operations' slot: the extents are taken again, the quotation counts as changed and its
// pages show it. Without quotation data the slot does nothing.
TEST_F(ToolingFiles, ARescaledQuotedPartIsMeasuredAgainThroughThePartOperationsSlot)
{
    InstallQuotationInvalidation(true);
    const auto& invalidate = CorvanCore::GetPartOperationServices().invalidateQuotation;
    ASSERT_TRUE(bool(invalidate));
    invalidate();
    EXPECT_TRUE(frame.steps.empty()) << "no quotation, nothing refreshed";

    Part* part = AddPart("p");
    MPricoraData* quotation = document->CreateQuotationData();
    quotation->Link(part, true);
    const int32_t before = quotation->Calculation().part.deltaX;
    ASSERT_GT(before, 0);
    const int32_t centre[3] = {0, 0, 0};
    // The mesh is scaled directly, not through a part operation, so nothing tells the quotation
    // until the slot is called below.
    part->GetStl()->Scale(2, 2, 2, centre);
    quotation->modified = false;
    invalidate();
    EXPECT_EQ(quotation->Calculation().part.deltaX, 2 * before);
    EXPECT_TRUE(quotation->modified);
    EXPECT_EQ(frame.steps, std::vector<std::string>{"pages"});
    // The slot belongs to the shared part services and would stay installed after this test.
    InstallQuotationInvalidation(false);
    EXPECT_FALSE(bool(CorvanCore::GetPartOperationServices().invalidateQuotation));
}

// Whatever moves or reshapes the quoted part (an operation, its undo and redo, a tool's own
// undoable step as the interactive tools take it) has the quotation measure it again, count
// as changed and refresh its pages; work that leaves the part alone does neither.
TEST_F(ToolingFiles, EveryChangeOfTheQuotedPartIsMeasuredAgain)
{
    Part* part = AddPart("p");
    part->SetSelected(true);
    MPricoraData* quotation = document->CreateQuotationData();
    quotation->Link(part, true);
    const int32_t size = quotation->Calculation().part.deltaX;
    ASSERT_GT(size, 0);
    // The change counts as an undoable step when the scope closes, which happens as this function
    // returns and so before the checks.
    auto step = [](int32_t kind, const std::function<void()>& change) {
        CorvanCore::UndoableActionScope scope(kind);
        change();
    };
    // The cases build on one another: each undo or redo works on what the case before it left. The
    // move of 5000 leaves the extent as it was but still counts as a change, while an empty step
    // does not.
    const struct {
        const char* what;
        std::function<void()> work;
        bool inches, changed;
    } cases[] = {
        {"millimetres to inches", [] { EXPECT_TRUE(CorvanCore::ConvertSelectedPartsUnits(1)); }, true, true},
        {"its undo", [&] { EXPECT_TRUE(manager.Undo()); }, false, true},
        {"its redo", [&] { EXPECT_TRUE(manager.Redo()); }, true, true},
        {"undone again", [&] { EXPECT_TRUE(manager.Undo()); }, false, true},
        {"a tool's own move", [&] { step(35, [&] { part->Translate(5000, 0, 0); }); }, false, true},
        {"a step that moves nothing", [&] { step(35, [] {}); }, false, false},
    };
    for (const auto& c : cases) {
        quotation->modified = false;
        frame.steps.clear();
        c.work();
        // One millimetre is 0.03937008 inches, so a size of 10000 would become 393.7, rounded to
        // 394. The tolerance of 2 below absorbs the rounding of the converted coordinates.
        const int32_t expected = c.inches ? int32_t(std::lround(size * 0.03937008)) : size;
        EXPECT_NEAR(quotation->Calculation().part.deltaX, expected, 2) << c.what;
        EXPECT_EQ(quotation->modified, c.changed) << c.what;
        EXPECT_EQ(frame.steps, c.changed ? std::vector<std::string>{"pages"} : std::vector<std::string>{}) << c.what;
    }
}

} // namespace
