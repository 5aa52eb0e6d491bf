#pragma once
// UDM, the mesh text of the Fluxmere simulation software: a title block, a global line, the
// fixed colour, layer and property-set tables and the triangle corners in metres. The
// section writers expect a file opened for text (OPEN_ASCII_WRITE: each line end becomes
// CR LF); write errors stay in the file object for the caller to read when it closes it.
// Numbers are "%e" with the three exponent digits of the Windows runtime.
#include <cstdint>
#include <ctime>
#include <string>

#include "kernel/formats/export/MExportToFile.h"

class MFile;
class MStlBase;
class IncrementalProgress;

// `version` is the program's "V%d.%d.%d.%d" text (empty without one); `local` the local time
// the date ("%b-%d-%Y", English month names) and the time ("%H:%M:%S") are taken from.
void WriteUdmTitle(MFile& file, const std::string& version, const std::tm& local);
void WriteUdmGlobalLine(MFile& file);
void WriteUdmColours(MFile& file);
void WriteUdmLayers(MFile& file);
void WriteUdmPropertySets(MFile& file);
// The "STLR{" block and the end mark "ENDF" (no line end after it); one progress step per
// triangle, reported in batches. False when a write fell short.
bool WriteUdmMesh(MStlBase& mesh, MFile& file, IncrementalProgress* progress);

// " %e" of coordinate / 10^7 at `at` (at most 15 characters); returns the end. Digits come
// from the integer itself; only a value exactly halfway between two results is left to the
// general formatter, which rounds the double as printf does.
char* PutUdmCoordinate(char* at, int32_t coordinate);

// A whole UDM file of one mesh, its title dated now.
class MExportToUDM : public MExportToFile {
public:
    MExportToUDM(MStlBase* mesh, std::string version) : MExportToFile(mesh), m_version(std::move(version)) {}

protected:
    bool TextMode() const override { return true; }
    bool Write(MFile& file) override;

private:
    std::string m_version;
};
