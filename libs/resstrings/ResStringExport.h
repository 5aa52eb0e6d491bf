#pragma once
// Everything HvnResString exports carries HVN_RESSTRINGS_API.
#define HVN_RESSTRINGS_API __attribute__((visibility("default")))
