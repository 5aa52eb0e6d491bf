#pragma once
// The supports' editing interface in the program: its project elements, the supports' pass of
// the view, and what the frame asks of supports (the first part's surface, selecting and
// deselecting the current surface's elements, showing every surface, after undo and redo).
// Installed at start-up, removed at exit.
void InstallSupportEditingServices(bool install);
