#pragma once
// The read-only import of legacy machine configuration files (".mcf"): plain text, a key
// and a value a line, whose meaning follows only from the line's place and the file's
// version (39 versions from "4.0" to "9.6001"). The reader fills a freshly constructed
// machine definition with what the file holds; nothing writes this format.
#include <string>

class MSAXMachine;

// Reads the file into the machine. False, after one warning box, when the file is missing
// or empty (35563), cannot be opened (35564), does not start with "mcf_file" (35565) or has
// a version that is not known (35566). A file that ends early is no error: what it lacks
// keeps the machine's values.
bool ReadMachineConfigFile(const std::wstring& path, MSAXMachine& machine);
// Whether the file starts as a machine configuration file does ("mcf_file"); says nothing.
bool IsMachineConfigFile(const std::wstring& path);
