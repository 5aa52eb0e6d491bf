#pragma once
// The commands this program executes from an external command file: the factory (bound to
// the main frame) and the executing classes. "LoadProjects" is only ever written by this
// program, never executed by it: the factory does not know it.
#include "shell/external/MExternalCommandFile.h"

class CFrameWnd;
class CCorvanDoc;

class MExternalCommandFactoryCorvan : public IExternalCommandFactory {
public:
    explicit MExternalCommandFactoryCorvan(CFrameWnd* frame) : m_frame(frame) {}
    // Exact names: "LoadParts", "ToolingLoadFile", "ToolingMoldSetup", "OrdrixSetup".
    IExternalCommand* Create(const std::wstring& name) override;

private:
    CFrameWnd* m_frame;
};

// Imports every file into the frame's active document, in order; false at the first that
// fails (those before stay imported).
class MExternalCommandLoadPartsCorvan : public MExternalCommandLoadParts {
public:
    explicit MExternalCommandLoadPartsCorvan(CCorvanDoc* document) : m_document(document) {}
    bool Execute() override;

private:
    CCorvanDoc* m_document;
};

// Accepted and kept: its values concern the order-management component only.
class MExternalCommandOrdrixSetupCorvan : public MExternalCommandOrdrixSetup {
public:
    bool Execute() override { return true; }
};

// The program to return to must be an absolute path of an existing executable; it is
// logged. The tooling file opens in the frame's document, whose tooling work is handed back
// to the caller (with the project file it named) when the document goes.
class MExternalCommandToolingLoadFileCorvan : public MExternalCommandToolingLoadFile {
public:
    explicit MExternalCommandToolingLoadFileCorvan(CFrameWnd* frame) : m_frame(frame) {}
    bool Execute() override;

private:
    CFrameWnd* m_frame;
};

// Without the tooling module the set-up fails after the caller check.

class MExternalCommandToolingMoldSetupCorvan : public MExternalCommandToolingMoldSetup {
public:
    explicit MExternalCommandToolingMoldSetupCorvan(CFrameWnd*) {}
    bool Execute() override;
};

// True when the path names an existing executable file by an absolute path.
bool IsExecutableCallerPath(const std::wstring& path);
