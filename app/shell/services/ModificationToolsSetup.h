#pragma once
// The part modification tools reached from the frame: its actions and tool windows filled
// with the tools' dialogs. Called once at start-up.
void RegisterModificationTools();
