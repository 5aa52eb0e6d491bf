#pragma once
// The part modification tools reached from the frame and the document: the frame's actions and
// tool windows and the document's tool dialogs filled with the tools' dialogs (after the tool
// dialogs' own registration, whose instance it replaces). Called once at start-up.
void RegisterModificationTools();
