// The coordinate-system window headless: its rows, the refusal to align two systems of one
// part to the world, the question before a load replaces systems and a failed load that
// changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AlignmentTestSupport.h"
#include "alignment/ui/UserCoordinateSystemDialog.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/CoordinateSystems.h"
#include "platform/mfc/CString.h"
#include "platform/win/window/Input.h"

namespace {

using Alignment::CDlgUserCoordinateSystem;
using aligntest::AddPart;

std::wstring Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return static_cast<LPCWSTR>(text);
}

class SystemsWindow : public aligntest::AlignmentTest {
protected:
    SystemsWindow()
    {
        EXPECT_TRUE(dialog.Create(CDlgUserCoordinateSystem::kTemplate, &main));
        hvn::win::Prompter::ClearLog();
    }
    ~SystemsWindow() override { dialog.DestroyWindow(); }

    Corvan::CoordinateSystem* AddSystem(const wchar_t* name, const CorvanCore::Part* part)
    {
        auto* system = new Corvan::CoordinateSystem();
        system->name = name;
        system->attachedPart = part;
        system->frame.SetTranslation({1000, 2000, 3000});
        db.MoveItemToDataSet(db.GetMainDataSet(), system, false);
        dialog.Refill();
        return system;
    }
    std::vector<std::wstring> Asked() const
    {
        std::vector<std::wstring> texts;
        for (const hvn::win::Prompt& p : hvn::win::Prompter::Log())
            texts.push_back(p.text);
        return texts;
    }

    CDlgUserCoordinateSystem dialog{&db, &main};
};

TEST_F(SystemsWindow, ListsTheWorldFirstAndRefusesToAlignTwoSystemsOfOnePart)
{
    CorvanCore::Part* part = AddPart(db, 0, 0, 0, 1000);
    AddSystem(L"A", part);
    AddSystem(L"B", part);
    ASSERT_EQ(dialog.Rows().size(), 3u);
    EXPECT_EQ(dialog.Rows().front()->name, L"World");
    const MMTransformMatrix placed = part->GetTransformation();
    dialog.SelectRows({1, 2});
    hvn::win::Prompter::Script({IDOK});
    dialog.AlignSelectedToWorld();
    EXPECT_EQ(Asked(), std::vector<std::wstring>{Text(CDlgUserCoordinateSystem::kTwoOnOnePart)});
    MMPoint3d<double> o, before;
    part->GetTransformation().Transform(o, {0, 0, 0}, false);
    placed.Transform(before, {0, 0, 0}, false);
    EXPECT_EQ(o.x, before.x);
    EXPECT_EQ(o.z, before.z);

    dialog.SelectRows({1});
    dialog.AlignSelectedToWorld();
    part->GetTransformation().Transform(o, {0, 0, 0}, false);
    EXPECT_NEAR(o.x, -1000, 1e-6) << "the part moves so that its system lies on the world axes";
    EXPECT_NEAR(o.z, -3000, 1e-6);
}

TEST_F(SystemsWindow, LoadingOverSystemsAsksFirstAndAFailedLoadChangesNothing)
{
    AddSystem(L"Kept", nullptr);
    const std::wstring missing = (std::filesystem::temp_directory_path() / L"corvan-no-such-list.ucs").wstring();
    hvn::win::Prompter::Script({IDNO});
    EXPECT_FALSE(dialog.LoadFile(missing));
    EXPECT_EQ(Asked(), std::vector<std::wstring>{Text(CDlgUserCoordinateSystem::kAskReplace)});
    hvn::win::Prompter::ClearLog();
    const size_t steps = operations.GetUndoList().size();
    hvn::win::Prompter::Script({IDYES, IDOK});
    EXPECT_FALSE(dialog.LoadFile(missing));
    EXPECT_EQ(Asked(), (std::vector<std::wstring>{Text(CDlgUserCoordinateSystem::kAskReplace),
                                                  Text(CDlgUserCoordinateSystem::kLoadFailed)}));
    ASSERT_EQ(dialog.Rows().size(), 2u);
    EXPECT_EQ(dialog.Rows()[1]->name, L"Kept");
    EXPECT_EQ(operations.GetUndoList().size(), steps) << "nothing changed, no step";
}

TEST_F(SystemsWindow, NewSystemsGetNamesOfTheirOwnAndTheSelectionDecidesTheButtons)
{
    dialog.NewSystem();
    dialog.NewSystem();
    ASSERT_EQ(dialog.Rows().size(), 3u);
    EXPECT_NE(dialog.Rows()[1]->name, dialog.Rows()[2]->name);
    EXPECT_FALSE(dialog.Rows()[1]->name.empty());
    const auto enabled = [this](UINT id) { return ::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, int(id))) != FALSE; };
    dialog.SelectRows({0, 1});
    EXPECT_FALSE(enabled(CDlgUserCoordinateSystem::kDelete)) << "the world is selected";
    EXPECT_FALSE(enabled(CDlgUserCoordinateSystem::kAlign));
    dialog.DeleteSelected();
    EXPECT_EQ(dialog.Rows().size(), 3u);
    dialog.SelectRows({1});
    EXPECT_TRUE(enabled(CDlgUserCoordinateSystem::kDelete));
    EXPECT_TRUE(enabled(CDlgUserCoordinateSystem::kAlign));
    dialog.DeleteSelected();
    EXPECT_EQ(dialog.Rows().size(), 2u);
}

} // namespace
