#pragma once
// The Office report commands: the 3D view's report (File.Word.Document) and start template
// (File.Word.Template) commands, and the measurement report page's chooser and create button,
// run the Word and Excel reports of the report module. Start-template copies of the last
// session are removed here, and the start template that comes with the program is put into
// the report-template folder when missing. Called once at start-up.
void InstallOfficeReports();
