/*
 * Tests extract, which writes a pack's tracks into a folder as one file per track under level
 * folders plus a pack.json manifest, and create, which builds a pack back from such a folder. Most
 * tests use the TrackFolders fixture: WritePack puts a pack on disk, ExtractPack fills a folder,
 * Created runs CreatePack and reads its output, and Merged gives what a merge of that one pack
 * writes. The round trip is therefore judged against the merge rather than the input bytes.
 * Failures are compared in the "path: text" form that Message builds from IoError. Further tests
 * cover file naming, hand-edited and broken manifests, bare folders without a manifest, stopping,
 * injected I/O failures and links.
 */
#include "merge/TrackFolder.h"

#include "merge/Manifest.h"
#include "runtime/ByteFile.h"
#include "runtime/CodePage.h"
#include "runtime/Faults.h"
#include "runtime/Folders.h"
#include "runtime/IoError.h"
#include "runtime/TreeFolder.h"
#include "tests/merge/MergeFixture.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <stop_token>

namespace trackmint::testing {
namespace {

namespace fs = std::filesystem;

// Builds the path from the bytes as UTF-8 through u8string, so names with non-ASCII bytes are not
// read in the system's narrow code page.
fs::path U8(const std::string& path)
{
    return fs::path(std::u8string(path.begin(), path.end()));
}

// Every file below folder, as "easy/1 A.track", sorted.
std::vector<std::string> FilesIn(const std::string& folder)
{
    // Paths are taken relative to folder in generic form, with '/', so the expected lists are the
    // same on every platform. Directories themselves are skipped, so an empty level folder adds
    // nothing; sorting makes the order independent of the directory listing.
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(U8(folder)))
        if (!entry.is_directory()) {
            const std::u8string name =
                entry.path().lexically_relative(U8(folder)).generic_u8string();
            files.emplace_back(name.begin(), name.end());
        }
    std::sort(files.begin(), files.end());
    return files;
}

// A file of a name in UTF-8, whatever the system's page.
void WriteNamed(const std::string& path, const std::string& bytes)
{
    std::ofstream file(U8(path), std::ios::binary);
    file << bytes;
}

// Only IoError is caught, so other exceptions such as MergeStopped pass through. "no error" is the
// marker that Merged and RoundTrip compare against.
std::string Message(const std::function<void()>& run)
{
    try {
        run();
    } catch (const IoError& error) {
        return error.Path() + ": " + error.Text();
    }
    return "no error";
}

class TrackFolders : public MergeFixture
{
protected:
    std::string Folder(const std::string& name = "tracks") const { return m_temp.File(name); }

    // The pack a merge of pack alone writes, or its error.
    std::string Merged(const std::string& pack)
    {
        // Returns either the merged pack's bytes or the error text in one string. This lets a
        // round trip compare an extract's failure to the merge's failure with a single EXPECT_EQ.
        const std::string output = OutputPath("merged.lvk");
        const std::string error = Message([&] { Merge({pack}, output); });
        return error == "no error" ? ReadFileBytes(output) : error;
    }

    // Names are written in the given encoding, utf-8 unless one is passed. Errors are not caught
    // here, so callers wrap the call in Message when a failure is expected.
    std::string Created(const std::string& folder, const std::string& encoding = "utf-8")
    {
        const std::string output = OutputPath("created.lvk");
        CreatePack(folder, output, encoding);
        return ReadFileBytes(output);
    }

