#pragma once
// The shape of every single-mesh export: a file opened for writing, the format's bytes, the
// file closed. A writer that fails says why in GetError (the caller shows or logs it); a
// file that could not be written completely is removed, so that no torn file is left
// behind looking like a finished one.
#include <cstdint>
#include <string>

class MFile;
class MStlBase;
class IncrementalProgress;

class MExportToFile {
public:
    explicit MExportToFile(MStlBase* mesh) : m_mesh(mesh) {}
    virtual ~MExportToFile() = default;
    MExportToFile(const MExportToFile&) = delete;
    MExportToFile& operator=(const MExportToFile&) = delete;

    // One step per triangle written, when given.
    void SetProgress(IncrementalProgress* progress) { m_progress = progress; }
    // Open, write, close; false with GetError set when any of them fails.
    bool Export(const std::wstring& path);
    const std::wstring& GetError() const { return m_error; }

protected:
    // The format's bytes into the open file; false with a reason (SetError) on failure.
    virtual bool Write(MFile& file) = 0;
    // Text files store each line feed as CR LF.
    virtual bool TextMode() const { return false; }
    void SetError(std::wstring text) { m_error = std::move(text); }

    MStlBase* m_mesh;
    IncrementalProgress* m_progress = nullptr;

private:
    std::wstring m_error;
};

// Binary little-endian PLY: "vertex" with float x, y, z in millimetres and "face" with a
// uchar count and int vertex indices. A mesh in standard storage shares its points; one in
// compact or on-disk storage gives each triangle its own three corners (the stored form
// names no points).
class MExportToPLY : public MExportToFile {
public:
    using MExportToFile::MExportToFile;

protected:
    bool Write(MFile& file) override;
};
