#pragma once
// External command files: XML that another program writes to drive this one ("Caller" and
// "Commands" with one "Command" element around each command), and that the tooling module
// writes when it hands a project back to the program that started it. Each command reads
// and writes its own element; what it does when executed belongs to the application's
// command classes, made by a factory while the file is read.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "xmlpersist/SAXPersist.h"

class IExternalCommand : public ISAXPersist {
public:
    ~IExternalCommand() override;
    // The values a command has when its element leaves them out.
    virtual void Reset() = 0;
    // The element name ("LoadParts", ...).
    virtual const wchar_t* GetName() const = 0;
    // The base does nothing and fails.
    virtual bool Execute();

    // The reader resets a command as it takes it over.
    void SetDefaults() override { Reset(); }
    // True when an element inside the command was refused.
    bool WasRefused() const { return m_refused; }
    // The first element refused, and whether its value (rather than its name) was wrong.
    const std::wstring& GetRefusedTag() const { return m_refusedTag; }
    bool WasValueRefused() const { return m_refusedValue; }
    // The element the command cannot run without when the file left it out, else null.
    virtual const wchar_t* GetMissingElement() const { return nullptr; }

protected:
    // Refuses an element the command does not know, or one whose value it cannot take:
    // the file's read fails.
    bool Refuse(const std::wstring& tag);
    bool RefuseValue(const std::wstring& tag);
    bool m_refused = false;
    std::wstring m_refusedTag;
    bool m_refusedValue = false;
};

class IExternalCommandFactory {
public:
    virtual ~IExternalCommandFactory();
    // A new command for the element name, or null when the name is unknown.
    virtual IExternalCommand* Create(const std::wstring& name) = 0;
};

class MExternalCommandOrdrixSetup : public IExternalCommand {
public:
    MExternalCommandOrdrixSetup() { Reset(); }
    void Reset() override;
    const wchar_t* GetName() const override { return L"OrdrixSetup"; }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    // The element keeps the misspelling other programs write.
    bool m_partsOrPlatform = true;
    // Held only here: never logged, shown or stored elsewhere.
    std::wstring m_login;
    std::wstring m_password;
    std::vector<int32_t> m_elementIds;
};

class MExternalCommandLoadParts : public IExternalCommand {
public:
    MExternalCommandLoadParts() { Reset(); }
    void Reset() override;
    const wchar_t* GetName() const override { return L"LoadParts"; }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    // A load of no file is a caller's mistake, not an empty success.
    const wchar_t* GetMissingElement() const override;

    std::vector<std::wstring> m_filenames;
};

class MExternalCommandLoadProjects : public IExternalCommand {
public:
    MExternalCommandLoadProjects() { Reset(); }
    void Reset() override;
    const wchar_t* GetName() const override { return L"LoadProjects"; }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    const wchar_t* GetMissingElement() const override;

    std::vector<std::wstring> m_filenames;
    std::wstring m_projectClass;
};

class MExternalCommandToolingLoadFile : public IExternalCommand {
public:
    MExternalCommandToolingLoadFile() { Reset(); }
    void Reset() override;
    const wchar_t* GetName() const override { return L"ToolingLoadFile"; }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    const wchar_t* GetMissingElement() const override;

    std::wstring m_toolingFilename;
    std::wstring m_projectFilename;
    std::wstring m_callerPath;
};

// The mould's extent and shape as the set-up takes it.
struct MExternalMoldLimits {
    uint8_t moldType = 0;
    uint32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
    uint32_t xRadius = 0, yRadius = 0;
    uint32_t numberOfEdges = 0;
    // Internal units: a tenth of a millimetre.
    uint32_t tolerance = 0;
};

class MExternalCommandToolingMoldSetup : public IExternalCommand {
public:
    MExternalCommandToolingMoldSetup() { Reset(); }
    void Reset() override;
    const wchar_t* GetName() const override { return L"ToolingMoldSetup"; }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    const wchar_t* GetMissingElement() const override;

    std::wstring m_projectFilename;
    std::wstring m_labelPart;
    int32_t m_topSurfaceSetIndex = -1;
    bool m_generatePart = false;
    bool m_generateLowerCavity = true;
    bool m_generateUpperCavity = true;
    bool m_generateUndercuts = false;
    bool m_automaticSplit = false;
    float m_filterDistance = 0.01f;
    float m_filterAngle = 1.0f;
    MExternalMoldLimits m_moldLimits;
    std::wstring m_callerPath;
};

class MExternalCommandFile : public ISAXPersist {
public:
    MExternalCommandFile();
    ~MExternalCommandFile() override;
    MExternalCommandFile(const MExternalCommandFile&) = delete;
    MExternalCommandFile& operator=(const MExternalCommandFile&) = delete;

    // Deletes every command and clears the caller.
    void Reset();
    // Parses the file, creating its commands through the factory. The first problem (text
    // that is no well-formed XML, with its line and column; a wrong root element; an
    // element nobody knows or that does not belong where it stands; a value that is no
    // value; a command without the elements it needs) fails the read and is shown once and
    // logged (the problem, " (", the path, ")"). Commands read before a failure stay until
    // the next reset.
    bool Read(const std::wstring& path, IExternalCommandFactory* factory);
    // What made the last read fail; empty after a read that succeeded.
    const std::wstring& GetProblem() const { return m_problem; }
    // Library errors with a text are shown once.
    bool Write(const std::wstring& path) const;

    const std::wstring& GetCaller() const { return m_caller; }
    void SetCaller(const std::wstring& caller) { m_caller = caller; }
    // Takes ownership.
    void AddCommand(IExternalCommand* command);
    const std::list<std::unique_ptr<IExternalCommand>>& GetCommands() const { return m_commands; }
    // Runs the commands in file order; false at the first that fails (the rest do not run,
    // and the log names the one that failed).
    bool ExecuteAll();

    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    std::wstring m_caller;
    std::list<std::unique_ptr<IExternalCommand>> m_commands;
    // Keeps the first problem of a read; false, so that a handler can return it.
    bool Problem(const std::wstring& text);

    IExternalCommandFactory* m_factory = nullptr;
    bool m_refused = false;
    int m_commandsInElement = 0;
    std::wstring m_problem;
};

// Writes the command file to a new private temporary file (mode 0600) and starts the
// program with an argument vector, never through a shell: the words of `arguments` (split
// by the Windows command-line rules), the temporary file's path, and, with `passCaller`,
// "-caller" and the file's caller name. The program must be given by an absolute path of
// an existing file. The temporary file is left for the started program. False when the
// file cannot be written or the program not started (the temporary file is then removed).
bool HandOverCommandFile(const std::wstring& programPath, const std::wstring& arguments, const MExternalCommandFile& file,
                         bool passCaller);
