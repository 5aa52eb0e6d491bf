// The 64-bit archive: header, filter descriptors, table of contents and entries through
// the filters, then the archive project reader. The CRC trailer is recomputed for most
// inputs, so that the layers behind the checksum are reached.
#include <exception>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "xmlpersist/archive/SAXArchiveImp.h"
#include "xmlpersist/SAXError.h"

namespace {

// Feeds one input file to the archive code twice. The first pass opens it through the CRC stream
// and ArchiveReader and drains every listed entry; the second parses it with MSaxReaderImp, which
// calls this handler for the tags. An exception in the first pass does not skip the second. The
// handler reads blobs through imp, not through the reader it is given, so imp must be set before
// Parse.
struct ArchiveHandler : ISAXPersist {
    HvnSax64Bit::MSaxReaderImp* imp = nullptr;
    bool HandleTag(const std::wstring& tag, MSAXReader&) override
    {
        ISAXBlobRead* blob = nullptr;
        if (imp->ReadValue(blob) && blob) {
            MSAXStreamBinaryIn* s = blob->GetStream();
            char buffer[4096];
            int total = 0, got;
            while (total < (1 << 20) && (got = s->ReadBuffer(buffer, sizeof buffer)) > 0)
                total += got;
            s->StartReadingBits();
            for (int i = 0; i < 40; ++i)
                s->ReadBit();
            s->StopReadingBits();
        }
        // The tag's length picks the result, so both answers occur: a tag of three letters returns
        // false, one of four returns true.
        return tag.size() % 3 != 0;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    // Inputs ending in 0xFF keep their own (most likely wrong) trailer.
    if (bytes.size() >= 4 && bytes.back() != 0xFF) {
        // Covers everything but the last four bytes, which the loop below overwrites lowest byte
        // first: 0x12345678 is stored as 78 56 34 12.
        const uint32_t crc = ~HvnSax64Bit::CrcUpdate(HvnSax64Bit::kCrcInitial, bytes.data(), bytes.size() - 4);
        for (int i = 0; i < 4; ++i)
            bytes[bytes.size() - 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
    }
    if (!fuzz::WriteInput(bytes.data(), bytes.size()))
        return 0;
    const std::wstring path = hvn::win::Utf8ToWide(fuzz::InputPath());
    try {
        HvnSax64Bit::CrcInputStream<HvnSax64Bit::InputFileStream> file(path, false);
        HvnSax64Bit::FilterRepository repo;
        HvnSax64Bit::ArchiveReader reader(file, repo);
        unsigned char buffer[4096];
        for (const auto& entry : reader.GetEntries()) {
            HvnSax64Bit::IInputStream& in = reader.GetBlob(entry.name);
            size_t total = 0;
            uint32_t got;
            // Stops at 4 MB an entry, so a small input that expands enormously cannot stall the
            // run.
            while (total < (1u << 22) && (got = in.Read(HvnSax64Bit::ByteBuffer(buffer, sizeof buffer))) > 0)
                total += got;
        }
    } catch (const MSAXError::MGeneric&) {
    } catch (const HvnSax64Bit::FilterSerializationError&) {
    } catch (const std::exception&) {
    }
    // Declared before imp, which receives pointers to it and to its reference table, and so
    // destroyed after it.
    MSAXReader front;
    HvnSax64Bit::MSaxReaderImp imp(&front, &front.GetReferenceTable());
    ArchiveHandler root;
    root.imp = &imp;
    try {
        imp.Parse(path.c_str(), &root);
    } catch (const MSAXError::MGeneric&) {
    } catch (const HvnSax64Bit::FilterSerializationError&) {
    } catch (const std::exception&) {
    }
    return 0;
}
