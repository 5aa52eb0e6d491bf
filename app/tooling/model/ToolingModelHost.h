#pragma once
// What the tooling model asks of the program around it: the document's and the views'
// services, installed by the shell at start-up. Without a host the calls do nothing (and
// the project writer and the launcher fail).
#include <cstdint>
#include <string>
#include <vector>

class IToolingModelHost {
public:
    virtual ~IToolingModelHost() = default;
    // A status message shown from Begin to End.
    virtual void BeginStatusMessage(uint32_t /*resource*/) {}
    virtual void EndStatusMessage() {}
    // A status message with one number in it, shown until the next.
    virtual void ShowStatusNumber(uint32_t /*resource*/, int64_t /*number*/) {}
    // Marks the document modified and refreshes it.
    virtual void SetModifiedAndRefresh() {}
    // Fits the view point of the active data set to its content.
    virtual void FitViewPointToActiveDataSet() {}
    virtual void RedrawAllViews() {}
    // Writes the current project to the path as a project file.
    virtual bool WriteProject(const std::wstring& /*path*/) { return false; }
    // Starts the program (not waiting for it) with a command file, from this program,
    // that tells it to load the projects of the class.
    virtual bool LaunchWithProjects(const std::wstring& /*program*/, const std::vector<std::wstring>& /*projects*/,
                                    const std::wstring& /*projectClass*/)
    {
        return false;
    }
    // The project was written for the program but the program did not start: the person
    // is told where the work is, since nothing else will open it.
    virtual void ReportProjectNotHandedOver(const std::wstring& /*program*/, const std::wstring& /*project*/) {}
};

void InstallToolingModelHost(IToolingModelHost* host);
// The installed host, else one that does nothing.
IToolingModelHost& GetToolingModelHost();
