// Attachments and the selection of one annotation: an attachment's file opens only after
// the user said yes to its path and never as a program; one selected annotation is found,
// none or several are not; drawings keep their points and brush for undo.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/MColor.h"
#include "common/files/MFileMemory.h"
#include "measure/Measurements.h"
#include "model/scene/database/Database.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/chapters/MeasurementChapter.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

// A process that is over from the start: Ended hands out exit code 0 at once, and Wait and
// Terminate succeed without doing anything. Code that polls or waits on a launched process
// therefore cannot block the test.
class EndedProcess final : public hvn::win::IProcess {
public:
    DWORD Id() const override { return 7; }
    bool Ended(DWORD& code) override
    {
        code = 0;
        return true;
    }
    bool Wait(DWORD) override { return true; }
    bool Terminate(UINT) override { return true; }
};

// Takes the place of the real launcher: it writes down each request, starts nothing and reports
// success, so a test can read what would have been run.
class LaunchLog final : public hvn::win::ILauncher {
public:
    bool Launch(const hvn::win::LaunchRequest& request, std::shared_ptr<hvn::win::IProcess>& process,
                DWORD&) override
    {
        requests.push_back(request);
        // The caller gets a real object along with the success, so it may query or wait on the
        // process it believes it started.
        process = std::make_shared<EndedProcess>();
        return true;
    }
    std::vector<hvn::win::LaunchRequest> requests;
};

TEST(Annotations, AnAttachmentOpensOnlyAfterYesAndNeverAsAProgram)
{
    testsupport::TempFolder folder("attachments-");
    const std::string document = folder.File("notes.txt"), program = folder.File("run.sh");
    std::ofstream(document) << "notes";
    // The script gets its execute bits right below, so it is a file the system could really run
    // and a refusal cannot come from missing permissions.
    std::ofstream(program) << "#!/bin/sh\necho hi\n";
    ::chmod(program.c_str(), 0755);
    LaunchLog launches;
    // The log is a local object registered by pointer, so the launcher that was set before is
    // remembered here and put back after the loop.
    hvn::win::ILauncher* previous = hvn::win::SetLauncherForTesting(&launches);
    // No leaves the document closed and Yes opens it, while the program stays closed even after
    // Yes: the answer alone does not decide, the kind of file counts too.
    struct Case {
        std::string file;
        int answer;
        bool opened;
    } cases[] = {{document, IDNO, false}, {document, IDYES, true}, {program, IDYES, false}};
    for (const Case& c : cases) {
        // Both logs start empty in each round, so the single prompt and the launches counted below
        // belong to this case alone.
        launches.requests.clear();
        hvn::win::Prompter::ClearLog();
        std::unique_ptr<Measure::RPMeasurement> attachment(
            Measure::MakeAttachment(0, 24, hvn::win::Utf8ToWide(c.file)));
        // The answer has to be queued before OpenAttachment runs, because the question is put
        // during that call.
        hvn::win::Prompter::Script({c.answer});
        EXPECT_EQ(Measure::OpenAttachment(*attachment, nullptr), c.opened) << c.file << c.answer;
        hvn::win::Prompter::ClearScript();
        // One question is expected in all three cases, for the program too. This is an ASSERT
        // because the next check reads the first log entry, which must exist.
        ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u) << "the user is asked first";
        EXPECT_NE(hvn::win::Prompter::Log()[0].text.find(hvn::win::Utf8ToWide(c.file)), std::wstring::npos);
        // Set when a request names the script as its program and also carries the script's path
        // among its arguments.
        bool programStarted = false;
        for (const hvn::win::LaunchRequest& r : launches.requests)
            for (const std::string& argument : r.arguments)
                programStarted = programStarted || (argument == program && r.program == program);
        EXPECT_FALSE(programStarted);
        // The stricter check for the program: with opened false the log must hold no request at
        // all, whatever program it names.
        EXPECT_EQ(!launches.requests.empty(), c.opened) << c.file << c.answer;
    }
    hvn::win::SetLauncherForTesting(previous);

    Measure::RPMeasurement text(Measure::MeasurementKind::AnnotationText);
    EXPECT_FALSE(Measure::OpenAttachment(text, nullptr)) << "only attachments open";
}

TEST(Annotations, OnlyASingleSelectedAnnotationIsTheSelectedOne)
{
    // The data set keeps the items without owning them: it goes first.
    auto ownedA = std::make_unique<Measure::RPMeasurement>(Measure::MeasurementKind::DrawingRectangle);
    auto ownedB = std::make_unique<Measure::RPMeasurement>(Measure::MeasurementKind::DrawingEllipse);
    Measure::RPMeasurement* a = ownedA.get();
    Measure::RPMeasurement* b = ownedB.get();
    // Declared after the two owning pointers because locals are destroyed in reverse order, so the
    // set is gone before the items it points to.
    CorvanCore::DataSet set;
    set.AddItem(a);
    set.AddItem(b);
    EXPECT_EQ(Measure::GetSingleSelectedMeasurement(&set), nullptr);
    // The second item added is selected first, so the search has to go on past an unselected one
    // to find it.
    b->selected = true;
    EXPECT_EQ(Measure::GetSingleSelectedMeasurement(&set), b);
    // With two selected items the answer is null rather than the first or the last of them.
    a->selected = true;
    EXPECT_EQ(Measure::GetSingleSelectedMeasurement(&set), nullptr);
    EXPECT_EQ(Measure::GetSingleSelectedMeasurement(nullptr), nullptr);
}

} // namespace

