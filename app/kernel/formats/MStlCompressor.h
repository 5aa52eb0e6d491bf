#pragma once
// The grow-border block of binary files: a mesh's points and triangles coded region by
// region over the grow border, as the compressed block of project XML does, with records
// of its own (new points as offsets with sign bits, border points as their position along
// the border) and nothing but geometry. The block has no header: its container says what
// it holds. Decoding replays the encoder's border changes and never searches the mesh.
#include <cstdint>
#include <vector>
#include <boost/shared_ptr.hpp>
#include "kernel/mesh/regions/MStlGrowBorder.h"
#include "kernel/mesh/elements/MStlOperand.h"

class MFile;
class IProgressDelegate;
class MStlProgressSteps;

class MStlCompressor : public MOperatorBase {
public:
    MStlCompressor();
    ~MStlCompressor() override;

    void SetMesh(MStlBase* mesh) { m_border.SetMesh(mesh); }
    MStlBase* GetMesh() const { return m_border.GetMesh(); }
    void SetProgress(boost::shared_ptr<IProgressDelegate> progress) { m_progress = std::move(progress); }

    // Gives a previously attached stream its byte order back, attaches this one (null:
    // none) and picks the mode from how it is open: writing, else reading, else neither.
    // While attached the stream is in the machine's (little-endian) order.
    void AttachStream(MFile* stream);
    // The same, but a stream open for reading and writing is read.
    void AttachStreamForReading(MFile* stream);

    // Encodes the mesh into the stream in write mode, decodes the stream into the mesh in
    // read mode (adding to what the mesh holds), does nothing in neither. False when the
    // stream fails, when the input is corrupt (the mesh keeps what was decoded before the
    // fault) or when the mesh is not in standard storage.
    bool Run() override;

    bool IsWriteMode() const { return m_writeMode; }
    bool IsReadMode() const { return m_readMode; }

private:
    // The grow border with the traversal's moves exposed.
    class Border : public MStlGrowBorder {
    public:
        void Advance()
        {
            AdvanceCurrent();
            if (m_currentPoint == m_stopPoint)
                m_currentPoint = nullptr;
        }
        void Reset()
        {
            DeleteAllContours();
            m_currentContour = nullptr;
            m_currentPoint = m_stopPoint = nullptr;
        }
        Point* GetFoundPoint() const { return m_foundPoint; }
        Contour* GetFoundContour() const { return m_foundContour; }
        // Nodes from the first contour, each from its head, up to the node; the
        // contour holding it must be given.
        uint32_t PositionOf(const Point* node, const Contour* contour) const;
        // The node at that position, with its contour; null beyond the last node.
        Point* NodeAt(uint32_t position, Contour*& contour) const;
    };

    bool Encode();
    bool Decode();
    bool DecodeGrowth(uint8_t code);
    void EncodeRegion(MStlTriangle* seed);
    void WriteSeed(const MStlTriangle* t);
    void WriteGrowth();
    uint8_t* Room(size_t n);
    void FlushOut();
    bool ReadIn(uint8_t* data, unsigned n);
    void RestoreStreamOrder();

    Border m_border;
    MFile* m_stream = nullptr;
    uint8_t m_savedOrder = 0;
    bool m_writeMode = false;
    bool m_readMode = false;
    bool m_failed = false;
    boost::shared_ptr<IProgressDelegate> m_progress;
    MStlProgressSteps* m_steps = nullptr;
    std::vector<uint8_t> m_out;
    size_t m_used = 0;
};
