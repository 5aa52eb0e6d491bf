#pragma once
// The support-generation program, run only to check a parameter file: its command line, its
// log with the validation code, and where the program lies (none until set: the check then
// answers that the program did not run).
#include <string>

namespace Pylonix {

// The program's path; empty while no support-generation program is set up.
std::wstring& ProgramPath();
// The program, the parameter file, "/l:" and the log file (each quoted), the arguments, and
// " /i" for inches.
std::wstring CommandLine(const std::wstring& program, const std::wstring& arguments, const std::wstring& parameterFile,
                         const std::wstring& logFile, bool inches);
// Starts the program and waits for its end; true when it started and left its log.
bool CallPylonix(const std::wstring& arguments, const std::wstring& parameterFile, const std::wstring& logFile);
// The code of a log's "ValidationCode=<n>" line; -1 when there is none or it is unreadable.
int ReadValidationCode(const std::wstring& logFile);

} // namespace Pylonix