    void WriteManifest(const std::string& folder, const std::string& text) const
    {
        // Replaces pack.json on each call, so one folder can be reused for every row of a table.
        WriteFileBytes(folder + "/pack.json", text);
    }
};

// An extract and a create give the pack a merge gives, or fail as it fails,
// writing nothing.
struct RoundTripCase
{
    // Used as the test's suffix through the last argument of INSTANTIATE_TEST_SUITE_P.
    const char* name;
    std::string pack;
    // False for the hand-built headers, which the merge either rewrites into a different layout or
    // refuses; those cases are only held to equality with the merge.
    bool sameBytes; // the pack comes back byte for byte
};

// Lets gtest show a failing case by its name instead of dumping the pack's bytes.
void PrintTo(const RoundTripCase& row, std::ostream* out)
{
    *out << row.name;
}

class RoundTrip : public TrackFolders, public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(RoundTrip, GivesWhatAMergeOfThePackAloneGives)
{
    const std::string pack = WritePack("pack.lvk", GetParam().pack);
    // The merge result is taken first, because it is the reference for both success and failure.
    const std::string merged = Merged(pack);
    const std::string folder = Folder();
    const std::string extracted = Message([&] { ExtractPack(pack, folder); });
    // If extract refuses the pack, it must refuse it with the merge's exact message and must not
    // leave the folder behind.
    if (extracted != "no error") {
        EXPECT_EQ(extracted, merged);
        EXPECT_FALSE(fs::exists(folder));
        return;
    }
    // Extract and then create must give exactly what the merge gives, and a well-formed pack must
    // also come back unchanged.
    EXPECT_EQ(Created(folder), merged);
    if (GetParam().sameBytes) {
        EXPECT_EQ(merged, GetParam().pack);
    }
}

// Header of 30 bytes whose blocks are out of order: the easy block would end
// before it starts.
std::string BlocksOutOfOrder()
{
    return Int32BE(1) + Int32BE(33) + "a" + '\0' + Int32BE(1) + Int32BE(30) + "b" + '\0' +
           Int32BE(0) + "bbbaaa";
}

// The well-formed packs are built by BuildPack, including empty ones, empty names and raw bytes in
// names. The rest are headers assembled by hand that the merge either rewrites or refuses.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundTrip,
    ::testing::Values(
        RoundTripCase{"OneOfEach", BuildPack({{{{"A", "abc"}}, {{"B", "de"}}, {{"C", "FGHI"}}}}),
                      true},
        RoundTripCase{"EmptyPack", BuildPack({}), true},
        RoundTripCase{"EmptyBlocksAndEmptyNames",
                      BuildPack({{{{"", ""}, {"e2", "x"}, {"", "y"}}, {{"m1", ""}}, {{"h", ""}}}}),
                      true},
        RoundTripCase{
            "RawBytesInNames",
            BuildPack({{{{"\x80\xff\xe9t\xe9", "x"}}, {{"\x01\x7f", "y"}}, {{"Z\xc0", "z"}}}}),
            true},
        // "Трасса" and "Город" in Windows-1251.
        RoundTripCase{"Windows1251Names",
                      BuildPack({{{{"\xD2\xF0\xE0\xF1\xF1\xE0", "road"}},
                                  {},
                                  {{"\xC3\xEE\xF0\xEE\xE4", "town"}}}}),
                      true},
        RoundTripCase{"AGapAfterTheHeader",
                      Int32BE(1) + Int32BE(27) + "g" + '\0' + Int32BE(0) + Int32BE(1) +
                          Int32BE(30) + "h" + '\0' + "---" + "abc" + "defg",
                      false},
        RoundTripCase{"HeaderCutAfterItsLastEntry", Int32BE(1) + Int32BE(10) + "e" + '\0', false},
        RoundTripCase{"BlocksOutOfOrder", BlocksOutOfOrder(), false},
        RoundTripCase{"BlockPastTheEnd",
                      Int32BE(1) + Int32BE(99) + "x" + '\0' + Int32BE(0) + Int32BE(0) + "data",
                      false}),
    [](const auto& test) { return std::string(test.param.name); });

