#pragma once
// Everything HvnBase exports carries HVN_BASE_API.
#define HVN_BASE_API __attribute__((visibility("default")))
