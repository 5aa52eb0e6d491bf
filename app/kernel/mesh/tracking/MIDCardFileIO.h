#pragma once
// The binary record of an ID card: GUIDs, up-to-date and committed state, optionally the
// history, and the parent cards, recursively; integers in the file's byte order.
#include <cstdint>
#include "kernel/mesh/tracking/MStlRevision.h"

class MFile;

namespace MStlRevisionSystem {

class FileIOGuid : public MGuid {
public:
    explicit FileIOGuid(MFile* file, const MGuid& g = MGuid()) : MGuid(g), m_file(file) {}
    bool Write(int32_t serial);
    // With null the serial is skipped.
    bool Read(int32_t* serial);

private:
    MFile* m_file;
};

} // namespace MStlRevisionSystem

class IDCardFileIO {
public:
    IDCardFileIO(MStlRevisionSystem::MIDCard* card, MFile* file, bool withHistory)
        : card(card), file(file), withHistory(withHistory)
    {
    }
    bool Write();
    // False on a short record, a nesting deeper than parent cards may go, more than 1001
    // parent cards, or counts larger than the bytes left; the card is then partly read.
    bool Read();

    int32_t version = 1;
    MStlRevisionSystem::MIDCard* card;
    MFile* file;
    bool withHistory;

private:
    bool ReadRecord(MStlRevisionSystem::MIDCard* c, bool history, int depth, int64_t end, int32_t& cards);
};