// Names that would be no file name, or a dangerous one, on Linux or Windows:
// each gives a file of its own, and the manifest keeps its bytes.
TEST_F(TrackFolders, HostileNamesGiveSafeFileNamesAndComeBackExactly)
{
    struct Row
    {
        std::string name;
        std::string file;
    };
    const std::string longName(10000, 'x');
    const std::vector<Row> rows = {
        {"a/b", "01 a_b.track"},
        {"..", "02 ...track"},
        {"../../up", "03 .._.._up.track"},
        {"C:\\Windows\\x", "04 C___Windows__x.track"},
        {"tab\there\x1B[2J", "05 tab_x09here_x1B[2J.track"},
        {"*?\"<>|", "06 ______.track"},
        {"dot.", "07 dot..track"},
        {"space ", "08 space .track"},
        {"CON", "09 CON.track"},
        {"nul.txt", "10 nul.txt.track"},
        {"Com1", "11 Com1.track"},
        {"LPT9.a.b", "12 LPT9.a.b.track"},
        {longName, "13 " + std::string(120, 'x') + ".track"},
        {"\xE9t\xE9", "14 _xE9t_xE9.track"},
        {"", "15.track"},
        {"same", "16 same.track"},
        {"same", "17 same.track"},
        {"SAME", "18 SAME.track"},
        {"evil\xE2\x80\xAEkcart.exe", "19 evil_kcart.exe.track"},
    };
    PackContent hostile;
    // Track i gets i bytes of 'd', so each file's content shows which row it came from; row 0 is
    // empty.
    for (size_t i = 0; i < rows.size(); ++i)
        hostile[0].push_back({rows[i].name, std::string(i, 'd')});
    const std::string pack = WritePack("hostile.lvk", hostile);
    const std::string folder = Folder();

    ExtractOptions options;
    options.Encoding = "utf-8";
    ExtractPack(pack, folder, options);

    std::vector<std::string> expected = {"pack.json"};
    const CodePage utf8 = *CodePage::Find("utf-8");
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].file);
        // The number is the 1-based index padded to the width of the count (19 rows give two
        // digits). The name is the decoded text with separators and reserved characters turned
        // into '_', and control or undecodable bytes turned into "_xNN". It is cut at 120 bytes
        // and dropped with its space when empty. The number and ".track" keep device names,
        // trailing dots and the repeated "same" rows in files of their own.
        EXPECT_EQ(TrackFileName(i + 1, rows.size(), utf8.Decode(rows[i].name)), rows[i].file);
        EXPECT_EQ(ReadFileBytes(folder + "/easy/" + rows[i].file), std::string(i, 'd'));
        expected.push_back("easy/" + rows[i].file);
    }
    std::sort(expected.begin(), expected.end());
    // Only pack.json and one file per track exist, all under the folder, so "../../up" and the
    // other path-like names wrote nothing outside it.
    EXPECT_EQ(FilesIn(folder), expected);
    // The manifest keeps each name's original bytes, so create rebuilds the hostile pack byte for
    // byte even though the file names were changed.
    EXPECT_EQ(Created(folder), BuildPack(hostile));
}

TEST(TrackFileNames, AreNumberedToTheWidthOfTheirLevelAndReadBackWithoutANumber)
{
    // The width comes from the count: 9 tracks give one digit, 10 give two, and 1000 give four. An
    // empty name drops the space after the number.
    EXPECT_EQ(TrackFileName(7, 9, "A"), "7 A.track");
    EXPECT_EQ(TrackFileName(7, 10, "A"), "07 A.track");
    EXPECT_EQ(TrackFileName(7, 1000, ""), "0007.track");
    // A cut never splits a character: "é" is two bytes.
    std::string accents;
    for (int i = 0; i < 100; ++i)
        accents += "\xC3\xA9";
    // The name part is limited to 120 bytes. "x" plus 59 copies of "é" is 119 bytes, and one more
    // "é" would make 121, so the cut stops at 119 rather than split a character.
    EXPECT_EQ(TrackFileName(1, 1, "x" + accents), "1 x" + accents.substr(0, 118) + ".track");

    struct Row
    {
        const char* file;
        const char* name;
    };
    // TrackNameOfFile drops one leading number and the one separator after it (space, '-' or '_'),
    // and then the extension after the last dot. So "1 2001.track" keeps "2001" and "Mr. Smith"
    // keeps its inner dot. A name that is only an extension, such as ".track", is kept whole, and
    // a file that is only a number gives "".
    for (const Row& row : {Row{"07 Forest.track", "Forest"}, Row{"07.track", ""},
                           Row{"1 2001.track", "2001"}, Row{"10-Mr. Smith.track", "Mr. Smith"},
                           Row{"3_a_b.bin", "a_b"}, Row{"Forest.track", "Forest"}, Row{"12", ""},
                           Row{"12 .track", ""}, Row{".track", ".track"}})
        EXPECT_EQ(TrackNameOfFile(row.file), row.name) << row.file;
}

