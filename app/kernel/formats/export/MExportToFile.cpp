/*
 * Carries a mesh export from opening the file to closing it, and produces the binary PLY body.
 * Export opens the file in the mode TextMode chooses, hands it to the virtual Write, and removes
 * it when Write or the file's result after closing reports a failure. The PLY writer sends header,
 * vertices and faces, in that order, through BlockOut, which gathers the bytes into blocks. The
 * header states both counts before anything is walked, so for standard storage the walks are
 * counted and compared with them.
 */
#include "kernel/formats/export/MExportToFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/MInternalUnits.h"
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "common/progress/ProgressReporter.h"
#include "kernel/mesh/containers/MLittleEndian.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlIndexing.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "platform/win/files/Paths.h"

namespace {

// Bytes gathered before each write: large enough that the file layer sees few calls.
constexpr size_t kBlock = 1 << 20;

// Take hands out room for one record and Flush writes what has gathered. There is no write in a
// destructor, so the user must call Flush at the end or the last partial block is lost.
class BlockOut {
public:
    explicit BlockOut(MFile& file) : m_file(file) { m_buffer.reserve(kBlock); }
    // Room for n more bytes; null once a write failed.
    uint8_t* Take(size_t n)
    {
        // Flushing before the resize keeps a record whole within one block. The returned pointer
        // is good only until the next Flush, which a later Take may trigger, so each record is
        // filled at once.
        if (m_buffer.size() + n > kBlock && !Flush())
            return nullptr;
        const size_t at = m_buffer.size();
        m_buffer.resize(at + n);
        return m_buffer.data() + at;
    }
    bool Flush()
    {
        if (!m_ok)
            return false;
        // A short write counts as a failure, and m_ok is not set back to true afterwards. An empty
        // buffer is not handed to the file.
        if (!m_buffer.empty())
            m_ok = m_file.WRITE(m_buffer.data(), unsigned(m_buffer.size())) == m_buffer.size();
        m_buffer.clear();
        return m_ok;
    }

private:
    MFile& m_file;
    std::vector<uint8_t> m_buffer;
    bool m_ok = true;
};

// The fixed text takes 182 characters and each 64-bit count at most 20, so the longest header, 222
// characters, fits the buffer with its end mark.
std::string PlyHeader(uint64_t vertices, uint64_t faces)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "ply\nformat binary_little_endian 1.0\ncomment Corvan\nelement vertex %llu\n"
                  "property float x\nproperty float y\nproperty float z\nelement face %llu\n"
                  "property list uchar int vertex_indices\nend_header\n",
                  static_cast<unsigned long long>(vertices), static_cast<unsigned long long>(faces));
    return text;
}

// A 32-bit coordinate is exact as a double, so dividing first and narrowing last leaves the
// rounding to float until the end. Fills 12 bytes.
void PutVertex(uint8_t* at, double x, double y, double z, double units)
{
    PutLEFloat(at, float(x / units));
    PutLEFloat(at + 4, float(y / units));
    PutLEFloat(at + 8, float(z / units));
}

// Fills 13 bytes with no padding: the corner count, then the indices at the unaligned offsets 1, 5
// and 9.
void PutFace(uint8_t* at, uint32_t a, uint32_t b, uint32_t c)
{
    at[0] = 3;
    PutLE(at + 1, a);
    PutLE(at + 5, b);
    PutLE(at + 9, c);
}

} // namespace

bool MExportToFile::Export(const std::wstring& path)
{
    // An error left from an earlier call would otherwise be taken below for the reason of this
    // one.
    m_error.clear();
    if (!m_mesh) {
        m_error = L"No mesh to write to " + path;
        return false;
    }
    const MFileName name(path.c_str());
    MFile file(262144);
    // This path returns before the removal below, so an existing file that refuses writing is not
    // deleted.
    if (!(TextMode() ? file.OPEN_ASCII_WRITE(name) : file.OPEN_WRITE(name))) {
        file.CLOSE();
        m_error = L"Could not open " + path + L" for writing";
        return false;
    }
    bool written = Write(file);
    // The last buffered bytes reach the disk only at closing, so a full disk may show here.
    file.CLOSE();
    // Write can fail while the file itself reports no error, for instance on a count mismatch, so
    // both results must be good.
    written = written && file.GET_RESULT() == 0;
    if (!written) {
        // A reason set by the writer is more exact and is kept; the general text covers failed
        // writes, for which none was set.
        if (m_error.empty())
            m_error = L"Could not write " + path;
        std::remove(hvn::win::ToFsPath(path).c_str());
        return false;
    }
    return true;
}

