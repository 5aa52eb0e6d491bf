#pragma once
// Where a finished report goes for the user: Office would leave it open in its own window;
// here it is saved as "<template> <n>.<extension>" in the user's documents folder (the first
// number whose file is free), told in the status bar and the log, and handed to the
// desktop's opener.
#include <cstdint>
#include <string>

namespace reports {

class CMSOfficeDocModel;

// The free name for a report from the template; the folder is made when missing. Empty when
// there is no documents folder.
std::wstring ReportOutputPath(const std::wstring& templatePath, const wchar_t* extension);

// Texts telling where a finished report went (each takes the path).
enum : unsigned { kReportSavedText = 49100, kReportSavedNotOpenedText = 49101 };

// Tells in the status bar and the log where the report is, then opens it when the desktop
// has a program for it (saying so when it has none); true when it was opened.
bool TellAndOpenReport(const std::wstring& path);

// Saves the model's open document there in the file format and opens it; true with the path.
bool LeaveReportForUser(CMSOfficeDocModel& model, const std::wstring& templatePath, const wchar_t* extension,
                        int32_t fileFormat, std::wstring& path);

} // namespace reports
