// The lightweight parameters command: its start values from the first selected part with
// element information (else the unit's defaults), both values written into every selected
// part that has that information on OK and nothing on cancel, the owners told with code 22;
// enabled only with a selected part. The density switch stays off without a view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/MUserUnit.h"
#include "kernel/formats/MStlBaseElementInfo.h"
#include "kernel/mesh/core/MStlBase.h"
#include "measure/ui/PartCommands.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"
#include "ui/tooldialogs/commands/AnalysePartsDialog.h"

namespace {

// Goes through the same unit singleton as the records under test, so expected values can be
// compared as exact integers instead of with a rounding margin.
int32_t Fixed(double millimetres) { return UnitValueToFixed(MUserUnit::GetInstance(), millimetres); }

// Reads at most 63 characters, ample for the short numbers here. The buffer starts zeroed, so a
// missing control gives an empty string rather than garbage.
std::wstring Text(HWND dialog, UINT id)
{
    wchar_t text[64] = {};
    ::GetWindowTextW(::GetDlgItem(dialog, int(id)), text, 64);
    return text;
}

// Keeps the codes in order of arrival. Notifications of another type fail the cast and are
// skipped, so an empty list means that no coded notification came, not that nothing at all was
// sent.
struct Codes : MListener {
    void OnNotify(INotification* notification) override
    {
        if (auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(notification))
            codes.push_back(coded->GetCode());
    }
    std::vector<int32_t> codes;
};

// Gives the commands what they reach through globals: an application with an active data set
// holding three parts, a main window and a document notifier that records codes. No part starts
// out selected or with element information.
class PartCommands : public ::testing::Test {
protected:
    PartCommands()
    {
        // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
        winApp.m_pMainWnd = &main;
        CorvanCore::Database& database = *application.GetDatabase();
        database.ActivateDataSet(database.GetMainDataSet());
        // The loop variable is a reference to the pointer, so the new parts land in the array as
        // well as in the main data set.
        for (CorvanCore::Part*& part : parts) {
            part = new CorvanCore::Part(new MStlBase());
            database.MoveItemToDataSet(database.GetMainDataSet(), part, false);
        }
        notifier.SetEnabled(true);
        codes.SetEnabled(true);
        notifier.AddListener(&codes);
        CorvanCore::SetDocumentNotifier(&notifier);
    }
    // Runs before the members are destroyed, so the global notifier and the main window pointer
    // are reset while their targets still exist. The dialog script is static and would otherwise
    // carry over into the next test.
    ~PartCommands() override
    {
        CorvanCore::SetDocumentNotifier(nullptr);
        winApp.m_pMainWnd = nullptr;
        main.DestroyWindow();
        hvn::win::Prompter::ClearScript();
    }
    // Passing true gives a fresh part its record, which is why calling this helper is what decides
    // whether a part has one. Both diameters get the same value, matching the single thickness
    // field of the dialog.
    MStlBaseElementInfoStlDependency& Info(CorvanCore::Part* part, double thickness, double accuracy)
    {
        MStlBaseElementInfoStlDependency* info = GetElementInfo(part->GetStl(), true)->data;
        info->Diameter1 = info->Diameter2 = Fixed(thickness);
        info->Tolerance = Fixed(accuracy);
        return *info;
    }
    // The dialog's start values, then new ones and the answer.
    void Answer(std::wstring& shownEdge, std::wstring& shownAccuracy, int answer)
    {
        // Queued before the command opens its dialog and run later, from inside it. The two
        // strings are captured by reference and must live until the command returns; the answer is
        // copied because this function's parameter is gone by then.
        hvn::win::Prompter::ScriptSteps({{0,
                                          [&, answer](HWND d) {
                                              // Read before the fields are overwritten below,
                                              // otherwise the tests would see 1.5 and 0.02 instead
                                              // of the start values.
                                              shownEdge = Text(d, DlgLightweightParameters::kEdgeThickness);
                                              shownAccuracy = Text(d, DlgLightweightParameters::kAccuracy);
                                              ::SetWindowTextW(::GetDlgItem(d, int(DlgLightweightParameters::kEdgeThickness)), L"1.5");
                                              ::SetWindowTextW(::GetDlgItem(d, int(DlgLightweightParameters::kAccuracy)), L"0.02");
                                              ::SendMessageW(d, WM_COMMAND, WPARAM(answer), 0);
                                          },
                                          {}}});
    }

