#pragma once
// What the tooling model asks of the program: the document's refresh, the status text,
// the views, and for the hand-over the project writer and the start of the caller with a
// command file. Installed at start-up for the life of the process: a document that goes
// at exit still hands its tooling work over.
void InstallToolingModelServices();
