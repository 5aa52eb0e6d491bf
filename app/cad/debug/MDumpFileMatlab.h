#pragma once
// Debugging the loop correction: a face's trimming loops written as a Matlab script that
// draws them (the reader supplies the plotting function PlotLoopF). Numbers are written in
// the C locale whatever the user's is, lines end in "\n".
//
// Dumps go to "c:/temp/", which names a folder only where drive C: is mapped (see the
// platform's drive roots); unmapped, nothing is written. Files are created for their owner
// alone and never through a link in their place.
#include <cstdint>
#include <cstdio>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "cad/core/MCADPointLists.h"

class MCADLoop;
class MCADLoopList;
class MCADLoopExtremes;
class MCADUVField;
class MCADUVSurface;

// The next name of the chosen counter's sequence: "c:/temp/m0000_<label>.m", then m0001 ...
std::wstring MakeDumpFileName(const std::wstring& label, bool useFirstCounter);
// "c:/temp/" + name (or "debug" for none) + ".m".
std::wstring MakeDumpPath(const std::wstring& name);

// A text file written line by line.
class MDumpFile {
public:
    // Opens (empties) the file of a "c:/temp/..." path: nothing is written when the drive
    // is not mapped or the file cannot be made.
    explicit MDumpFile(const std::wstring& fileName);
    virtual ~MDumpFile();
    MDumpFile(const MDumpFile&) = delete;
    MDumpFile& operator=(const MDumpFile&) = delete;

    bool IsGood() const { return m_file != nullptr; }
    void SetPrecision(int digits) { m_text.precision(digits); }

    template <class T>
    MDumpFile& operator<<(const T& value)
    {
        m_text << value;
        return *this;
    }
    // Ends the line and writes it out.
    void EndLine();
    // Writes out what is pending without ending the line.
    void Flush();

private:
    std::FILE* m_file = nullptr;
    std::wostringstream m_text;
};

// Which matrices a loop's dump holds; all of them by default.
class MDumpFileMatlabWhat {
public:
    virtual ~MDumpFileMatlabWhat() = default;
    bool m_uv = true;
    bool m_3d = true;
    bool m_allPoints = true;
    bool m_finsUV = true;
    bool m_fins3D = true;
    bool m_bounds = true;
    bool m_segments = true;
    bool m_vectors = true;
};

class MDumpFileMatlab : public MDumpFile {
public:
    using MDumpFile::MDumpFile;

    // The field the loops were put into: a loop point's source is the field point it became,
    // whose mesh point `WriteLoopMesh` writes. Without one (loops not yet in a field) every
    // point has no source.
    void SetField(const MCADUVField* field) { m_field = field; }

    virtual int WriteScalar(double value, const std::wstring& name);
    virtual std::wstring WriteLoopUV(const MCADLoop& loop, const std::wstring& base);
    virtual std::wstring WriteFinsUV(const MCADLoop& loop, const std::wstring& base);
    virtual std::wstring WriteFins3D(const MCADLoop& loop, const std::wstring& base);
    virtual std::wstring WriteAllPointsUV(const MCADLoop& loop, const std::wstring& base);
    virtual std::wstring WriteLoop3D(const MCADLoop& loop, const std::wstring& base);
    virtual std::wstring WriteLoopUVAnd3D(const MCADLoop& loop, const std::wstring& base);
    virtual std::wstring WriteLoopMesh(const MCADLoop& loop, const std::wstring& base);
    virtual std::wstring WriteLoopAll(const MCADLoop& loop, const std::wstring& base);
    virtual std::wstring WriteSelected(const MDumpFileMatlabWhat& what, const MCADLoop& loop,
                                       const std::wstring& base);
    virtual std::wstring WriteSegments(const MCADLoop& loop, const std::wstring& base);
    virtual std::wstring WriteVectors(const MCADLoop& loop, const std::wstring& base);
    virtual int WriteExtremes(const MCADLoopExtremes& extremes);
    virtual int WritePoints(const MCADPoint2dDoubleList& points, const std::wstring& name);
    virtual int WriteLoopListUV(const MCADLoopList& list, const std::wstring& label);
    virtual int WriteLoopList(const MDumpFileMatlabWhat& what, const MCADLoopList& list, const std::wstring& label);
    virtual int WriteLoopList3D(const MCADLoopList& list, const std::wstring& label);
    virtual int WriteLoopListMesh(const MCADLoopList& list, const std::wstring& label);
    virtual int WriteLoopList(const MCADLoopList& list, const std::wstring& label);
    virtual int WriteComment(const std::wstring& text);
    virtual int WriteLine(const std::wstring& text);
    virtual int WriteBounds(const MCADUVSurface* surface);
    virtual int WriteUVList(const MCADPoint2dDoubleList& list, const std::wstring& name);
    virtual int WritePoint3DList(const MCADPoint3dDoubleList& list, const std::wstring& name);
    virtual int WriteDoubleList(const std::vector<double>& list, const std::wstring& name);
    virtual int WriteSurfaceProfile(const MCADUVSurface* surface, const std::wstring& name);

private:
    const MCADUVField* m_field = nullptr;
    void WriteLengths(const std::wstring& name, const std::vector<double>& lengths);
    template <class Entry>
    int WriteLoopListOf(const MCADLoopList& list, const std::wstring& label, bool commentEmpty, Entry entry);
};

// The loop list as the loop correction dumps it: the next name of the first counter, every
// matrix; false when nothing could be written.
bool DumpLoopListMatlab(const MCADLoopList& list, const std::wstring& label);
