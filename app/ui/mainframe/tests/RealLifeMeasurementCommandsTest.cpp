// The real-life measurement's two commands on the frame: enabled whatever is loaded or
// selected while the measurement is installed, 41514 running it, and greyed without it.
#include <gtest/gtest.h>

#include "measure/RealLifeMeasurementCommands.h"
#include "platform/mfc/CCmdTarget.h"
#include "ui/mainframe/toolbars/FixedToolbars.h"

namespace {

// Reports the last state passed to Enable. The flag starts false, so an update that never calls
// Enable reads as greyed.
struct EnableRecorder : CCmdUI {
    void Enable(BOOL on) override { enabled = on != FALSE; }
    bool enabled = false;
};

// Runs one update with a fresh recorder and a plain target, which stands for a frame with nothing
// loaded or selected.
bool Enabled(uint32_t id)
{
    CCmdTarget target;
    EnableRecorder ui;
    ui.m_nID = id;
    FixedToolbars::UpdateRealLifeMeasurementCommand(target, ui);
    return ui.enabled;
}

} // namespace

TEST(RealLifeMeasurementCommands, BothStayEnabledWhileTheMeasurementIsThere)
{
    // A reference to the shared opener, so the assignments below change what the commands see. The
    // copy is put back at the end, because the lambda refers to a local of this test.
    std::function<void()>& opener = FixedToolbars::RealLifeMeasurementOpener();
    const std::function<void()> saved = opener;
    int opened = 0;
    opener = [&] { ++opened; };
    EXPECT_TRUE(Enabled(Measure::kRealLifeMeasurementCommand)) << "nothing loaded";
    EXPECT_TRUE(Enabled(Measure::kRealLifeMeasurementPreferencesCommand));
    CCmdTarget target;
    FixedToolbars::RunRealLifeMeasurementCommand(target, Measure::kRealLifeMeasurementCommand);
    FixedToolbars::RunRealLifeMeasurementCommand(target, Measure::kRealLifeMeasurementCommand);
    EXPECT_EQ(opened, 2);

    // An empty opener greys the measurement command only; the preferences command does not depend
    // on it.
    opener = nullptr;
    EXPECT_FALSE(Enabled(Measure::kRealLifeMeasurementCommand)) << "greyed without its work";
    EXPECT_TRUE(Enabled(Measure::kRealLifeMeasurementPreferencesCommand));
    opener = saved;
}
