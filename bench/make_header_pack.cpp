// Writes a pack that is all header, for bench/memory_bench.sh:
// bench_make_header_pack FILE ENTRIES writes ENTRIES tracks with empty names
// and empty data blocks, dealt out over the three levels: 5 bytes an entry,
// the most entries a file of its size can hold. With "damaged" after
// ENTRIES, every offset lies below zero and each below the one before: three
// problems to nearly every entry, the most a check can find.

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

namespace {
void PutInt32BE(std::ostream& out, uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    out.write(bytes, sizeof bytes);
}
} // namespace

int main(int argc, char** argv)
{
    const bool damaged = argc == 4 && std::string(argv[3]) == "damaged";
    if (argc != 3 && !damaged) {
        std::cerr << "usage: bench_make_header_pack FILE ENTRIES [damaged]\n";
        return 2;
    }
    const int64_t entries = std::stoll(argv[2]);
    if (entries < 0 || entries > 400'000'000) {
        std::cerr << "bench_make_header_pack: ENTRIES must be from 0 to 400000000\n";
        return 2;
    }
    // Every block starts, and ends, at the end of the header.
    const auto end = static_cast<uint32_t>(12 + 5 * entries);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    int64_t written = 0;
    for (int64_t level = 0; level < 3; ++level) {
        const int64_t count = entries / 3 + (level < entries % 3 ? 1 : 0);
        PutInt32BE(out, static_cast<uint32_t>(count));
        for (int64_t i = 0; i < count; ++i) {
            PutInt32BE(out, damaged ? static_cast<uint32_t>(-1 - written) : end);
            out.put('\0');
            ++written;
        }
    }
    out.close();
    if (!out) {
        std::cerr << "bench_make_header_pack: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
