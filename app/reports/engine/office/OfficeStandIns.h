#pragma once
// Word and Excel are not installed on this system: the program serves their programmatic
// ids itself, in-process, with stand-ins that read and write Office Open XML files. The shell
// registers them at start-up so the reports find them; unregistering makes the reports see
// Office as not installed again.
namespace reports::office {

// Registers the stand-ins ("Excel.Application", "Word.Application"); true when all are served.
// Registering twice keeps one registration.
bool RegisterOfficeStandIns();
void UnregisterOfficeStandIns();
bool AreOfficeStandInsRegistered();

} // namespace reports::office
