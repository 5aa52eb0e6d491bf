#pragma once
// The frame's answers to the document's own commands: the application mode, the window their
// tool-sheet commands go to, the frame's tool windows they open, the undo refresh of the
// mode's pages and the redraw of the views. The frame installs it while its window exists.
#include <memory>

#include "document/DocumentHooks.h"

class CMainFrame;

std::unique_ptr<DocumentHooks::ICommandHost> MakeFrameCommandHost(CMainFrame& frame);
