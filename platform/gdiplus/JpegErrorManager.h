#pragma once
// libjpeg's error handling without leaving the process: a fatal error, and the warnings
// that mean a truncated or damaged stream, jump back to the caller's setjmp point. Nothing
// between the setjmp and libjpeg's calls may own a destructor-bearing object, and no C++
// exception may pass through libjpeg.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace hvn::gdiplus {

struct JpegErrorManager {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;

    // Installs the handlers on cinfo (decompressor or compressor) before its creation.
    template <class Info>
    void Install(Info& cinfo)
    {
        cinfo.err = jpeg_std_error(&mgr);
        mgr.error_exit = &JpegErrorManager::OnError;
        mgr.emit_message = &JpegErrorManager::OnMessage;
    }

    [[noreturn]] static void OnError(j_common_ptr cinfo)
    {
        std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
    }

    static void OnMessage(j_common_ptr cinfo, int level)
    {
        if (level >= 0)
            return; // trace output
        const int code = cinfo->err->msg_code;
        if (code == JWRN_JPEG_EOF || code == JWRN_HUFF_BAD_CODE || code == JWRN_HIT_MARKER)
            std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
        cinfo->err->num_warnings++;
    }
};
static_assert(offsetof(JpegErrorManager, mgr) == 0, "libjpeg hands back the address of mgr");

} // namespace hvn::gdiplus
