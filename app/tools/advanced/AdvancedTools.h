#pragma once
// The advanced part tools' commands, handed to the document at start-up.

namespace AdvancedTools {
void RegisterPartToolCommands();
} // namespace AdvancedTools
