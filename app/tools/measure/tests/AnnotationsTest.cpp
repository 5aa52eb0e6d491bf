// Attachments and the selection of one annotation: an attachment's file opens only after
// the user said yes to its path and never as a program; one selected annotation is found,
// none or several are not.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "measure/Measurements.h"
#include "model/scene/database/Database.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/CodePage.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Prompter.h"

namespace {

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

class LaunchLog final : public hvn::win::ILauncher {
public:
    bool Launch(const hvn::win::LaunchRequest& request, std::shared_ptr<hvn::win::IProcess>& process,
                DWORD&) override
    {
        requests.push_back(request);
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
    std::ofstream(program) << "#!/bin/sh\necho hi\n";
    ::chmod(program.c_str(), 0755);
    LaunchLog launches;
    hvn::win::ILauncher* previous = hvn::win::SetLauncherForTesting(&launches);
    struct Case {
        std::string file;
        int answer;
        bool opened;
    } cases[] = {{document, IDNO, false}, {document, IDYES, true}, {program, IDYES, false}};
    for (const Case& c : cases) {
        launches.requests.clear();
        hvn::win::Prompter::ClearLog();
        std::unique_ptr<Measure::RPMeasurement> attachment(
            Measure::MakeAttachment(0, 24, hvn::win::Utf8ToWide(c.file)));
        hvn::win::Prompter::Script({c.answer});
        EXPECT_EQ(Measure::OpenAttachment(*attachment, nullptr), c.opened) << c.file << c.answer;
        hvn::win::Prompter::ClearScript();
        ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u) << "the user is asked first";
        EXPECT_NE(hvn::win::Prompter::Log()[0].text.find(hvn::win::Utf8ToWide(c.file)), std::wstring::npos);
        bool programStarted = false;
        for (const hvn::win::LaunchRequest& r : launches.requests)
            for (const std::string& argument : r.arguments)
                programStarted = programStarted || (argument == program && r.program == program);
        EXPECT_FALSE(programStarted);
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
    CorvanCore::DataSet set;
    set.AddItem(a);
    set.AddItem(b);
    EXPECT_EQ(Measure::GetSingleSelectedMeasurement(&set), nullptr);
    b->selected = true;
    EXPECT_EQ(Measure::GetSingleSelectedMeasurement(&set), b);
    a->selected = true;
    EXPECT_EQ(Measure::GetSingleSelectedMeasurement(&set), nullptr);
    EXPECT_EQ(Measure::GetSingleSelectedMeasurement(nullptr), nullptr);
}

} // namespace
