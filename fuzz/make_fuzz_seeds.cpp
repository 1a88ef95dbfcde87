// Writes the fuzzers' seed corpora, made with the tests' own pack builder:
//   make_fuzz_seeds FOLDER   ->  FOLDER/pack_header/*, FOLDER/merge/*, FOLDER/manifest/*

#include "fuzz/FuzzSupport.h"
#include "tests/support/PackBuilder.h"

#include <filesystem>
#include <iostream>
#include <map>

namespace {

using namespace trackmint;
using testing::BuildPack;
using testing::Int32BE;

// Seeds for the header fuzzer, each named for its case. Each entry adds 5 bytes plus its name to a
// 12-byte header, so example has a 30-byte header followed by 9 data bytes, 39 in all.
std::map<std::string, std::string> PackSeeds()
{
    const std::string example = BuildPack({{{{"A", "abc"}}, {{"B", "de"}}, {{"C", "fghi"}}}});
    // The cut seeds keep a prefix of example: 2 bytes end inside the first count, 6 end inside the
    // first offset, 9 end after the name A but before its 0 byte, and 34 end after the header and
    // 4 of the 9 data bytes. In offsets-backwards, the first block would run from 30 back to the
    // next entry at 20.
    std::map<std::string, std::string> seeds = {
        {"example", example},
        {"empty", ""},
        {"no-tracks", std::string(12, '\0')},
        {"two-hard-claimed", std::string("\0\0\0\0\0\0\0\2", 8)},
        {"high-byte-names", BuildPack({{{{"caf\xE9", "x"}, {"\xFF\x80", "yz"}}, {}, {{"", "w"}}}})},
        {"empty-middle-level", BuildPack({{{{"e1", "aa"}, {"e2", "b"}}, {}, {{"h1", "ccc"}}}})},
        {"empty-blocks", BuildPack({{{{"a", ""}, {"b", ""}}, {{"c", "d"}}, {{"e", ""}}}})},
        {"negative-count", Int32BE(-1) + Int32BE(1) + Int32BE(16) + "m" + '\0' + Int32BE(0) + "d"},
        {"huge-count", Int32BE(INT32_MAX) + Int32BE(12) + "n" + '\0'},
        {"cut-in-count", example.substr(0, 2)},
        {"cut-in-offset", example.substr(0, 6)},
        {"cut-in-name", example.substr(0, 9)},
        {"cut-in-data", example.substr(0, 34)},
        {"offset-past-end", Int32BE(1) + Int32BE(1000) + "x" + '\0' + Int32BE(0) + Int32BE(0)},
        {"offsets-backwards", Int32BE(2) + Int32BE(30) + "a" + '\0' + Int32BE(20) + "b" + '\0' +
                                  Int32BE(0) + Int32BE(0) + std::string(20, 'd')},
    };
    return seeds;
}

void WriteSeed(const std::filesystem::path& folder, const std::string& name,
               const std::string& bytes)
{
    // The folder and any parents are created first, so a seed can go into a corpus folder that
    // does not exist yet.
    std::filesystem::create_directories(folder);
    testing::WriteFileBytes((folder / name).string(), bytes);
}

} // namespace

