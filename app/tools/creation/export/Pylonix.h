#pragma once
// The support-generation program, run only to check a parameter file: its arguments, its
// XML log with the validation code, and where the program lies (a path set here, else the
// installation folder of the preference "Pylonix/browse_map").
#include <string>
#include <vector>

#include "xmlpersist/xml/MXMLExpat.h"

namespace Pylonix {

// A program path that wins over the preference (tests, a program placed elsewhere).
std::wstring& ProgramPath();
// The path the launch uses: ProgramPath, else the installation folder and "pylonix.exe".
std::wstring GetPylonixProgramPath();
// The program, the parameter file, "/l:" with the log file, the options, and "/i" for inches:
// an argument vector, so paths with blanks or quotes reach the program whole.
std::vector<std::wstring> Arguments(const std::wstring& program, const std::wstring& options,
                                    const std::wstring& parameterFile, const std::wstring& logFile, bool inches);
// Starts the program and waits for its end; true when it started and left its log.
bool CallPylonix(const std::wstring& options, const std::wstring& parameterFile, const std::wstring& logFile);

// The program's XML log: errors with their descriptions, the validation code (-1 until
// read), the parameter file it checked and whether it finished. Elements it does not know
// are passed over with all they hold.
class PylonixLog : public MXMLExpat {
public:
    int errorCount = 0;
    std::vector<std::wstring> descriptions;
    std::vector<std::wstring> subInfos;
    int validationCode = -1;
    std::wstring parameterFilePath;
    bool finished = true;

    // False when the file cannot be opened or is no well-formed XML.
    bool Read(const std::wstring& path);

protected:
    bool _HandleTag(const std::wstring& tag) override;
};

// The validation code of a log; -1 when it is unreadable or holds none.
int ReadValidationCode(const std::wstring& logFile);

} // namespace Pylonix