namespace {

TEST(DrawingItems, KindsZeroToTwoMakeDrawingsWithTheCurrentBrushAndCopiesStandAlone)
{
    preferencestest::TestRoot test{"measure-drawings-"};
    CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    ASSERT_NE(chapter, nullptr);
    // Size and colour are not passed to CreateDrawingItem, which takes them from these
    // preferences, so they must be set before an item is made.
    chapter->brushSize->SetValue(7);
    chapter->brushColor->SetValue(MColor(0.0f, 0.5f, 1.0f, 1.0f));
    const std::vector<std::array<int32_t, 2>> points{{10, 20}, {30, 40}};
    // In the refused rows, 3 and -1, made_kind is only a filler: the loop moves on before
    // comparing it.
    const struct {
        int32_t kind;
        bool made;
        Measure::MeasurementKind made_kind;
    } cases[] = {
        {0, true, Measure::MeasurementKind::DrawingRectangle}, {1, true, Measure::MeasurementKind::DrawingEllipse},
        {2, true, Measure::MeasurementKind::DrawingFreehand},  {3, false, Measure::MeasurementKind::DrawingRectangle},
        {-1, false, Measure::MeasurementKind::DrawingRectangle},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Measure::RPMeasurement> item(Measure::CreateDrawingItem(points, c.kind));
        ASSERT_EQ(item != nullptr, c.made) << c.kind;
        if (!item)
            continue;
        EXPECT_EQ(item->kind, c.made_kind);
        EXPECT_EQ(item->screenPoints, points);
        EXPECT_EQ(item->brushSize, 7);
        // The preference colour has four components, the item keeps three: the alpha is left out.
        EXPECT_EQ(item->brushColor, (std::array<float, 3>{0.0f, 0.5f, 1.0f}));
        // A copy keeps what it draws when its source goes.
        std::unique_ptr<Measure::RPMeasurement> copy(item->Clone());
        // The source is destroyed before the copy is looked at, so a copy that merely referred to
        // its points would fail below.
        item.reset();
        EXPECT_EQ(copy->kind, c.made_kind);
        EXPECT_EQ(copy->screenPoints, points);
        EXPECT_EQ(copy->brushSize, 7);
        EXPECT_TRUE(Measure::HitTestAnnotation(*copy, 10, 20)) << "its own points answer clicks";
    }
}

// What an undo puts back of a drawing or an attachment: its points and brush, as they were;
// a record cut short changes nothing.
TEST(DrawingItems, TheUndoRecordPutsBackPointsAndBrush)
{
    preferencestest::TestRoot test{"measure-drawings-"};
    // Kind 2 is the freehand drawing, here with three points, one of them at a negative
    // coordinate. The attachment comes from the other factory and must follow the same undo rules.
    std::unique_ptr<Measure::RPMeasurement> stroke(Measure::CreateDrawingItem({{1, 2}, {-3, 4}, {5, 6}}, 2));
    std::unique_ptr<Measure::RPMeasurement> attachment(Measure::MakeAttachment(70, 80, L""));
    for (Measure::RPMeasurement* item : {stroke.get(), attachment.get()}) {
        item->brushSize = 9;
        item->brushColor = {0.25f, 0.5f, 0.75f};
        MFileMemory out;
        out.OPEN_WRITE(256, nullptr);
        CorvanCore::UndoStreamOut save(&out);
        item->SaveUndoState(save, CorvanCore::UndoStateInfo());
        // Flushing comes before the buffer and its size are read, so the record is complete when
        // it is copied.
        out.FLUSH();
        // The copy is independent of the memory file and can be handed back at any length.
        const std::vector<unsigned char> record(out.GET_BUFFER(), out.GET_BUFFER() + out.SIZE());
        const std::vector<std::array<int32_t, 2>> before = item->screenPoints;
        // Loads the first given number of bytes into the item and returns the stream's own
        // verdict. The data vector is declared before the memory file reading from it, so it
        // outlives that file.
        const auto load = [&](size_t bytes) {
            std::vector<unsigned char> data(record.begin(), record.begin() + std::ptrdiff_t(bytes));
            MFileMemory in;
            in.OPEN_READ(int32_t(data.size()), data.data());
            CorvanCore::UndoStreamIn back(&in);
            item->LoadUndoState(back, CorvanCore::UndoStateInfo());
            return back.IsOk();
        };
        // Points, size and colour are all moved away from the recorded state, so each one restored
        // later must have come from the record.
        item->GetScreenAnnotation()->Offset(10, -10);
        item->brushSize = 1;
        item->brushColor = {1.0f, 1.0f, 1.0f};
        // The cut record is tried first, since a full load would restore everything and hide a
        // partial change. Two bytes short, the load must fail as a whole: the size stays 1 and the
        // points stay shifted.
        EXPECT_FALSE(load(record.size() - 2));
        EXPECT_EQ(item->brushSize, 1) << "a cut record changes nothing";
        EXPECT_NE(item->screenPoints, before);
        ASSERT_TRUE(load(record.size()));
        EXPECT_EQ(item->screenPoints, before);
        EXPECT_EQ(item->brushSize, 9);
        EXPECT_EQ(item->brushColor, (std::array<float, 3>{0.25f, 0.5f, 0.75f}));
        // Asks the drawing itself at the first recorded point, so restoring the item's fields
        // without its hit area would not be enough.
        EXPECT_TRUE(Measure::HitTestAnnotation(*item, before[0][0], before[0][1])) << "drawn where it was";
    }
}

} // namespace
