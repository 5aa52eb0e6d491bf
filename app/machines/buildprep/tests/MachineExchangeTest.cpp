// Machine files to and from a recording queue, and the Base64 they travel in.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/files/MFileName.h"
#include "machines/MSAXMachine.h"
#include "machines/buildprep/printqueue/MachineExchange.h"
#include "machines/buildprep/tests/FakeQueueServer.h"
#include "model/operations/Base64.h"
#include "model/operations/CorvanException.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Paths.h"
#include "platform/win/system/Clock.h"

namespace {

using namespace printqueue;
using namespace printqueue_test;
using CorvanCore::DecodeBase64;
using CorvanCore::EncodeBase64;

TEST(Base64, LinesAndPadding)
{
    // Every 3 bytes, or a started group of them, make 4 characters, and a full line of 76 is
    // followed by a line break. So 57 bytes give 76 + 2 = 78 characters, and 58 give 76 + 2 + 4 =
    // 82.
    struct Case {
        size_t bytes;
        size_t size;
        size_t lineBreak;
        std::string ending;
    } cases[] = {
        {56, 76, std::string::npos, "Ojo="},
        {57, 78, 76, "Ojo6\r\n"},
        {58, 82, 76, "\r\nOg=="},
        {1, 4, std::string::npos, "Og=="},
    };
    for (const Case& c : cases) {
        // With one repeated byte, each full group reads "Ojo6", so the ending depends only on how
        // many bytes the last group holds.
        std::vector<uint8_t> bytes(c.bytes, 0x3A);
        const std::string text = EncodeBase64(bytes.data(), bytes.size());
        EXPECT_EQ(text.size(), c.size) << c.bytes;
        EXPECT_EQ(text.find("\r\n"), c.lineBreak) << c.bytes;
        EXPECT_EQ(text.substr(text.size() - c.ending.size()), c.ending) << c.bytes;
        const auto back = DecodeBase64(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, bytes);
    }
    // Line breaks, blanks and padding are skipped; a NUL ends the text; a lone last
    // character is no byte.
    EXPECT_EQ(*DecodeBase64("TWFu\r\nTW E=\0QUJD"), (std::vector<uint8_t>{'M', 'a', 'n', 'M', 'a'}));
    // The fifth character carries 6 bits, too few for a byte, so the whole text is refused and not
    // just its end.
    EXPECT_FALSE(DecodeBase64("TWFuT"));
    // The length cuts the text to the same five characters.
    EXPECT_FALSE(DecodeBase64("TWFuTWFu", 5));
}

class MachineExchangeTest : public ::testing::Test {
protected:
    MachineExchangeTest()
    {
        // COM has to be up before the fake objects are made, and the destructor releases the queue
        // before closing COM.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        queue = Make(log, L"queue", IID_IQueue);
        queue->Text(dispid::QueueId, kId);
        queue->Nothing(dispid::QueueInitialize);
        queue->Text(dispid::QueueCommandTarget, L"");
        queue->Value(dispid::QueueFlags, Variant::Int(0));
        // Each server made hands out the same queue object, so a test can change the queue's
        // answers and the communicator meets them.
        factory.makeServer = [this] {
            FakeObject* server = Make(log, L"server", IID_IQueueServer);
            server->Value(dispid::ServerGetQueues, Objects({queue}));
            return server;
        };
        // The expected reply is a real machine file, saved and then read back in binary mode so
        // that no byte changes on the way into Base64.
        MSAXMachine machine;
        machine.SetName(L"Queue machine");
        const std::wstring path = temp.WFile("m.mmcf");
        EXPECT_TRUE(machine.Save(MFileName(path.c_str())));
        std::ifstream in(hvn::win::ToFsPath(path), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        encoded = EncodeBase64(bytes.data(), bytes.size());
    }
    ~MachineExchangeTest() override
    {
        queue->Release();
        CoUninitialize();
    }
    // The member answers the text (a failure code when empty and failing).
    void Answers(DISPID member, const std::string& text, HRESULT failure = S_OK)
    {
        // Replaces any earlier handler for this member. The text and failure code are captured by
        // value because the handler runs after this call has returned.
        queue->members[member] = [this, member, text, failure](const std::vector<Variant>& arguments,
                                                               VARIANT* result) -> HRESULT {
            // Recorded before the failure code is returned, so failed attempts are counted as
            // well.
            commands[member].push_back(VariantToText(arguments.at(0).v));
            if (FAILED(failure))
                return failure;
            const Variant reply = Variant::Text(std::wstring(text.begin(), text.end()));
            // The caller gets its own copy, as the local reply is cleared on return.
            return VariantCopy(result, &reply.v);
        };
    }
    const std::wstring kId = L"{8ABCDEF0-1234-5678-9ABC-DEF012345678}";
    hvn::win::VirtualClockScope clock;
    testsupport::TempFolder temp{"corvan-exchange-"};
    CallLog log;
    ServerClass factory;
    FakeObject* queue;
    std::string encoded;
    std::map<DISPID, std::vector<std::wstring>> commands;
};

TEST_F(MachineExchangeTest, FetchingTriesTheTargetWhenTheQueueHasOne)
{
    // Declared before the communicator, so the server class is registered while the communicator
    // exists and is withdrawn only after it is gone.
    ServerRegistration registration(factory);
    Communicator communicator;
    // The target is tried when it has a name and the flags lack 2. A reply from it settles the
    // matter; a failure or an empty reply leads to the plain command. When both are empty, the
    // fetch returns false.
    struct Case {
        const wchar_t* target;
        LONG flags;
        std::string onTarget;
        HRESULT targetFails;
        std::string plain;
        bool loaded;
        size_t targetCalls, plainCalls;
    } cases[] = {
        {L"", 0, encoded, S_OK, encoded, true, 0, 1},
        {L"printer", 2, encoded, S_OK, encoded, true, 0, 1},
        {L"printer", 0, encoded, S_OK, "", true, 1, 0},
        {L"printer", 0, "", E_FAIL, encoded, true, 1, 1},
        {L"printer", 0, "", S_OK, "", false, 1, 1},
    };
    for (const Case& c : cases) {
        commands.clear();
        // One communicator serves all rows, so target and flags must be read again for each fetch;
        // values kept from the first would fail later rows.
        queue->Text(dispid::QueueCommandTarget, c.target);
        queue->Value(dispid::QueueFlags, Variant::Int(c.flags));
        Answers(dispid::QueueExecuteCommandOnTarget, c.onTarget, c.targetFails);
        Answers(dispid::QueueExecuteCommand, c.plain);
        MSAXMachine machine;
        EXPECT_EQ(GetMachineInformation(communicator, TextToGuid(kId), machine), c.loaded);
        // When nothing was loaded, the machine keeps the name a new one has.
        EXPECT_EQ(machine.GetName(), c.loaded ? L"Queue machine" : MSAXMachine().GetName());
        EXPECT_EQ(commands[dispid::QueueExecuteCommandOnTarget].size(), c.targetCalls);
        EXPECT_EQ(commands[dispid::QueueExecuteCommand].size(), c.plainCalls);
        for (const auto& [member, sent] : commands)
            for (const std::wstring& command : sent)
                EXPECT_EQ(command, L"GET_MACHINE_INFORMATION");
    }
    // A reply that is no machine file, and one that is no Base64.
    queue->Text(dispid::QueueCommandTarget, L"");
    // "QUJD" decodes to the three bytes "ABC", which gets as far as the file loader; "Q" is a lone
    // character and already fails to decode.
    const std::pair<std::string, std::wstring> bad[] = {{"QUJD", L"Error loading MMCF file."}, {"Q", L"MMCF decoding failed."}};
    for (const auto& [reply, message] : bad) {
        Answers(dispid::QueueExecuteCommand, reply);
        MSAXMachine machine;
        try {
            GetMachineInformation(communicator, TextToGuid(kId), machine);
            ADD_FAILURE() << reply;
        } catch (const CorvanException& e) {
            EXPECT_EQ(e.GetMessage(), message);
        }
    }
    MSAXMachine machine;
    // The server lists one queue and this is not its id, so the call throws instead of returning
    // false.
    EXPECT_THROW(GetMachineInformation(communicator, GUID{}, machine), CorvanException);
}

TEST_F(MachineExchangeTest, SendingHandsTheQueueTheMachineFile)
{
    ServerRegistration registration(factory);
    Communicator communicator;
    MSAXMachine machine;
    machine.SetName(L"Edited");
    for (const wchar_t* target : {L"", L"printer"}) {
        commands.clear();
        queue->Text(dispid::QueueCommandTarget, target);
        queue->Value(dispid::QueueFlags, Variant::Int(2)); // not read when sending
        // An empty reply counts as success when sending; unlike in fetching, it does not lead to a
        // second try with the plain command.
        Answers(dispid::QueueExecuteCommandOnTarget, "");
        Answers(dispid::QueueExecuteCommand, "");
        SetMachineInformation(communicator, TextToGuid(kId), machine);
        const DISPID used = *target ? dispid::QueueExecuteCommandOnTarget : dispid::QueueExecuteCommand;
        ASSERT_EQ(commands[used].size(), 1u);
        // Indexing the map above adds no entry once the command has been recorded, so a size of 1
        // shows that the other member was not called.
        EXPECT_EQ(commands.size(), 1u);
        const std::wstring& sent = commands[used][0];
        const std::wstring prefix = L"SET_MACHINE_INFORMATION,";
        ASSERT_EQ(sent.substr(0, prefix.size()), prefix);
        // Base64 has no comma, so everything after the prefix is the file; its characters are
        // plain ASCII and survive the narrowing.
        const std::wstring body = sent.substr(prefix.size());
        const auto bytes = DecodeBase64(std::string(body.begin(), body.end()));
        ASSERT_TRUE(bytes);
        const std::wstring file = temp.WFile("sent.mmcf");
        // The temporary stream closes with this statement, so the file is whole when it is loaded
        // below.
        std::ofstream(hvn::win::ToFsPath(file), std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()),
                                                                        std::streamsize(bytes->size()));
        MSAXMachine back;
        ASSERT_TRUE(back.Load(MFileName(file.c_str()), false));
        EXPECT_EQ(back.GetName(), L"Edited");
    }
    // A queue that refuses the command says why.
    queue->Text(dispid::QueueCommandTarget, L"");
    // Takes the place of the handler set in the loop; the text given here has to come back as the
    // description of the _com_error.
    queue->Fails(dispid::QueueExecuteCommand, E_FAIL, L"queue busy");
    try {
        SetMachineInformation(communicator, TextToGuid(kId), machine);
        ADD_FAILURE();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Description(), L"queue busy");
    }
}

} // namespace
