#pragma once
// The fix subsystem behind the document's repair hook: the running wizard and its part,
// the current fix profile and the fix runner. The application installs it at start-up and
// removes it at shut-down, which also deletes an open wizard.
namespace Corvan::Fix {

void InstallFixUtilities();
void RemoveFixUtilities();

} // namespace Corvan::Fix
