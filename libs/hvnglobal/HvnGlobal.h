#pragma once
// HvnGlobal: a library that other libraries of the maker make the loader bring in with
// them. It offers nothing but its marker, whose address a dependent library keeps.
#define HVN_GLOBAL_API __attribute__((visibility("default")))

extern "C" {
HVN_GLOBAL_API extern const char* const explicit_export_HvnGlobal;
}