TEST_F(TrackFolders, AManifestEditedByHandIsFollowed)
{
    const std::string pack = WritePack(
        "a.lvk", PackContent{{{{"A", "aa"}, {"B", "bbb"}}, {{"C", "c"}}, {{"D", "dddd"}}}});
    const std::string folder = Folder();
    ExtractPack(pack, folder);

    // Reordered, the medium track moved to hard, one file replaced by the
    // user, a name given as text in the page of create; saved by an editor
    // that starts it with a byte order mark.
    WriteFileBytes(folder + "/easy/1 A.track", "new A");
    // The byte order mark is skipped. Entries are taken in the manifest's order, and a file may
    // sit in any level folder. When both are given, name_hex wins over name: "41" beats "x". The
    // name text is encoded in create's page, so "é" becomes one windows-1252 byte, and "\x01" in
    // it stands for that raw byte. The replaced file is read as it is at create time.
    WriteManifest(folder, "\xEF\xBB\xBF"
                          R"({"easy": [{"file": "easy/2 B.track", "name_hex": "42"},
                                        {"file": "easy/1 A.track", "name_hex": "41", "name": "x"}],
                              "hard": [{"file": "hard/1 D.track", "name": "D\u00e9"},
                                       {"file": "medium/1 C.track", "name": "\\x01C"}]})");
    EXPECT_EQ(Created(folder, "windows-1252"), BuildPack({{{{"B", "bbb"}, {"A", "new A"}},
                                                           {},
                                                           {{"D\xE9", "dddd"},
                                                            {"\x01"
                                                             "C",
                                                             "c"}}}}));
}

