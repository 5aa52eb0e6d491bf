// Reports from tooling exchange files: the quotation's kind decides which part tag is read,
// the part's flag byte its visibility and selection, and a file without a quotation is
// refused with an error box.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/tests/TempFolder.h"
#include "../../model/scene/tests/SaxTestSupport.h"
#include "../../model/scene/tests/SceneTestSupport.h"
#include "base/files/MTag.h"
#include "common/files/MFileName.h"
#include "common/files/StringRecord.h"
#include "kernel/formats/MStlGlobalFileIO.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Prompter.h"
#include "reports/chain/ToolingFileDocument.h"

namespace {

namespace fs = std::filesystem;

// Each test writes a tooling file with Write or by hand, reads it back with Load, and compares the
// parts found in the document. All cases of a test share one path, so a case removes the file of
// the one before it.
class ToolingReportFile : public ::testing::Test {
protected:
    ToolingReportFile()
    {
        path = folder.WFile("report.mte");
    }

    // A quotation of the kind with a part stored under the tag of `partKind`; the flag byte
    // as given (a part cannot be hidden and selected at once, the byte can).
    void Write(bool quotation, bool peKind, bool partKind, bool visible, bool selected)
    {
        // A loop calls Write once a case on the same path. The file and any ".bak" beside it go
        // first, so nothing of the previous case can be read by mistake; removing a file that does
        // not exist is no error here.
        fs::remove(fs::path(path));
        fs::remove(fs::path(path + L".bak"));
        MFileTagged file;
        ASSERT_TRUE(file.OPEN_WRITE(MFileName(path.c_str())));
        if (quotation) {
            MPricoraData data;
            std::wstring error;
            // The last argument is the opposite of peKind: a PE quotation passes false, a TS one
            // true. The tag name below takes the PE flag as it is, so the two must not be mixed
            // up.
            ASSERT_TRUE(data.Save(file, error, path, !peKind)) << error;
        }
        std::unique_ptr<MStlBase> mesh(scenetest::Cube(10));
        // The body writes mesh, name record and flag byte in that order, and stops at the first
        // that fails, which fails the whole tag. The mesh is held outside the body, so it outlives
        // the write.
        ASSERT_TRUE(WriteToolingTag(file, ToolingTagName(partKind, "STLF"), 7, 2, [&] {
            MStlGlobalFileIO io;
            io.mesh = mesh.get();
            io.stream = &file;
            // Bit 0 is visible and bit 1 selected: hidden but selected gives 2, visible and
            // selected gives 3.
            const unsigned char flags = (visible ? 1 : 0) | (selected ? 2 : 0);
            return io.Write() == MStlGlobalFileIO::RESULT_OK && hvn::detail::WriteUtf8Record(file, "Quoted") &&
                   file.WRITE(&flags, 1) == 1;
        }));
        file.CLOSE();
    }
    // The parts come from the main data set whether or not the load succeeded, so a refused file
    // can be checked for leaving none. The caller's document has to live as long as the returned
    // pointers are used.
    std::vector<CorvanCore::Part*> Load(reports::MDocGenCorvanDoc& document, bool& loaded)
    {
        MFileTagged file;
        EXPECT_TRUE(file.OPEN_READ(MFileName(path.c_str())));
        loaded = reports::LoadToolingFile(path, document, file);
        std::vector<CorvanCore::Part*> parts;
        CorvanCore::CollectPartsOfDataSet(parts, document.GetDatabase().GetMainDataSet());
        return parts;
    }

