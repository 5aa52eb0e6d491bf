#pragma once
// A technology's captions inside its quotation-file record: a bare run of ANSI name
// fields that grew over the file's versions, each layout the previous one with captions
// appended. Written in the newest layout; read in the one of the file's version.
#include "tooling/quotation/TechnologyCaptions.h"

class MFile;

namespace quotation {

// The caption layout (1 to 4) a technology record of that file version holds.
int CaptionLayoutForVersion(int recordVersion);
bool WriteCaptionRecord(MFile& file, const CPricoraLabels& labels);
// Captions the layout lacks keep their texts. False on a short or damaged field (a length
// that is negative or beyond the bytes left); that caption keeps its text.
bool ReadCaptionRecord(MFile& file, CPricoraLabels& labels, int layout);

} // namespace quotation
