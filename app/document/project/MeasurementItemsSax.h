#pragma once
// The measurement module's items, features and annotation dependencies in project files:
// fills the project code's slots from the module's handlers.
void InstallMeasurementItemFiles();
