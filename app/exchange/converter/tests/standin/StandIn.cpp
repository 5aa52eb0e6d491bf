// A scripted stand-in for the outside converter program, started by the client under test.
// $CORVAN_STANDIN_DIR holds the script: <command>.reply is the reply text of a command
// (default "0"), <command>.answer the bytes it writes to the last quoted path of the command
// line, <command>.delay-ms how long it works before replying, and "no-connect" makes it end
// at once; <command>.result the bytes it writes to the second quoted path (a conversion's
// output), and <command>.copy makes it copy the first quoted path (a conversion's input) to
// the second; <command>.first-answer the bytes it writes to the first quoted path, and
// <command>.save an index N: the Nth quoted path (from 0) is copied to <command>.saved.
// Each copy logs its arguments and every message it gets to copy-<pid>.log there.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/win/CodePage.h"
#include "platform/win/system/MessagePipe.h"

namespace {

std::string g_dir;

bool Exists(const std::string& name)
{
    return access((g_dir + "/" + name).c_str(), F_OK) == 0;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Log(const std::string& line)
{
    std::ofstream out(g_dir + "/copy-" + std::to_string(getpid()) + ".log", std::ios::app);
    out << line << "\n";
}

std::string LastQuoted(const std::string& line)
{
    const size_t close = line.rfind('"');
    if (close == std::string::npos || close == 0)
        return {};
    const size_t open = line.rfind('"', close - 1);
    return open == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
}

// The n-th quoted string of the line (from 0), empty when it has fewer.
std::string Quoted(const std::string& line, int n)
{
    for (size_t at = 0;; --n) {
        const size_t open = line.find('"', at);
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos)
            return {};
        if (n == 0)
            return line.substr(open + 1, close - open - 1);
        at = close + 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const char* dir = std::getenv("CORVAN_STANDIN_DIR");
    if (!dir || argc != 3)
        return 2;
    g_dir = dir;
    Log(std::string("args: ") + argv[1] + " " + argv[2]);
    if (Exists("no-connect"))
        return 3;
    DWORD error = 0;
    auto pipe = hvn::win::MessagePipe::Connect(argv[2], error);
    if (!pipe)
        return 4;
    const std::string greeting = hvn::win::WideToUtf16LE(L"HvnConvert ready");
    pipe->Write(greeting.data(), greeting.size());
    for (;;) {
        std::string message;
        if (!pipe->Read(message, 65536))
            return 0;
        const std::string text = hvn::win::WideToUtf8(hvn::win::Utf16LEToWide(message));
        Log("msg: " + (text == "\n" ? std::string("<LF>") : text));
        // A command counts once its terminator has come as a message of its own.
        std::string terminator;
        if (text == "\n" || !pipe->Read(terminator, 64) || terminator != std::string("\n", 1) + '\0')
            continue;
        Log("msg: <LF>");
        const std::string command = text.substr(0, text.find(' '));
        if (command == "close")
            return 0;
        if (Exists(command + ".answer")) {
            std::ofstream out(LastQuoted(text), std::ios::binary);
            out << ReadAll(g_dir + "/" + command + ".answer");
        }
        if (Exists(command + ".first-answer")) {
            std::ofstream out(Quoted(text, 0), std::ios::binary);
            out << ReadAll(g_dir + "/" + command + ".first-answer");
        }
        if (Exists(command + ".save")) {
            std::ofstream out(g_dir + "/" + command + ".saved", std::ios::binary);
            out << ReadAll(Quoted(text, std::stoi(ReadAll(g_dir + "/" + command + ".save"))));
        }
        // A conversion's result goes to its output path, the second quoted one.
        if (Exists(command + ".result")) {
            std::ofstream out(Quoted(text, 1), std::ios::binary);
            out << ReadAll(g_dir + "/" + command + ".result");
        }
        if (Exists(command + ".copy")) {
            std::ofstream out(Quoted(text, 1), std::ios::binary);
            out << ReadAll(Quoted(text, 0));
        }
        if (Exists(command + ".delay-ms"))
            usleep(1000 * std::stoi(ReadAll(g_dir + "/" + command + ".delay-ms")));
        const std::string reply = Exists(command + ".reply") ? ReadAll(g_dir + "/" + command + ".reply") : "0";
        const std::string bytes = hvn::win::WideToUtf16LE(hvn::win::Utf8ToWide(reply));
        pipe->Write(bytes.data(), bytes.size());
    }
}
