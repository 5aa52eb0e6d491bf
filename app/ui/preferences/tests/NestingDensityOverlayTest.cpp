// The nesting-density overlay: nothing without a machine, its two rows from 22 pixels down
// at the right edge, white on transparent, and a value column that only grows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machines/MSAXMachine.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/modules/Module.h"
#include "ui/preferences/overlays/NestingDensityOverlay.h"

namespace {

class Overlay : public ::testing::Test {
protected:
    Overlay() : m_english(LoadLibraryW(L"Corvan_English.dll")), m_previous(AfxGetResourceHandle())
    {
        if (m_english)
            AfxSetResourceHandle(m_english);
        m_dc = hvn::win::CreateRecordingDC(400, 200);
    }
    ~Overlay() override
    {
        DeleteDC(m_dc);
        AfxSetResourceHandle(m_previous);
        if (m_english)
            FreeLibrary(m_english);
    }
    std::vector<hvn::win::DrawRecord> Texts()
    {
        std::vector<hvn::win::DrawRecord> out;
        for (const auto& r : hvn::win::RecordedPrimitives(m_dc))
            if (!r.text.empty())
                out.push_back(r);
        hvn::win::ClearRecordedPrimitives(m_dc);
        return out;
    }
    HMODULE m_english;
    HINSTANCE m_previous;
    HDC m_dc;
    const RECT m_client{0, 0, 400, 200};
};

TEST_F(Overlay, NothingIsDrawnWithoutAMachineOrAContext)
{
    NestingDensityColumns columns;
    PaintNestingDensity(m_dc, m_client, columns, std::nullopt);
    PaintNestingDensity(nullptr, m_client, columns, NestingDensities{1, 2});
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(columns.labelWidth, 0);
    EXPECT_EQ(columns.valueWidth, 0);
}

TEST_F(Overlay, TwoRowsAtTheRightEdgeBelowAFreeTopAndAValueColumnThatOnlyGrows)
{
    ASSERT_NE(m_english, nullptr);
    NestingDensityColumns columns;
    SetTextColor(m_dc, RGB(1, 2, 3));
    SetBkMode(m_dc, OPAQUE);
    PaintNestingDensity(m_dc, m_client, columns, NestingDensities{9.99, 45.5});
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, L"Platform density:");
    EXPECT_EQ(texts[1].text, L"9.99%");
    EXPECT_EQ(texts[3].text, L"45.50%");
    EXPECT_GT(columns.labelWidth, 10);
    const int narrow = columns.valueWidth;
    EXPECT_GT(narrow, 10);
    for (const auto& t : texts) {
        EXPECT_EQ(t.textColour, RGB(255, 255, 255));
        EXPECT_EQ(t.bkMode, TRANSPARENT);
        EXPECT_EQ(t.fontFace, L"Tahoma");
    }
    EXPECT_EQ(GetTextColor(m_dc), RGB(1, 2, 3)) << "the context's colour comes back";
    EXPECT_EQ(GetBkMode(m_dc), OPAQUE);

    // Every text lies in its row at the right edge: rows 22-44 and 44-66, values end 10
    // pixels from the edge.
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_FALSE(texts[i].points.empty());
        const POINT at = texts[i].points.front();
        const int row = i < 2 ? 1 : 2;
        EXPECT_GE(at.y, 22 * row) << i;
        EXPECT_LT(at.y, 22 * row + 22) << i;
        EXPECT_GE(at.x, 400 - columns.labelWidth - columns.valueWidth) << i;
        EXPECT_LE(at.x, 400 - 10) << i;
    }

    PaintNestingDensity(m_dc, m_client, columns, NestingDensities{100.0, 100.0});
    const int wide = columns.valueWidth;
    EXPECT_GT(wide, narrow) << "a wider value widens its column";
    const int labels = columns.labelWidth;
    PaintNestingDensity(m_dc, m_client, columns, NestingDensities{1.0, 2.0});
    EXPECT_EQ(columns.valueWidth, wide) << "a narrower one never narrows it";
    EXPECT_EQ(columns.labelWidth, labels);
    Texts();
}

} // namespace

// By default the view shows the active platform's fill figures, and nothing without a
// machine or on the main data set.
TEST(NestingDensitySource, TheActivePlatformsFiguresOrNone)
{
    EXPECT_FALSE(ActiveMachineNestingDensities().has_value()) << "no application";
    CorvanCore::Application application;
    CorvanCore::Database& database = *application.GetDatabase();
    auto* platform = new CorvanCore::DataSet();
    database.AddDataSet(platform);
    database.ActivateDataSet(platform);
    EXPECT_FALSE(ActiveMachineNestingDensities().has_value()) << "no machine";
    for (CorvanCore::DataSet* set : {database.GetMainDataSet(), platform}) {
        auto* machine = new MachineLayer::MachineRP();
        MSAXMachine definition;
        definition.GetPlatform().envelope.Dx = definition.GetPlatform().envelope.Dy = 1000000;
        definition.GetPlatform().envelope.Dz = 1000000;
        machine->SetMachineDefinition(definition);
        MachineLayer::SetMachine(set, machine);
    }
    database.ActivateDataSet(database.GetMainDataSet());
    EXPECT_FALSE(ActiveMachineNestingDensities().has_value()) << "the main data set";
    database.ActivateDataSet(platform);
    const auto& source = NestingDensitySource();
    ASSERT_TRUE(source);
    const std::optional<NestingDensities> densities = source();
    ASSERT_TRUE(densities.has_value());
    EXPECT_EQ(densities->first, 0.0) << "an empty platform";
    EXPECT_EQ(densities->second, 0.0);
}