TEST_F(TrackFolders, AManifestThatIsWrongIsRefusedNamingIt)
{
    const std::string folder = Folder();
    fs::create_directories(folder + "/easy");
    WriteFileBytes(folder + "/easy/1.track", "x");
    // Built with PathSeparator, because the error names the manifest as the system writes paths.
    const std::string manifest = folder + PathSeparator + "pack.json";
    struct Row
    {
        const char* text;
        std::string error;
    };
    // Each row needs only a fragment of its message: syntax errors carry a line and column, and
    // member errors name the level and the 1-based track. The later rows refuse file paths that
    // leave the folder, are absolute, use '\\' or a drive, contain an empty part, or hold names
    // that Windows reserves or trims.
    const std::vector<Row> rows = {
        {"", "line 1, column 0: the file is empty"},
        {"easy: []", "line 1, column 1: expected '{'"},
        {"{\"easy\": [}", "line 1, column 11: easy 1 must be an object"},
        {"{\"easy\": []} []", "line 1, column 14: more after the end of the manifest"},
        {"{\"easy\": [], \"easy\": []}", "\"easy\" given twice"},
        {"{\"expert\": []}", "unknown member \"expert\""},
        {"{\"hard\": {}}", "\"hard\" must be an array of tracks"},
        {"{\"easy\": [{\"file\": \"easy/1.track\"}]}",
         "easy 1: \"name_hex\" or \"name\" is missing"},
        {"{\"easy\": [{\"name\": \"x\"}]}", "easy 1: \"file\" is missing"},
        {"{\"easy\": [{\"file\": 1, \"name\": \"x\"}]}", "\"file\" must be a string"},
        {"{\"easy\": [{\"file\": \"easy/1.track\", \"size\": 1}]}", "unknown member \"size\""},
        {"{\"easy\": [{\"file\": \"easy/1.track\", \"name_hex\": \"4\"}]}",
         "easy 1: \"name_hex\" is not pairs of hexadecimal digits"},
        {"{\"easy\": [{\"file\": \"easy/1.track\", \"name_hex\": \"4100\"}]}",
         "easy 1: the name holds a 0 byte"},
        {"{\"easy\": [{\"file\": \"easy/1.track\", \"name\": \"\\u0418\"}]}",
         "easy 1: \"name\" has a character that windows-1252 cannot write"},
        {"{\"easy\": [{\"file\": \"easy/1.track\", \"name\": \"a\\ud800\"}]}",
         "without its low one"},
        {"{\"easy\": [{\"file\": \"../outside\", \"name\": \"x\"}]}",
         "\"file\" \"../outside\" is not a path inside the folder"},
        {"{\"easy\": [{\"file\": \"/etc/passwd\", \"name\": \"x\"}]}", "is an absolute path"},
        {"{\"easy\": [{\"file\": \"easy\\\\..\\\\..\\\\x\", \"name\": \"x\"}]}",
         "parts of a path are joined by '/'"},
        {"{\"easy\": [{\"file\": \"C:x\", \"name\": \"x\"}]}", "parts of a path are joined by '/'"},
        {"{\"easy\": [{\"file\": \"easy//1.track\", \"name\": \"x\"}]}",
         "is not a path inside the folder"},
        {"{\"easy\": [{\"file\": \"easy/CON.txt\", \"name\": \"x\"}]}",
         "has a part that Windows reserves for a device"},
        {"{\"easy\": [{\"file\": \"easy/1.track.\", \"name\": \"x\"}]}",
         "has a part that ends in a dot or a space"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        WriteManifest(folder, row.text);
        const std::string error = Message([&] { Created(folder, "windows-1252"); });
        // Every refusal starts with the manifest's path and the same prefix, whatever the cause.
        EXPECT_TRUE(error.starts_with(manifest + ": Not a valid manifest: ")) << error;
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
        // A refused manifest leaves no output file.
        EXPECT_FALSE(fs::exists(OutputPath("created.lvk")));
    }
}

TEST_F(TrackFolders, AMissingFileIsNamedAndTheOldOutputStays)
{
    const std::string pack = WritePack("a.lvk", PackContent{{{{"A", "aa"}, {"B", "bbb"}}, {}, {}}});
    const std::string folder = Folder();
    ExtractPack(pack, folder);
    // The manifest still lists the removed file, so create must fail on it by name.
    fs::remove(folder + "/easy/2 B.track");
    const std::string output = OutputPath("created.lvk");
    WriteFileBytes(output, "old");

    // The error names the missing track file with the system's separators.
    EXPECT_EQ(Message([&] { CreatePack(folder, output); }),
              folder + PathSeparator + "easy" + PathSeparator + "2 B.track: File not found");
    EXPECT_EQ(ReadFileBytes(output), "old");
    // The old output is untouched and the output folder holds only it, so no temporary file of the
    // failed create remains.
    EXPECT_EQ(NamesIn(m_temp.File("out")), std::vector<std::string>{"created.lvk"});
}

TEST_F(TrackFolders, ABareFolderIsTakenInNaturalOrderNamedByItsFiles)
{
    const std::string folder = Folder();
    // Without pack.json, the level folders are read directly. The subfolder "easy/old" and the
    // hidden file must be skipped, and only "hard/1.track" is in hard, with an empty name.
    fs::create_directories(folder + "/easy/old");
    fs::create_directories(folder + "/hard");
    WriteFileBytes(folder + "/easy/10 Ten.track", "10");
    WriteFileBytes(folder + "/easy/2 Two.track", "2");
    WriteNamed(folder + "/easy/\xD0\x93\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB4.bin", "town");
    WriteFileBytes(folder + "/easy/.hidden", "no");
    WriteFileBytes(folder + "/easy/old/1 Old.track", "no");
    WriteFileBytes(folder + "/hard/1.track", "");

    // Files are taken in the order 2, 10, then the unnumbered one, so numbers compare as numbers
    // and not as text. Each name comes from its file name without number or extension, and is
    // written in the chosen page.
    EXPECT_EQ(
        Created(folder),
        BuildPack(
            {{{{"Two", "2"}, {"Ten", "10"}, {"\xD0\x93\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB4", "town"}},
              {},
              {{"", ""}}}}));
    // "Город" in Windows-1251; a name that page cannot write is refused.
    EXPECT_EQ(
        Created(folder, "windows-1251"),
        BuildPack(
            {{{{"Two", "2"}, {"Ten", "10"}, {"\xC3\xEE\xF0\xEE\xE4", "town"}}, {}, {{"", ""}}}}));
    // This file's name has characters koi8-r has no byte for, so that create fails and names the
    // file.
    WriteNamed(folder + "/hard/2 \xE2\x82\xAC\xE2\x84\x96.track", "x");
    EXPECT_NE(Message([&] { Created(folder, "koi8-r"); })
                  .find("2 \xE2\x82\xAC\xE2\x84\x96.track: The name has a character that koi8-r "
                        "cannot write"),
              std::string::npos);

    const std::string empty = Folder("empty");
    fs::create_directories(empty);
    // A folder with no tracks is refused with its own text, rather than giving an empty pack.
    EXPECT_EQ(Message([&] { Created(empty); }),
              empty + ": " + std::string(TrackFolderText::NoTracks));
}

TEST_F(TrackFolders, ExtractWritesOnlyIntoAnEmptyFolderAndUndoesAFailure)
{
    const std::string pack =
        WritePack("a.lvk", PackContent{{{{"A", "aa"}, {"B", "bbb"}}, {{"C", "c"}}, {}}});

    const std::string full = Folder("full");
    fs::create_directories(full);
    WriteFileBytes(full + "/mine.txt", "keep");
    // A folder that already holds anything is refused before any write, and its file stays.
    EXPECT_EQ(Message([&] { ExtractPack(pack, full); }), full + ": Folder is not empty");
    EXPECT_EQ(FilesIn(full), std::vector<std::string>{"mine.txt"});

    const std::string file = Folder("file");
    WriteFileBytes(file, "keep");
    EXPECT_EQ(Message([&] { ExtractPack(pack, file); }), file + ": Exists and is not a folder");

    // Stopped after its second track: nothing is left, and an empty folder
    // that was there stays.
    for (const bool existed : {false, true}) {
        // Run once with a folder that extract must create and once with an empty one that was
        // already there.
        const std::string folder = Folder(existed ? "existed" : "new");
        if (existed)
            fs::create_directories(folder);
        std::stop_source stop;
        ExtractOptions options;
        options.Stop = stop.get_token();
        // Progress receives the count of tracks done so far; the stop is requested once two are
        // done.
        options.Progress = [&stop](int64_t done, int64_t) {
            if (done == 2)
                stop.request_stop();
        };
        EXPECT_THROW(ExtractPack(pack, folder, options), MergeStopped);
        // A folder that extract made is removed when it stops; one that existed stays, emptied of
        // the files written.
        EXPECT_EQ(fs::exists(folder), existed);
        if (existed) {
            EXPECT_TRUE(fs::is_empty(folder));
        }
    }
}

// Makes the first I/O call of an extract fail, then the second, and so on
// until it gets through, and then the same for a create: each failure leaves
// nothing of it behind, and the old output as it was.
TEST_F(TrackFolders, WhicheverIoCallFailsNothingIsLeftHalfDone)
{
    // The extracted folder of the first loop's last, successful run is the input of the second
    // loop.
    const PackContent packContent{{{{"A", "aa"}, {"B", "bbb"}}, {{"C", "c"}}, {}}};
    const std::string pack = WritePack("a.lvk", packContent);
    const std::string folder = Folder();
    const auto failing = [](int64_t failAt, const std::function<void()>& run) {
        // The plan makes the failAt-th I/O call fail with ENOSPC; plan.failures afterwards tells
        // whether any call was actually failed.
        FaultPlan plan{failAt, false, ENOSPC};
        std::optional<IoError> error;
        ScopedFaultPlan scoped(plan);
        try {
            run();
        } catch (const IoError& e) {
            error = e;
        }
        // No injected failure means the run went through, so it must not have thrown; the empty
        // optional ends the loop.
        if (plan.failures == 0) {
            EXPECT_FALSE(error) << error->Path() << ": " << error->Text();
            return std::optional<std::string>();
        }
        // "" means a call was failed but no IoError came out, so the operation absorbed the
        // failure.
        return std::optional<std::string>(error ? error->Text() : "");
    };

    for (int64_t failAt = 1;; ++failAt) {
        SCOPED_TRACE("failing I/O call " + std::to_string(failAt) + " of extract");
        // Bounds the search, so an operation that never succeeds cannot loop forever.
        ASSERT_LT(failAt, 1000);
        const std::optional<std::string> error =
            failing(failAt, [&] { ExtractPack(pack, folder); });
        if (!error)
            break;
        // ENOSPC must reach the user as the disk-full text, and no partial folder may remain.
        EXPECT_EQ(*error, IoText::DiskFull);
        EXPECT_FALSE(fs::exists(folder));
    }
    const std::string output = OutputPath("created.lvk");
    for (int64_t failAt = 1;; ++failAt) {
        SCOPED_TRACE("failing I/O call " + std::to_string(failAt) + " of create");
        ASSERT_LT(failAt, 1000);
        // The old output is rewritten before each attempt, so every failure is checked against the
        // same "old".
        WriteFileBytes(output, "old");
        const std::optional<std::string> error =
            failing(failAt, [&] { CreatePack(folder, output); });
        // An absorbed failure must still leave a complete pack; only a run with no failure at all
        // stops the loop.
        if (!error || error->empty()) {
            // Done, or a failure that a clean-up may shrug off.
            EXPECT_EQ(ReadFileBytes(output), BuildPack(packContent));
            if (!error)
                break;
            continue;
        }
        EXPECT_EQ(*error, IoText::DiskFull);
        EXPECT_EQ(ReadFileBytes(output), "old");
        // A reported failure leaves the old output and no temporary file beside it.
        EXPECT_EQ(NamesIn(m_temp.File("out")), std::vector<std::string>{"created.lvk"});
    }
}

// What the Tracks window's "Export..." writes: the chosen tracks, by their
// numbers in the pack, in the form of extract.
TEST_F(TrackFolders, ExportWritesTheChosenTracks)
{
    const std::string pack = WritePack(
        "a.lvk",
        PackContent{{{{"A", "aa"}, {"B", "bbb"}, {"C", "c"}}, {{"D", "d"}}, {{"E", "e"}}}});
    const std::string folder = Folder();
    ExtractOptions options;
    // Keep receives the level and the zero-based index. This keeps easy A and C (dropping index 1,
    // B), no medium track, and every hard track.
    options.Keep = [](TrackLevel level, size_t index) {
        return level == TrackLevel::Easy ? index != 1 : level == TrackLevel::Hard;
    };
    ExtractPack(pack, folder, options);

    // Files keep their numbers in the whole pack, so C stays "3 C.track" and the gap after A
    // shows.
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"easy/1 A.track", "easy/3 C.track",
                                                         "hard/1 E.track", "pack.json"}));
    // Create takes the tracks in order and gives a pack of only the kept ones.
    EXPECT_EQ(Created(folder), BuildPack({{{{"A", "aa"}, {"C", "c"}}, {}, {{"E", "e"}}}}));
}

