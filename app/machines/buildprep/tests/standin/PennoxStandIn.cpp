// A stand-in for the machine vendor's communicator, scripted through its environment: it
// records its arguments (one a line) in PENNOX_STANDIN_LOG, copies PENNOX_STANDIN_OUTPUT to
// the file named by its last argument, and ends with PENNOX_STANDIN_EXIT (0 when unset),
// after PENNOX_STANDIN_SLEEP_MS milliseconds when that is set (a machine that does not answer).
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

int main(int argc, char** argv)
{
    if (const char* log = std::getenv("PENNOX_STANDIN_LOG")) {
        std::ofstream out(log, std::ios::app);
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\n';
        out << "--\n";
    }
    if (const char* source = std::getenv("PENNOX_STANDIN_OUTPUT"); source && argc > 1) {
        std::ifstream in(source, std::ios::binary);
        std::ofstream out(argv[argc - 1], std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
    }
    if (const char* sleep = std::getenv("PENNOX_STANDIN_SLEEP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(sleep)));
    const char* code = std::getenv("PENNOX_STANDIN_EXIT");
    return code ? std::atoi(code) : 0;
}
