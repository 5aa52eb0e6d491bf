#pragma once
// The command reference: "Commands.xml" (UTF-16, for the stylesheet "commands.xsl") listing
// every command of the registry by group with its caption, prompt, tooltip, image and keys,
// and beside it one PNG picture per command and image kind in "images".
#include <string>

class MCommandInfoManager;

// Caption characters that a file name cannot hold, path separators and ".." become "_",
// in the picture's name and in the list alike.
std::wstring CommandPictureName(const std::wstring& caption);

// False when the folder is empty, a text holds what UTF-16 cannot, or the list or one of the
// pictures could not be written; the rest is made all the same.
// Captions whose picture names meet (ignoring case) give the later command "_<globalId>".
bool ExportCommandList(const MCommandInfoManager& registry, const std::wstring& folder);
