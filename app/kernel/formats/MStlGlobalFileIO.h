#pragma once
// One mesh embedded in another binary format's open stream, behind a self-describing
// header "HarrowgroveGlobalStlFormat_Version_MM_mm_ModeN_" that names the envelope
// version and the mesh encoding (binary STL, quantised block, grow-border block or the
// native mesh file), optionally wrapped in a compressed envelope.
#include <cstdint>
#include <vector>

class MFile;
class MStlBase;
class MeshGroupNode;
class MStlFileIOPlugin;

class MStlGlobalFileIO {
public:
    enum Encoding : uint32_t {
        ENCODING_BINARY_STL = 0,
        ENCODING_QUANTIZED = 1,
        ENCODING_GROW_BORDER = 2,
        ENCODING_NATIVE = 3
    };
    static constexpr uint32_t MODE_COMPRESSED = 0x100;

    enum Result : int32_t {
        RESULT_OK = 0,
        // An unknown encoding, a native reader's format error, or (reading) a body that
        // the stream cannot deliver or that does not decode.
        RESULT_FAILED = 1,
        RESULT_NO_MESH = 2,
        RESULT_NO_STREAM = 3,
        RESULT_NOT_READABLE = 5,
        RESULT_NOT_WRITABLE = 6,
        RESULT_BAD_HEADER = 7,
        RESULT_NATIVE_SECTION = 8
    };

    MStlGlobalFileIO() = default;
    MStlGlobalFileIO(const MStlGlobalFileIO&) = delete;
    MStlGlobalFileIO& operator=(const MStlGlobalFileIO&) = delete;

    // Both return the result and keep it. A read that fails after the header puts the
    // stream back where the header began.
    int32_t Read();
    int32_t Write();

    MStlBase* mesh = nullptr;
    // Used instead of the mesh when there is none; only the native encoding carries it.
    MeshGroupNode* group = nullptr;
    // Low byte: the encoding; MODE_COMPRESSED: the compressed envelope.
    uint32_t mode = ENCODING_QUANTIZED;
    MFile* stream = nullptr;
    int32_t result = RESULT_OK;
    uint8_t envelopeMinor = 0;
    uint8_t envelopeMajor = 1;
    // The native file version asked for; versions from 5.1 on leave the writer its own.
    uint8_t nativeMinor = 1;
    uint8_t nativeMajor = 5;
    // Extra native-file sections; the caller's.
    std::vector<MStlFileIOPlugin*> plugins;

private:
    int32_t ReadBody(MFile& from, uint32_t encoding);
    int32_t WriteBody(MFile& to, uint32_t encoding);
    int32_t ReadCompressed(uint32_t encoding);
    int32_t WriteCompressed(uint32_t encoding);
    int32_t Native(MFile& on, bool reading);
};
