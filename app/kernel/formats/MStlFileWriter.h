#pragma once
// One binary STL file that several meshes are written into in turn, as the support export
// does: the first mesh gives the 80-byte header (its support and solid flags), every mesh
// appends its triangles in millimetres, and the triangle count at byte 80 is written when
// the file is finished. Writers are shared (std::shared_ptr) by everything that writes the
// same file; the last reference let go finishes it.
#include <memory>
#include <string>

class MStlBase;
class MStlBinaryWriter;

class MStlFileWriter {
public:
    // Opens the file for writing; a file that cannot be opened makes every write false.
    explicit MStlFileWriter(const wchar_t* path);
    ~MStlFileWriter();
    MStlFileWriter(const MStlFileWriter&) = delete;
    MStlFileWriter& operator=(const MStlFileWriter&) = delete;

    // Appends every triangle of the mesh (coordinates divided by the scale first). False
    // once any write of this file failed, or after Finish.
    bool WriteMesh(MStlBase* mesh, double scale = 1.0);
    // Writes the count and closes the file (a file without meshes gets a blank header and a
    // count of 0). True when every write and the count reached the file. Further calls
    // answer the same.
    bool Finish();
    bool Ok() const { return m_ok; }

private:
    std::unique_ptr<MStlBinaryWriter> m_writer;
    bool m_ok = true;
    bool m_written = false;
    bool m_finished = false;
};
