/*
 * Guards a binary writer with three flags, so that one output file can take several meshes. A
 * failed open or mesh write clears m_ok, and no further mesh is accepted. Finishing takes effect
 * once, at the latest in the destructor.
 */
#include "kernel/formats/MStlFileWriter.h"

#include "kernel/formats/MStlFiles.h"
#include "kernel/mesh/core/MStlBase.h"

MStlFileWriter::MStlFileWriter(const wchar_t* path) : m_writer(std::make_unique<MStlBinaryWriter>(false))
{
    if (!path || !*path) {
        m_ok = false;
        return;
    }
    m_writer->SetFileName(path);
    m_ok = m_writer->Open();
}

MStlFileWriter::~MStlFileWriter()
{
    Finish();
}

bool MStlFileWriter::WriteMesh(MStlBase* mesh, double scale)
{
    if (!m_ok || m_finished || !mesh)
        return false;
    m_written = true;
    m_ok = m_writer->WriteMesh(mesh, scale);
    return m_ok;
}

bool MStlFileWriter::Finish()
{
    if (m_finished)
        return m_ok;
    m_finished = true;
    if (!m_ok)
        return false;
    if (!m_written) {
        MStlBase empty;
        m_ok = m_writer->WriteHeader(&empty, MStlMaterial());
    }
    if (m_ok)
        m_writer->Close();
    // Close returns nothing; with m_ok still set, state 3 shows that the count was written.
    m_ok = m_ok && m_writer->GetState() == 3;
    return m_ok;
}