int main(int argc, char** argv)
{
    // Anything but exactly one argument is a usage error; it exits with 2 and writes nothing.
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_seeds FOLDER\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // The seeds are kept in a map because several of them are reused as packs in the merge seeds.
    const std::map<std::string, std::string> packs = PackSeeds();
    for (const auto& [name, bytes] : packs)
        WriteSeed(root / "pack_header", name, bytes);

    const std::string a = BuildPack({{{{"a", "abc"}}, {{"b", "de"}}, {{"c", "fghi"}}}});
    const std::string b = BuildPack({{{{"dd", "1"}}, {{"e", "22222"}}, {{"f", "33"}}}});
    const std::string& c = packs.at("empty-middle-level");
    const std::filesystem::path merge = root / "merge";
    // JoinMergeInput's control byte is the pack count less one, plus 3, 6 and 12 for the three
    // choices. So one gives 0, three-over-old-output 2 + 3 = 5, same-pack-twice 1 + 6 = 7 and
    // over-a-listed-pack 1 + 12 = 13.
    WriteSeed(merge, "one", fuzz::JoinMergeInput({{a}}));
    WriteSeed(merge, "two", fuzz::JoinMergeInput({{a, b}}));
    WriteSeed(merge, "three-over-old-output", fuzz::JoinMergeInput({{a, b, c}, true}));
    WriteSeed(merge, "same-pack-twice", fuzz::JoinMergeInput({{a, b}, false, true}));
    WriteSeed(merge, "over-a-listed-pack", fuzz::JoinMergeInput({{a, c}, false, false, true}));
    WriteSeed(merge, "empty-packs", fuzz::JoinMergeInput({{"", packs.at("no-tracks")}}));
    // A merge with a pack whose data is cut off must fail and leave the older output, which this
    // seed asks for, unchanged.
    WriteSeed(merge, "one-damaged", fuzz::JoinMergeInput({{a, packs.at("cut-in-data")}, true}));
    WriteSeed(merge, "high-bytes-and-empty-blocks",
              fuzz::JoinMergeInput({{packs.at("high-byte-names"), packs.at("empty-blocks")}}));

    const std::filesystem::path manifest = root / "manifest";
    // Every level is present, and the name is given both as text and as name_hex.
    WriteSeed(manifest, "extracted",
              "{\n  \"easy\": [\n    {\"file\": \"easy/1 A.track\", \"name\": \"A\", "
              "\"name_hex\": \"41\"}\n  ],\n  \"medium\": [],\n  \"hard\": []\n}\n");
    // This seed puts bytes before the opening brace, orders levels and keys differently, leaves
    // medium out, uses escapes, and gives one track only name_hex.
    WriteSeed(
        manifest, "by-hand",
        "\xEF\xBB\xBF{\"hard\":[{\"name\":\"\\u0418\\\\x01\\ud83c\\udfb5\",\"file\":\"a/b/c\"},"
        "{\"file\":\"x\",\"name_hex\":\"ff00\"}],\"easy\":[]}");
    // The manifest fuzzer requires that a file path like this one, which leaves its folder, is
    // never taken.
    WriteSeed(manifest, "leaves-the-folder", "{\"easy\":[{\"file\":\"../x\",\"name\":\"\"}]}");
    WriteSeed(manifest, "empty", "{}");

    // Jobs as the program writes them: a plain list, and one with every part.
    const std::filesystem::path jobs = root / "job";
    WriteSeed(jobs, "plain",
              R"({"trackmint_job":1,"packs":[{"path":"a.lvk","stamp":{"size":30,"modified":1,"changed":1,"device":1,"inode":2},)"
              R"("tracks":{"easy":1,"medium":1,"hard":1},"names_in":"utf-8"}]})");
    // This seed places one track twice, moves tracks between levels, renames one, gives the second
    // pack's path only as hex and leaves out both a range and a single track.
    WriteSeed(jobs, "every-part",
              R"({"trackmint_job":1,"packs":[{"path":"packs/a.lvk","stamp":{"size":81,)"
              R"("modified":17,"changed":17,"device":1,"inode":3},"tracks":{"easy":3,"medium":1,"hard":0},"left_out":)"
              R"({"easy":[[1,2]],"medium":[1]},"names_in":"windows-1251"},{"path":"",)"
              R"("path_hex":"2F62E92E6C766B","stamp":{"size":12,"modified":-5,"changed":-5,"device":1,"inode":4},"tracks":)"
              R"({"easy":0,"medium":0,"hard":2},"names_in":""}],"leave_out_repeats":true,)"
              R"("arrangement":{"easy":[{"pack":1,"level":"easy","index":3},{"pack":2,)"
              R"("level":"hard","index":2},{"pack":1,"level":"easy","index":3}],"medium":[],)"
              R"("hard":[{"pack":1,"level":"medium","index":1}],"renames":[{"pack":1,)"
              R"("level":"medium","index":1,"name":"x","name_hex":"CDEE"}]},)"
              R"("output":"../out/all.lvk"})");
    return 0;
}
