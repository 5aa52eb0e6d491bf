#pragma once
// The enable rules of the part tools the document and the view offer: "Tools.Translate"
// (32777) with a selected part or a selected imported slice stack, "Tools.InteractiveRotate"
// (38823) with a selected part, the interactive translation (38822) as "Tools.Translate".
// Called at start-up; the translate command opens the main frame's translate dialog unless
// another opener is handed in.
#include <functional>

void RegisterPartToolCommands(std::function<void()> openTranslateDialog = {});

// The rules on the active data set.
bool IsTranslateCommandEnabled();
bool IsInteractiveRotateCommandEnabled();
