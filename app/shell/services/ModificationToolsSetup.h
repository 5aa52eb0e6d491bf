#pragma once
// The part modification tools reached from the frame and the document: the frame's actions and
// tool windows and the document's tool dialogs filled with the tools' dialogs (after the tool
// dialogs' own registration, whose instance it replaces). Called once at start-up.
void RegisterModificationTools();

// While a simplified front end runs, the frame's triangle reduction is the marking panel;
// false gives the plain dialog back. Takes effect when the frame next makes the window.
void UseTriangleReductionMarkingPanel(bool marking);
