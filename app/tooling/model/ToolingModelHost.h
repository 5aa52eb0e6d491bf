#pragma once
// What the tooling model asks of the program around it: the document's and the views'
// services, installed by the shell at start-up. Without a host the calls do nothing (and
// the project writer and the launcher fail).
#include <cstdint>
#include <string>
#include <vector>

namespace CorvanCore {
class DataSet;
}

class IToolingModelHost {
public:
    virtual ~IToolingModelHost() = default;
    // A status message shown from Begin to End.
    virtual void BeginStatusMessage(uint32_t /*resource*/) {}
    virtual void EndStatusMessage() {}
    // Marks the document modified and refreshes it.
    virtual void SetModifiedAndRefresh() {}
    virtual void FitViewPointToDataSet(CorvanCore::DataSet* /*set*/) {}
    virtual void RedrawAllViews() {}
    // Writes the current project to the path as a project file.
    virtual bool WriteProject(const std::wstring& /*path*/) { return false; }
    // Starts the program with the arguments, not waiting for it.
    virtual bool Launch(const std::wstring& /*program*/, const std::vector<std::wstring>& /*arguments*/)
    {
        return false;
    }
};

void InstallToolingModelHost(IToolingModelHost* host);
// The installed host, else one that does nothing.
IToolingModelHost& GetToolingModelHost();