    // Declared first, so the preference root is in place before the application is built and is
    // removed after it.
    preferencestest::TestRoot m_test{"corvan-partcommands-"};
    CWinApp winApp{L"PartCommands"};
    CorvanCore::Application application;
    CWnd main;
    CorvanCore::Part* parts[3] = {};
    MNotifier notifier;
    Codes codes;
};

TEST_F(PartCommands, LightweightParametersStartFromTheFirstRecordAndReachEveryPartWithOne)
{
    EXPECT_FALSE(Measure::IsLightweightParametersEnabled()) << "nothing selected";
    // The first part deliberately gets no record: the start values must come from the second (2.5
    // and 0.1), not from the first selected part and not from the third (4.0 and 0.3).
    MStlBaseElementInfoStlDependency& second = Info(parts[1], 2.5, 0.1);
    MStlBaseElementInfoStlDependency& third = Info(parts[2], 4.0, 0.3);
    for (CorvanCore::Part* part : parts)
        part->SetSelected(true);
    EXPECT_TRUE(Measure::IsLightweightParametersEnabled());

    std::wstring edge, accuracy;
    Answer(edge, accuracy, IDCANCEL);
    // The script has typed 1.5 and 0.02 by the time it cancels, so the unchanged record below
    // shows that edited fields are discarded, not merely that nothing was entered.
    EXPECT_FALSE(Measure::EditLightweightParameters());
    EXPECT_EQ(edge, L"2.500") << "the first selected part with a record";
    EXPECT_EQ(accuracy, L"0.100");
    EXPECT_EQ(second.Diameter1, Fixed(2.5)) << "cancel writes nothing";
    EXPECT_TRUE(codes.codes.empty());

    Answer(edge, accuracy, IDOK);
    EXPECT_TRUE(Measure::EditLightweightParameters());
    // These references were taken before the command ran, so the check also relies on the records
    // being changed in place, not replaced.
    for (const MStlBaseElementInfoStlDependency* info : {&second, &third}) {
        EXPECT_EQ(info->Diameter1, Fixed(1.5));
        EXPECT_EQ(info->Diameter2, Fixed(1.5));
        EXPECT_EQ(info->Tolerance, Fixed(0.02));
    }
    // Looks the record up without creating one. GetElementInfo with true would make the missing
    // record itself and hide the result.
    EXPECT_EQ(MStlDependency<MStlBaseElementInfoStlDependency>::FindData(parts[0]->GetStl()), nullptr)
        << "a part without a record gets none";
    // One code after a cancelled and a confirmed run over two written parts: the notification is
    // sent once per OK, not once per part.
    EXPECT_EQ(codes.codes, std::vector<int32_t>{Measure::kLightweightParametersChanged});
}

TEST_F(PartCommands, WithoutARecordTheUnitsDefaultsStartAndTheSwitchNeedsAView)
{
    // Selected but without a record, so there is nothing to read the start values from and the
    // dialog falls back to 2.000 and 0.050.
    parts[0]->SetSelected(true);
    std::wstring edge, accuracy;
    Answer(edge, accuracy, IDCANCEL);
    Measure::EditLightweightParameters();
    EXPECT_EQ(edge, L"2.000");
    EXPECT_EQ(accuracy, L"0.050");
    EXPECT_FALSE(Measure::IsNestingDensityEnabled()) << "no view";
    EXPECT_FALSE(Measure::IsNestingDensityOn());
    // Toggling while the switch is disabled must leave it off, hence the same check before and
    // after.
    Measure::ToggleNestingDensity();
    EXPECT_FALSE(Measure::IsNestingDensityOn());
}

} // namespace
