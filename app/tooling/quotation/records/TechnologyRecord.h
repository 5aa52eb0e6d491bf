#pragma once
// The current technology of a quotation inside its quotation-file record, with the
// quotation's tuning-phase flag. Every layout the file had is still read; the values read
// are merged into the technology already in memory.
#include "tooling/quotation/Technology.h"

class MFile;

namespace quotation {

bool WriteTechnologyRecord(MFile& file, const CPricoraTuningParameters& technology, bool tuningPhase);
// Reads the layout of that quotation-record version. Records up to version 4 whose values
// differ ask whether to take them over unless quiet; No leaves the technology as it was.
// Versions from 7 on set the tuning phase. False when a field is short or damaged (a count
// or length beyond the bytes left); fields before it have been taken.
bool ReadTechnologyRecord(MFile& file, CPricoraTuningParameters& technology, int version, bool quiet,
                          bool* tuningPhase);

} // namespace quotation
