#pragma once
// The tool modes' scene: the scene view over the application database's main data set (so
// that undo steps reach it), the tool modes registered, the mouse manager, undo files in a
// folder of the test's own, and the command host's redraws counted.
#include <cstdlib>
#include <memory>
#include <string>

#include "MouseTestSupport.h"
#include "measure/Measurements.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "platform/tests/TempFolder.h"
#include "ui/mouse/tooling/ToolingServices.h"

namespace toolingtest {

// TMP, where undo files go, is the test's own folder while it lives.
class UndoFolder {
public:
    UndoFolder()
    {
        const char* previous = std::getenv("TMP");
        m_hadPrevious = previous != nullptr;
        if (previous)
            m_previous = previous;
        ::setenv("TMP", m_folder.Path().c_str(), 1);
    }
    ~UndoFolder()
    {
        if (m_hadPrevious)
            ::setenv("TMP", m_previous.c_str(), 1);
        else
            ::unsetenv("TMP");
    }

private:
    testsupport::TempFolder m_folder{"corvan-tools-"};
    std::string m_previous;
    bool m_hadPrevious = false;
};

using mousetest::DatabaseView;

class Scene : public ::testing::Test {
protected:
    Scene()
    {
        RegisterToolingModes();
        ToolingModes::Services services;
        services.measurements = [this] { return &measurements; };
        ToolingModes::SetServices(std::move(services));
        mouse = std::make_unique<MMouseManager>();
    }
    // The services first: they reach into the derived tests, which are gone by now.
    ~Scene() override
    {
        ToolingModes::SetServices({});
        mouse.reset();
        // The tool modes' rows (the label's, 6, goes with `rows`).
        for (int index : {27, 28, 36, 43, 44, 51, 57, 62, 64})
            RegisterMouseMode(index, {});
    }
    template <class Mode>
    Mode* Activate(int index)
    {
        auto* mode = dynamic_cast<Mode*>(mouse->GetOrCreateMode(&view, index));
        mouse->ActivateMode(index);
        return mode;
    }
    void Click(POINT at, UINT keys = 0)
    {
        mouse->OnLButtonDown(MK_LBUTTON | keys, at);
        mouse->OnLButtonUp(keys, at);
    }
    std::vector<int32_t> Kinds() const { return mousetest::UndoKinds(operations); }
    // Recording modes stand for the selection mode (11) and a camera mode (12).
    void AddRecordingModes()
    {
        for (int index : {11, 12})
            mouse->GetOrCreateMode(&view, index);
    }
    // A camera mode over the active mode and back, then another tool; `afterCamera` looks
    // in between.
    template <class Look>
    void CameraThenOtherTool(Look afterCamera)
    {
        AddRecordingModes();
        mouse->ActivateMode(12);
        mouse->PopMode(true);
        afterCamera();
        mouse->ActivateMode(11);
    }

    CPreferencesRP preferences;
    // The recording modes write here; the tool modes are registered over their rows.
    mousetest::Log log;
    mousetest::Rows rows{log};
    UndoFolder undoFolder;
    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    OperationManager operations;
    Measure::MeasurementsManager measurements{&db};
    DatabaseView view{db};
    std::unique_ptr<MMouseManager> mouse;
};

} // namespace toolingtest
