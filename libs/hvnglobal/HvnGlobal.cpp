/*
 * Defines the library's marker; the header's extern declaration gives this const pointer external
 * linkage.
 */
#include "hvnglobal/HvnGlobal.h"

extern "C" {
const char* const explicit_export_HvnGlobal = "HvnGlobal";
}