    // Members are built in this order and destroyed in reverse: the preferences stand before the
    // application is made and go after it.
    saxtest::MapPreferences prefs;
    CorvanCore::Application app;
    testsupport::TempFolder folder{"corvan-tooling-report-"};
    std::wstring path;
};

TEST_F(ToolingReportFile, KindPartTagAndFlags)
{
    // The third row crosses the kinds: the quotation says TS while the part lies under the PE tag.
    // The file still loads, but with no part, which shows that the quotation picks the tag.
    const struct {
        const char* what;
        bool peKind, partKind, visible, selected;
        size_t parts;
    } cases[] = {
        {"PE with its part, flag byte 2", true, true, false, true, 1},
        {"PE with a visible selected part", true, true, true, true, 1},
        {"TS with a PE part tag", false, true, true, false, 0},
        {"TS with its part", false, false, true, false, 1},
    };
    for (const auto& c : cases) {
        Write(true, c.peKind, c.partKind, c.visible, c.selected);
        reports::MDocGenCorvanDoc document;
        bool loaded = false;
        const std::vector<CorvanCore::Part*> parts = Load(document, loaded);
        EXPECT_TRUE(loaded) << c.what;
        ASSERT_EQ(parts.size(), c.parts) << c.what;
        // With no part read, the quotation's current part must be null; otherwise it is the one
        // part in the data set.
        EXPECT_EQ(document.GetQuotation().currentPart, parts.empty() ? nullptr : parts[0]) << c.what;
        if (parts.empty())
            continue;
        EXPECT_EQ(parts[0]->GetName(), L"Quoted") << c.what;
        EXPECT_EQ(parts[0]->IsVisible(), c.visible) << c.what;
        // Selection needs visibility: flag byte 2 reads back as hidden and not selected, flag byte
        // 3 as both.
        EXPECT_EQ(parts[0]->IsSelected(), c.visible && c.selected) << c.what;
    }
}

// A part a view hides behind its twin (or shows selected for the while) is written as it is
// of its own: the file read back shows it as the person left it.
TEST_F(ToolingReportFile, APartIsWrittenAsItIsOfItsOwn)
{
    // In the first and last rows the shown state differs from the part's own; the middle row,
    // where they agree, is the plain case.
    const struct {
        const char* what;
        bool ownVisible, ownSelected, shownVisible;
    } cases[] = {
        {"hidden behind a twin", true, true, false},
        {"hidden of its own", false, false, false},
        {"shown by a view", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CorvanCore::Part part(scenetest::Cube(10));
        part.SetName(L"Quoted");
        part.SetVisible(c.ownVisible);
        part.SetSelected(c.ownSelected);
        // The own state is copied before the view's changes below. Taken after them, it would hold
        // what is shown, and the check of the flags would prove nothing.
        auto held = std::make_shared<CorvanCore::PartOwnDisplay>();
        held->visible = part.IsVisible();
        held->selected = part.IsSelected();
        part.HoldOwnDisplay(held);
        part.SetVisible(c.shownVisible);
        part.SetSelected(false);
        // The flags follow the held state, not the shown one: the first row expects 3 although the
        // part is hidden by now, the last expects 0 although it shows.
        EXPECT_EQ(ToolingPartFlags(part), (c.ownVisible ? 1 : 0) | (c.ownSelected ? 2 : 0));
        fs::remove(fs::path(path));
        {
            // The file is closed before Load opens the same path for reading.
            MFileTagged file;
            ASSERT_TRUE(file.OPEN_WRITE(MFileName(path.c_str())));
            MPricoraData data;
            std::wstring error;
            ASSERT_TRUE(data.Save(file, error, path, false)) << error;
            ASSERT_TRUE(WriteToolingTag(file, ToolingTagName(true, "STLF"), 7, 2, [&] { return WriteToolingPart(file, &part); }));
            file.CLOSE();
        }
        reports::MDocGenCorvanDoc document;
        bool loaded = false;
        const std::vector<CorvanCore::Part*> parts = Load(document, loaded);
        ASSERT_TRUE(loaded);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0]->IsVisible(), c.ownVisible);
        EXPECT_EQ(parts[0]->IsSelected(), c.ownVisible && c.ownSelected);
    }
}

TEST_F(ToolingReportFile, NoQuotationIsRefusedWithAnError)
{
    Write(false, true, true, true, false);
    // The prompter's log is shared by the whole process, so it is emptied first: the count of one
    // below then belongs to this load alone.
    hvn::win::Prompter::ClearLog();
    reports::MDocGenCorvanDoc document;
    // Starts as true, so that the false expected below can only come from the load.
    bool loaded = true;
    EXPECT_TRUE(Load(document, loaded).empty());
    EXPECT_FALSE(loaded);
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_EQ(hvn::win::Prompter::Log()[0].kind, L"MessageBox");
}

} // namespace
