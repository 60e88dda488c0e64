#pragma once

// A fuzz target's own main() where it is not built with libFuzzer: it runs
// LLVMFuzzerTestOneInput over each file named and each file of each folder
// named (the committed corpus among them), so that a crash file the fuzzer
// wrote is a regression case. Included once, after the target.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzzReplay {

inline int replay(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << file.string() << ": cannot be read\n";
        return 1;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::cout << file.string() << '\n' << std::flush;  // named before a failed check aborts
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 0;
}

}  // namespace fuzzReplay

int main(int argc, char** argv)
{
    int failures = 0;
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        if (!std::filesystem::is_directory(path)) {
            failures += fuzzReplay::replay(path);
            ++inputs;
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            failures += fuzzReplay::replay(entry.path());
            ++inputs;
        }
    }
    std::cout << inputs << " inputs\n";
    return failures == 0 && inputs > 0 ? 0 : 1;
}
