#pragma once
// Which copies of the outside CAD converter are installed, and which of them to use. Each
// installation registers its version as a sub-key name with the program's path below it;
// a registration of the current user hides one of the same name of the machine.
#include <string>
#include <vector>

namespace MCADImportFunctions {

struct MConverterInstallation {
    std::wstring Name; // the registered sub-key name, which is the version
    std::wstring ExecutablePath;
};

// Every registered installation, the current user's first; empty when none is installed.
std::vector<MConverterInstallation> GetInstalledConverters();

} // namespace MCADImportFunctions

struct MInstalledConverter {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
    std::wstring executablePath;

    std::wstring VersionText() const;
};

// The installations whose names are three numbers (major.minor.build), oldest first.
std::vector<MInstalledConverter>
ListInstalledVersions(const std::vector<MCADImportFunctions::MConverterInstallation>& installations);
// The installation to use for the chosen version text: the one of exactly that version, else
// the newest of the chosen major and minor version (the build is not compared), else the
// newest of all. Null for an empty list.
const MInstalledConverter* ChooseInstalledConverter(const std::vector<MInstalledConverter>& installed,
                                                    const std::wstring& chosenVersion);