TEST_F(TrackFolders, CreateRefusesWhatItCannotHoldBeforeWriting)
{
    const std::string folder = Folder();
    fs::create_directories(folder + "/easy");
    const std::string output = OutputPath("created.lvk");
    WriteFileBytes(output, "old");

    // 2 GiB of data, sparse, and a header: past the most a pack holds.
    const std::string big = folder + "/easy/1 Big.track";
    WriteFileBytes(big, "");
    // A sparse file of 2^31 bytes takes no real space, but its size alone is past what a pack can
    // hold. Create refuses it naming the output, before any write.
    fs::resize_file(big, uint64_t{1} << 31);
    EXPECT_EQ(Message([&] { CreatePack(folder, output); }),
              output + ": " + std::string(IoText::PackTooLarge));
    EXPECT_EQ(ReadFileBytes(output), "old");
    fs::remove(big);

    // A file that changes while the pack is written.
    WriteFileBytes(folder + "/easy/1 A.track", "a");
    WriteFileBytes(folder + "/easy/2 B.track", "b");
    // After the first track is done, the second file is rewritten with a different length.
    const auto grow = [&](int64_t done, int64_t) {
        if (done == 1)
            WriteFileBytes(folder + "/easy/2 B.track", "grown");
    };
    // Create notices that the file changed and refuses, naming that track file. The old output and
    // the output folder stay as they were.
    EXPECT_EQ(Message([&] { CreatePack(folder, output, "utf-8", grow); }),
              folder + PathSeparator + "easy" + PathSeparator +
                  "2 B.track: " + std::string(TrackFolderText::TrackChanged));
    EXPECT_EQ(ReadFileBytes(output), "old");
    EXPECT_EQ(NamesIn(m_temp.File("out")), std::vector<std::string>{"created.lvk"});
}

