#pragma once
// The advanced part tools' commands, handed to the document at start-up.

namespace AdvancedTools {
void RegisterPartToolCommands();
// The textures page's controller (with the texture dialog) and the two texture modes;
// false takes them away again.
void InstallTextures(bool install = true);
} // namespace AdvancedTools
