/*
 * Moves a machine definition between the program and a print queue by way of a temporary file.
 * Fetching sends a text command, decodes the Base64 reply into the file and loads the definition
 * from it; sending saves a copy to the file, encodes its bytes and appends them to the command.
 * Both directions may address the queue's command target instead of the queue itself.
 * MachineFolder owns the file and removes it on each way out, exceptions included.
 */
#include "machines/buildprep/printqueue/MachineExchange.h"

#include <cstdio>
#include <filesystem>

#include "common/files/FolderListing.h"
#include "common/files/MFileName.h"
#include "machines/MSAXMachine.h"
#include "machines/buildprep/printqueue/ProcessorLauncher.h"
#include "machines/buildprep/printqueue/QueueTexts.h"
#include "model/operations/ApplicationFiles.h"
#include "model/operations/Base64.h"
#include "model/operations/CorvanException.h"
#include "platform/win/files/Paths.h"

namespace printqueue {

namespace {

// The commands as the queue expects them; the comma ending kSet separates the command from the
// Base64 that follows.
const wchar_t* const kGet = L"GET_MACHINE_INFORMATION";
const wchar_t* const kSet = L"SET_MACHINE_INFORMATION,";

// The reply's ASCII; Base64 needs nothing else, and anything else is skipped by the decoder.
std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t c : text)
        narrow += (c > 0 && c < 128) ? char(c) : ' ';
    return narrow;
}

// A refused command becomes an empty reply, which lets GetMachineInformation go on from the target
// to the queue itself.
std::string Command(IDispatch* queue, DISPID member, const std::wstring& command)
{
    try {
        return Narrow(VariantToText(CallMethod(queue, member, {Variant::Text(command)}).v));
    } catch (const _com_error&) {
        return {}; // a queue that does not answer has no machine file
    }
}

// A private folder for the machine file, gone with the scope.
struct MachineFolder {
    // The order of the members matters: file is built from folder, so folder has to be initialised
    // first.
    std::wstring folder = CreateUniqueTempFolder();
    std::wstring file = hvn::PathInFolder(folder, L"Machine.mmcf");
    ~MachineFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(hvn::win::ToFsPath(folder), ignored);
    }
};

} // namespace

bool GetMachineInformation(Communicator& communicator, const GUID& queueId, MSAXMachine& definition)
{
    const DispatchPtr queue = communicator.GetQueue(queueId);
    bool onTarget = false;
    // The target is asked only when the queue names one and the bit of value 2 in its flags is
    // clear: flags 1 give 1 & 2 = 0 and ask it, flags 3 give 2 and do not.
    if (!VariantToText(GetProperty(queue.Get(), dispid::QueueCommandTarget).v).empty())
        onTarget = !(VariantToInt(GetProperty(queue.Get(), dispid::QueueFlags).v) & 2);
    std::string reply;
    if (onTarget)
        reply = Command(queue.Get(), dispid::QueueExecuteCommandOnTarget, kGet);
    // A blank reply, whether the target was not asked, failed or had nothing, leads to the queue
    // itself; a second blank means there is no machine file.
    if (reply.find_first_not_of(" \r\n\t") == std::string::npos)
        reply = Command(queue.Get(), dispid::QueueExecuteCommand, kGet);
    if (reply.find_first_not_of(" \r\n\t") == std::string::npos)
        return false;
    // A reply longer than any machine file is refused before it is decoded.
    if (reply.size() / 4 * 3 > kMaxMachineFileBytes + 3)
        throw CorvanException(QueueText(kTextMachineDecoding));
    const auto bytes = CorvanCore::DecodeBase64(reply, kMaxMachineFileBytes);
    if (!bytes || bytes->empty())
        throw CorvanException(QueueText(kTextMachineDecoding));
    MachineFolder temporary;
    std::FILE* file = std::fopen(hvn::win::ToFsPath(temporary.file).c_str(), "wb");
    if (!file)
        throw CorvanException(QueueText(kTextMachineWriting));
    const bool written = std::fwrite(bytes->data(), 1, bytes->size(), file) == bytes->size();
    // fclose comes first in the condition so that the file is closed even after a short write; it
    // also reports errors that show only when the buffer is flushed. The file must be closed
    // before Load opens it.
    if (std::fclose(file) != 0 || !written)
        throw CorvanException(QueueText(kTextMachineWriting));
    if (!definition.Load(MFileName(temporary.file.c_str()), false))
        throw CorvanException(QueueText(kTextMachineLoading));
    return true;
}

void SetMachineInformation(Communicator& communicator, const GUID& queueId, const MSAXMachine& definition)
{
    const DispatchPtr queue = communicator.GetQueue(queueId);
    MachineFolder temporary;
    // Saving works on a copy, so the caller's definition stays untouched.
    MSAXMachine copy(definition);
    if (!copy.Save(MFileName(temporary.file.c_str())))
        throw CorvanException(QueueText(kTextMachineSaving));
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(hvn::win::ToFsPath(temporary.file).c_str(), "rb");
    bool read = file != nullptr;
    if (file) {
        uint8_t buffer[8192];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        // fread returns 0 at the end and on an error alike; ferror tells them apart, so a partial
        // file is not sent.
        read = !std::ferror(file);
        std::fclose(file);
    }
    if (!read || bytes.empty())
        throw CorvanException(QueueText(kTextMachineReading));
    const std::string encoded = CorvanCore::EncodeBase64(bytes.data(), bytes.size());
    // Base64 is plain ASCII, so widening it character by character changes nothing.
    const std::wstring command = kSet + std::wstring(encoded.begin(), encoded.end());
    const bool onTarget = !VariantToText(GetProperty(queue.Get(), dispid::QueueCommandTarget).v).empty();
    // Called directly rather than through Command, so that a refusal reaches the caller as
    // _com_error.
    CallMethod(queue.Get(), onTarget ? dispid::QueueExecuteCommandOnTarget : dispid::QueueExecuteCommand,
               {Variant::Text(command)});
}

} // namespace printqueue
