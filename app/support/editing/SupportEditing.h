#pragma once
// The supports' editing interface in the program: the project file's support elements (view
// parameters and volume-support base plates), the supports' pass of the 3D view and the
// refresh of the support display after undo. The shell installs it at start-up and removes
// it at exit, when the support renderers go as well.
void InstallSupportEditing();
void RemoveSupportEditing();
