#pragma once
// The analyses inside the quotation exchange file: the settings of the analysis pages and
// the wall-thickness, undercut and mill result meshes (native mesh stream), with the
// thickness values of the wall-thickness result. Written in the newest layout; each older
// layout held a prefix of it and is still read.
#include <cstdint>
#include <string>

class CPricoraViews;
class MFile;

namespace quotation {

// The layout written.
constexpr int kAnalysisRecordVersion = 8;

// False on the first failed write, `error` naming the group; emptied on success.
bool WriteAnalysisRecord(MFile& file, const CPricoraViews& views, std::wstring& error);
// Reads the layout of that sub-version into `views` up to `end` (the record's last byte
// plus one). `activeView` keeps its value. False on a short or damaged group (a mesh the
// codec cannot read, thickness values without a thickness result or beyond the bytes left),
// `error` naming it; the groups before have been taken then.
bool ReadAnalysisRecord(MFile& file, CPricoraViews& views, int subVersion, std::wstring& error, int64_t end);

} // namespace quotation