bool MExportToPLY::Write(MFile& file)
{
    const double units = std::trunc(StdBase::MInternalUnits::Get());
    MStlHybrid& hybrid = m_mesh->GetHybrid();
    // Standard storage writes each shared point once. Otherwise two triangles give 6 vertices,
    // with faces 0 1 2 and 3 4 5.
    const bool standard = hybrid.GetState() == MStlStorageState::Standard;
    const uint64_t triangles = standard ? m_mesh->CountTriangles() : hybrid.GetTriangleCount();
    const uint64_t vertices = standard ? uint64_t(m_mesh->CountPoints()) : 3 * triangles;
    // The face list's indices are 32-bit signed.
    if (vertices > uint64_t(INT32_MAX)) {
        SetError(L"The mesh has too many points for a PLY file");
        return false;
    }
    BlockOut out(file);
    const std::string header = PlyHeader(vertices, triangles);
    if (uint8_t* at = out.Take(header.size()))
        std::memcpy(at, header.data(), header.size());
    else
        return false;

    bool ok = true;
    if (standard) {
        uint64_t listed = 0;
        for (MStlPoint* p = m_mesh->GetPointContainer().GetHead(); p && ok; p = p->Next(), ++listed) {
            uint8_t* at = out.Take(12);
            ok = at != nullptr;
            if (ok)
                PutVertex(at, p->x, p->y, p->z, units);
        }
        // A reader finds the faces by skipping the stated number of vertices, so a different
        // number would shift everything after them.
        if (ok && listed != vertices) {
            SetError(L"The mesh's point list does not match its count");
            return false;
        }
        // The faces name points by GetListIndex, which has to agree with the order in which the
        // loop above wrote the vertices. The indexing stays open for the whole triangle walk.
        MStlIndexing& indexing = m_mesh->GetIndexing();
        indexing.BeginStlPointIndexing();
        MStlIndexScope scope = indexing.Scope();
        uint64_t faces = 0;
        m_mesh->ForEachTriangle([&](MStlTriangle* t) {
            // The callback returns nothing and so cannot end the walk; after a failed write the
            // remaining triangles are just passed over.
            if (!ok)
                return;
            uint8_t* at = out.Take(13);
            ok = at != nullptr;
            if (ok)
                PutFace(at, uint32_t(t->points[0]->GetListIndex()), uint32_t(t->points[1]->GetListIndex()),
                        uint32_t(t->points[2]->GetListIndex()));
            ++faces;
            if (m_progress)
                m_progress->IncValue();
        });
        // Reached after a failed write too, so the indexing is closed on either outcome. Only then
        // may the function return.
        indexing.EndStlPointIndexing(scope);
        // ok is tested first because a failed write also leaves faces short, and the mismatch
        // would then be the wrong reason.
        if (ok && faces != triangles) {
            SetError(L"The mesh's triangle list does not match its count");
            return false;
        }
    } else {
        // Corners first, in triangle order; the faces then name them in turn.
        hybrid.VisitTriangles([&](const int32_t c[9]) {
            uint8_t* at = ok ? out.Take(36) : nullptr;
            ok = at != nullptr;
            if (ok)
                for (int k = 0; k < 3; ++k)
                    PutVertex(at + 12 * k, c[3 * k], c[3 * k + 1], c[3 * k + 2], units);
        });
        // Triangle 2 gets indices 6, 7 and 8. The casts lose nothing, since the vertex count was
        // checked against INT32_MAX above. Progress advances in this pass only, which keeps it at
        // one step per triangle.
        for (uint64_t f = 0; f < triangles && ok; ++f) {
            uint8_t* at = out.Take(13);
            ok = at != nullptr;
            if (ok)
                PutFace(at, uint32_t(3 * f), uint32_t(3 * f + 1), uint32_t(3 * f + 2));
            if (m_progress)
                m_progress->IncValue();
        }
    }
    // Writes the last partial block.
    return out.Flush() && ok;
}
