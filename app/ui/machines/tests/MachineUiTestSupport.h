#pragma once
// The machine dialogs' tests: the English texts, scripted answers, a user and a library
// folder of their own, and machine files written there.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "common/files/MFileName.h"
#include "machines/MSAXMachine.h"
#include "machines/process/BuildTimeParameters.h"
#include "ui/machines/MachineFiles.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"

namespace machines_ui_test {

// A measured platform of the self-learning records.
inline PLATEAU_DATA Record(double realTime, double volume = 0, double laserPower = 0, const wchar_t* name = L"p")
{
    PLATEAU_DATA r;
    r.RealTime = realTime;
    r.Volume = volume;
    r.LaserPower = laserPower;
    r.Filename = name;
    return r;
}

// A self-learning machine whose fit uses the fixed time alone.
inline MSAXMachine SelfLearningMachine(std::initializer_list<PLATEAU_DATA> records)
{
    MSAXMachine machine;
    BUILD_TIME_CALCULATIE& calc = machine.GetBuildTimeCalculation();
    calc.Method = BUILD_TIME_CALCULATIE::SelfLearning;
    SELF_LEARNING_PARAMETERS& learned = calc.selfLearning;
    learned = SELF_LEARNING_PARAMETERS();
    learned.LaserBased = 0;
    for (bool* flag : {&learned.FixedTimeUse, &learned.VolumeUse, &learned.ProjectAreaUse, &learned.ZProjectAreaUse,
                       &learned.SurfaceUse, &learned.SupportVolumeUse, &learned.ZMinimumUse, &learned.DeltaXUse,
                       &learned.DeltaYUse, &learned.DeltaZUse, &learned.VolumeLaser, &learned.FixedTimeLaser})
        *flag = false;
    learned.FixedTimeUse = true;
    for (const PLATEAU_DATA& r : records)
        learned.plateaus.push_back(r);
    return machine;
}

// Preferences by element name alone; registered as the process's while they live.
class MapPreferences : public CorvanCore::IPreferences {
public:
    std::map<std::wstring, CorvanCore::PreferenceValue> values;
    std::optional<CorvanCore::PreferenceValue> FindValue(const std::wstring&, const std::wstring& name) const override
    {
        const auto at = values.find(name);
        return at == values.end() ? std::nullopt : std::optional(at->second);
    }
    bool SetValue(const std::wstring&, const std::wstring& name, const CorvanCore::PreferenceValue& value) override
    {
        values[name] = value;
        return true;
    }
};

// The text of the dialog's control.
inline std::wstring Text(HWND dialog, int id)
{
    wchar_t text[256] = {};
    ::GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

class MachineUiTest : public ::testing::Test {
protected:
    MachineUiTest()
    {
        m_resources = LoadLibraryW(L"Corvan_English.dll");
        AfxSetResourceHandle(m_resources);
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::ClearScript();
        std::filesystem::create_directories(temp.File("user"));
        std::filesystem::create_directories(temp.File("library"));
        folders.userFolder = temp.WFile("user");
        folders.libraryFolder = temp.WFile("library");
        folders.extension = L".mdf";
    }
    ~MachineUiTest() override
    {
        hvn::win::Prompter::ClearScript();
        AfxSetResourceHandle(nullptr);
    }

    // Writes a machine of the name and class into the file.
    static void WriteMachine(const std::wstring& path, const std::wstring& name, const std::wstring& cls = L"General")
    {
        MSAXMachine machine;
        machine.SetName(name);
        machine.SetMachineClass(cls);
        ASSERT_TRUE(machine.Save(MFileName(path.c_str())));
    }
    // The message boxes' texts, in order; dialogs left out.
    static std::vector<std::wstring> PromptTexts()
    {
        std::vector<std::wstring> texts;
        for (const auto& prompt : hvn::win::Prompter::Log()) {
            if (prompt.kind == L"MessageBox")
                texts.push_back(prompt.text);
        }
        return texts;
    }

    CWinApp app{L"MachineUiTest"};
    HMODULE m_resources = nullptr;
    testsupport::TempFolder temp{"corvan-machines-"};
    machines_ui::MachineFolders folders;
};

} // namespace machines_ui_test
