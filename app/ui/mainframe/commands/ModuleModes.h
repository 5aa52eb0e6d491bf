#pragma once
// The managed GUI's mode of each application module: a module switch puts the mode stack
// on it.
#include <cstdint>
#include <string>

// "Main" 0, "Support" 1, "Tooling" 2, "Holdrex" 4, "Divazoz Odire" 5, "Pricora" 6,
// "Kyvern" 8; empty for a module without a mode of its own (the stack then stays).
std::wstring ModeOfModule(int32_t module);