#ifndef _WIN32
// No link is followed out of the folder: not a level folder, not a track
// file, not the manifest, wherever the manifest points.
TEST_F(TrackFolders, LinksAreNotFollowedOutOfTheFolder)
{
    const std::string outside = Folder("outside");
    fs::create_directories(outside);
    WriteFileBytes(outside + "/secret", "secret");
    // This manifest points at "easy/secret", so following the level-folder link would read the
    // outside file.
    WriteFileBytes(outside + "/pack.json", R"({"easy": [{"file": "easy/secret", "name": "x"}]})");

    struct Row
    {
        const char* name;
        std::function<void(const std::string&)> make;
        std::string linkAt;
    };
    // Each row puts a link at a different place; the expected error names the link itself, not its
    // target.
    const std::vector<Row> rows = {
        {"LevelFolder",
         [&](const std::string& f) { fs::create_directory_symlink(outside, f + "/easy"); },
         "/easy"},
        {"ManifestThroughALevelFolder",
         [&](const std::string& f) {
             fs::create_directory_symlink(outside, f + "/easy");
             WriteFileBytes(f + "/pack.json",
                            R"({"easy": [{"file": "easy/secret", "name": "x"}]})");
         },
         "/easy"},
        {"TrackFile",
         [&](const std::string& f) {
             fs::create_directories(f + "/easy");
             fs::create_symlink(outside + "/secret", f + "/easy/1 A.track");
         },
         "/easy/1 A.track"},
        {"Manifest",
         [&](const std::string& f) {
             fs::create_directories(f + "/easy");
             fs::create_symlink(outside + "/pack.json", f + "/pack.json");
         },
         "/pack.json"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string folder = Folder(row.name);
        fs::create_directories(folder);
        row.make(folder);
        // The path is joined with '/', which matches the system's separator on POSIX, the only
        // platform this test runs on.
        EXPECT_EQ(Message([&] { Created(folder); }),
                  folder + row.linkAt + ": " + std::string(TreeText::Link));
    }
    // The folder to extract into, given as a link, is refused too; the
    // folder to create from may be one, as the user names it.
    const std::string link = Folder("link");
    // The link is made before its target exists; the target is created on the next line, so the
    // link resolves by the time it is used.
    fs::create_directory_symlink(Folder("empty"), link);
    fs::create_directories(Folder("empty"));
    const std::string pack = WritePack("a.lvk", PackContent{{{{"A", "a"}}, {}, {}}});
    // Extract refuses a link as its target folder, even one pointing at an empty folder.
    EXPECT_EQ(Message([&] { ExtractPack(pack, link); }), link + ": " + std::string(TreeText::Link));
    ExtractPack(pack, Folder("empty"));
    // Create follows a link given as the folder itself and gives the pack extracted into its
    // target.
    EXPECT_EQ(Created(link), BuildPack(PackContent{{{{"A", "a"}}, {}, {}}}));
}
#endif

} // namespace
} // namespace trackmint::testing
