// Writes packs for the merge benchmark: bench_make_packs FOLDER TRACKS BYTES
// PACKS writes PACKS packs holding TRACKS tracks in all, dealt out over the
// three levels, each with a data block of BYTES bytes (or, as MIN-MAX, of a
// size drawn between the two), and prints their paths one a line.

#include "tests/support/PackBuilder.h"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>

int main(int argc, char** argv)
{
    using namespace trackmint;
    if (argc != 5) {
        std::cerr << "usage: bench_make_packs FOLDER TRACKS BYTES PACKS\n";
        return 2;
    }
    const std::string folder = argv[1];
    const int64_t tracks = std::stoll(argv[2]);
    const std::string sizes = argv[3];
    const size_t dash = sizes.find('-');
    const size_t least = std::stoul(sizes.substr(0, dash));
    const size_t most = dash == std::string::npos ? least : std::stoul(sizes.substr(dash + 1));
    const int64_t packs = std::stoll(argv[4]);
    if (tracks < 0 || packs < 1 || most < least) {
        std::cerr << "bench_make_packs: TRACKS must be 0 or more, PACKS 1 or more and MIN "
                     "at most MAX\n";
        return 2;
    }

    std::mt19937_64 random(20240601);
    std::uniform_int_distribution<size_t> size(least, most);
    int64_t next = 0;
    for (int64_t p = 0; p < packs; ++p) {
        // The first packs take the remainder, so that every track is written.
        const int64_t count = tracks / packs + (p < tracks % packs ? 1 : 0);
        testing::PackContent packContent;
        for (int64_t i = 0; i < count; ++i, ++next) {
            std::string data(size(random), '\0');
            for (char& c : data)
                c = static_cast<char>(random());
            const size_t level = static_cast<size_t>(next) % TrackLevels.size();
            packContent[level].push_back({"Track " + std::to_string(next + 1), std::move(data)});
        }
        const std::string path = folder + "/pack" + std::to_string(p + 1) + ".lvk";
        testing::WriteFileBytes(path, testing::BuildPack(packContent));
        std::cout << path << '\n';
    }
    return 0;
}
