/*
 * Tests for the byte-file layer: typed IoErrors carrying a code, a text and the path, descriptor
 * ownership in InputFile, OutputFile and UniqueHandle, 64 KiB buffered reads, writes and seeks,
 * CopyRange with its progress callback, and the folder helpers. Errors that real files seldom
 * produce on demand are forced through a FaultPlan installed by ScopedFaultPlan. It fails the
 * chosen system call with a chosen errno, and it also counts calls, which is how the buffering
 * test measures how few calls are made. Each test builds its files in its own TempFolder.
 */
#include "runtime/ByteFile.h"
#include "runtime/Faults.h"
#include "runtime/Folders.h"
#include "runtime/IoError.h"
#include "runtime/UniqueHandle.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/PackBuilder.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace trackmint {
namespace {

using testing::AtEnd;
using testing::CurrentFolder;
using testing::ReadFileBytes;
using testing::RemoveFile;
using testing::TempFolder;
using testing::WriteFileBytes;

// Runs action and returns the IoError it raises; fails the test when it raises none.
IoError ErrorOf(const std::function<void()>& action)
{
    // Only IoError is caught, so any other exception thrown by action escapes and fails the test
    // on its own.
    try {
        action();
    } catch (const IoError& error) {
        return error;
    }
    // ADD_FAILURE records the failure but lets the function go on, so an IoError must still be
    // returned; its empty text and path make the caller's comparisons fail as well.
    ADD_FAILURE() << "no IoError raised";
    return IoError(IoCode::System, "", "");
}

// Bytes that differ from their neighbours, so a misplaced read shows.
std::string Pattern(size_t size)
{
    // Worked values: i = 1 gives 7, i = 2 gives 14, and i = 251 gives (1757 + 1) & 0xFF = 222. The
    // i / 251 term shifts the sequence once every 251 bytes so that it does not repeat every 256.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

std::string ReadAll(InputFile& file, size_t size)
{
    std::string bytes(size, '\0');
    // Read fills the whole block or raises ReadBeyondEnd, as the ReadBlockBeyondEnd case shows, so
    // the string never comes back shorter than size.
    file.Read(reinterpret_cast<std::byte*>(bytes.data()), size);
    return bytes;
}

// One row of the parameterised error test: an action to run inside the folder, and the code, text
// and relative path its IoError must carry.
struct ErrorCase
{
    const char* name;
    // Given the folder so that every path it opens lies inside that test's own TempFolder.
    std::function<void(const TempFolder&)> action;
    std::string path; // relative to the folder
    IoCode code;
    std::string_view text;
};

// Found by gtest when it prints a parameter, so a failing case is reported by its name rather than
// as the raw bytes of a struct that holds a std::function.
void PrintTo(const ErrorCase& row, std::ostream* out)
{
    *out << row.name;
}

class RuntimeErrorText : public ::testing::TestWithParam<ErrorCase>
{
};

// Each case starts from a two-byte file "short" and an empty folder "sub". what() must read
// exactly path, colon, space and text, which is the form the window shows in its boxes.
TEST_P(RuntimeErrorText, CarriesTheTextAndThePath)
{
    const ErrorCase& row = GetParam();
    TempFolder folder;
    WriteFileBytes(folder.File("short"), "ab");
    CreateFolder(folder.File("sub"));
    const IoError error = ErrorOf([&] { row.action(folder); });
    EXPECT_EQ(error.Code(), row.code);
    EXPECT_EQ(error.Text(), row.text);
    EXPECT_EQ(error.Path(), folder.File(row.path));
    EXPECT_EQ(std::string(error.what()), folder.File(row.path) + ": " + std::string(row.text));
}

// The last argument turns each row's name into the test's suffix, for example
// Cases/RuntimeErrorText.MissingFile/MissingFile.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuntimeErrorText,
    ::testing::Values(
        ErrorCase{"MissingFile", [](const TempFolder& f) { InputFile file(f.File("none")); },
                  "none", IoCode::FileNotFound, IoText::FileNotFound},
        ErrorCase{"MissingFolderOnTheWay",
                  [](const TempFolder& f) { InputFile file(f.File("gone/a.lvk")); }, "gone/a.lvk",
                  IoCode::PathNotFound, IoText::PathNotFound},
        ErrorCase{"CreateInMissingFolder",
                  [](const TempFolder& f) { OutputFile file(f.File("gone/out.lvk")); },
                  "gone/out.lvk", IoCode::PathNotFound, IoText::PathNotFound},
        ErrorCase{"FolderOpenedAsFile", [](const TempFolder& f) { InputFile file(f.File("sub")); },
                  "sub", IoCode::AccessDenied, IoText::AccessDenied},
        ErrorCase{"ReadByteBeyondEnd",
                  [](const TempFolder& f) {
                      // The file holds two bytes, so the first two reads succeed and the third one
                      // raises.
                      InputFile file(f.File("short"));
                      file.ReadByte();
                      file.ReadByte();
                      file.ReadByte();
                  },
                  "short", IoCode::ReadBeyondEnd, IoText::ReadBeyondEnd},
        ErrorCase{"ReadBlockBeyondEnd",
                  [](const TempFolder& f) {
                      InputFile file(f.File("short"));
                      ReadAll(file, 3);
                  },
                  "short", IoCode::ReadBeyondEnd, IoText::ReadBeyondEnd},
        ErrorCase{"SeekBelowZero",
                  [](const TempFolder& f) {
                      // A seek below zero raises at once with ReadBeyondEnd, while a seek past the
                      // end is accepted (see SeekWithinAndBeyondTheBuffer).
                      InputFile file(f.File("short"));
                      file.Seek(-1);
                  },
                  "short", IoCode::ReadBeyondEnd, IoText::ReadBeyondEnd},
        ErrorCase{"CopyBeyondEnd",
                  [](const TempFolder& f) {
                      InputFile from(f.File("short"));
                      OutputFile to(f.File("copy"));
                      // Arguments are source, start, length and target: bytes 1 through 5 of a
                      // two-byte file. The error names the source "short" and not the target
                      // "copy".
                      CopyRange(from, 1, 5, to);
                  },
                  "short", IoCode::ReadBeyondEnd, IoText::ReadBeyondEnd},
        ErrorCase{"CreateNewOverExisting",
                  [](const TempFolder& f) {
                      // CreateNew refuses a file that already exists. The code is System and the
                      // text is the platform's own strerror wording, because no IoText covers this
                      // case.
                      OutputFile file(f.File("short"), OutputFile::Mode::CreateNew);
                  },
                  "short", IoCode::System, std::strerror(EEXIST)},
        ErrorCase{"DeleteMissingFile", [](const TempFolder& f) { RemoveFile(f.File("none")); },
                  "none", IoCode::FileNotFound, IoText::FileNotFound},
        ErrorCase{"CreateFolderInMissingFolder",
                  [](const TempFolder& f) { CreateFolder(f.File("gone/sub")); }, "gone/sub",
                  IoCode::PathNotFound, IoText::PathNotFound}),
    [](const auto& test) { return std::string(test.param.name); });

// Errors that real files rarely give on demand come from the fault seam: the
// run-time layer must turn each system error into its text.
TEST(RuntimeErrorText, SystemErrorsFromTheFaultSeam)
{
    // Each row forces the close of a file holding three written bytes to fail with the row's
    // errno. Most errnos map onto a known IoCode and IoText; EIO has no mapping and falls back to
    // System with strerror's text.
    struct Row
    {
        int errorNumber;
        IoCode code;
        std::string text;
    };
    const std::vector<Row> rows = {
        {ENOSPC, IoCode::DiskFull, std::string(IoText::DiskFull)},
        {EFBIG, IoCode::FileTooLarge, std::string(IoText::FileTooLarge)},
        {EACCES, IoCode::AccessDenied, std::string(IoText::AccessDenied)},
        {ENOMEM, IoCode::OutOfMemory, std::string(IoText::OutOfMemory)},
        // A file opened without blocking that would make its reader wait.
        {EAGAIN, IoCode::AccessDenied, std::string(IoText::AccessDenied)},
        {EIO, IoCode::System, std::strerror(EIO)}};
    TempFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // A fresh file for each row, because the previous row's failed Close already released its
        // handle.
        OutputFile file(folder.File("out"));
        file.Write(reinterpret_cast<const std::byte*>("abc"), 3);
        // failAt = 1 fails the first system call counted while the plan is in scope. The Write
        // above runs before the scope opens, so the failure lands on a call that Close makes.
        FaultPlan plan;
        plan.failAt = 1;
        plan.errorNumber = row.errorNumber;
        ScopedFaultPlan scope(plan);
        const IoError error = ErrorOf([&] { file.Close(); });
        EXPECT_EQ(error.Code(), row.code);
        EXPECT_EQ(error.Text(), row.text);
        EXPECT_EQ(error.Path(), folder.File("out"));
        EXPECT_FALSE(file.IsOpen()); // a failed close still releases the handle
    }
}

#ifndef _WIN32
// fcntl with F_GETFD returns -1 for a descriptor that is not open, so the result tells whether the
// number still refers to an open file.
bool HandleIsOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(RuntimeErrorText, UnreadableFileIsAccessDenied)
{
    // The superuser passes permission checks regardless of the mode bits, so a mode of 0 would not
    // stop the open.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TempFolder folder;
    WriteFileBytes(folder.File("locked"), "x");
    ::chmod(folder.File("locked").c_str(), 0);
    const IoError error = ErrorOf([&] { InputFile file(folder.File("locked")); });
    EXPECT_EQ(error.Text(), IoText::AccessDenied);
}

// A FIFO would stall the open and every read, a device may never end: neither
// is a pack, and both are refused at once.
TEST(RuntimeErrorText, FifosAndDevicesAreNoByteFiles)
{
    TempFolder folder;
    ASSERT_EQ(::mkfifo(folder.File("fifo").c_str(), 0600), 0);
    // The FIFO is made here, and /dev/zero is a device found on any POSIX system. Both must give
    // AccessDenied, with the path they were opened by.
    for (const std::string& path : {folder.File("fifo"), std::string("/dev/zero")}) {
        const IoError error = ErrorOf([&] { InputFile file(path); });
        EXPECT_EQ(error.Text(), IoText::AccessDenied) << path;
        EXPECT_EQ(error.Path(), path);
    }
}

// Each owner must close its descriptor when destroyed and when move-assigned over, and a
// moved-from object must report not open. Reading 'b' through moved shows that it took over b's
// open file, not only b's number.
TEST(FileHandles, CloseOnDestructionAndOnMove)
{
    TempFolder folder;
    WriteFileBytes(folder.File("a"), "a");
    WriteFileBytes(folder.File("b"), "b");

    int fd;
    {
        InputFile file(folder.File("a"));
        fd = file.Handle();
        ASSERT_TRUE(HandleIsOpen(fd));
    }
    EXPECT_FALSE(HandleIsOpen(fd));

    {
        OutputFile file(folder.File("c"));
        fd = file.Handle();
    }
    EXPECT_FALSE(HandleIsOpen(fd));

    InputFile a(folder.File("a"));
    InputFile b(folder.File("b"));
    const int fdA = a.Handle();
    const int fdB = b.Handle();
    InputFile moved(std::move(a));
    EXPECT_FALSE(a.IsOpen());
    EXPECT_EQ(moved.Handle(), fdA);
    moved = std::move(b); // the file it held is closed
    EXPECT_FALSE(HandleIsOpen(fdA));
    EXPECT_EQ(moved.Handle(), fdB);
    EXPECT_EQ(moved.ReadByte(), 'b');

    OutputFile out1(folder.File("d"));
    OutputFile out2(folder.File("e"));
    const int fdOut1 = out1.Handle();
    out1 = std::move(out2);
    EXPECT_FALSE(HandleIsOpen(fdOut1));
    EXPECT_FALSE(out2.IsOpen());
    out1.Close();
    EXPECT_FALSE(out1.IsOpen());
}

TEST(FileHandles, UniqueHandleClosesOnDestructionAndOnMoveAssignment)
{
    TempFolder folder;
    WriteFileBytes(folder.File("a"), "a");
    // O_CLOEXEC keeps the descriptor out of any child process; the test only needs one that
    // UniqueHandle can own.
    const auto open = [&] { return ::open(folder.File("a").c_str(), O_RDONLY | O_CLOEXEC); };

    int fd = open();
    {
        const UniqueHandle handle(fd);
        ASSERT_TRUE(HandleIsOpen(fd));
    }
    EXPECT_FALSE(HandleIsOpen(fd));

    const int fdA = open();
    const int fdB = open();
    UniqueHandle a(fdA);
    UniqueHandle b(fdB);
    a = std::move(b); // the handle it held is closed
    EXPECT_FALSE(HandleIsOpen(fdA));
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(a.Get(), fdB);

    UniqueHandle moved(std::move(a));
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(moved.Get(), fdB);

    // Release hands the descriptor back without closing it, so the test must close it itself.
    fd = moved.Release(); // given up, not closed
    EXPECT_FALSE(moved.IsValid());
    EXPECT_TRUE(HandleIsOpen(fd));
    ::close(fd);
}

TEST(FileHandles, ReadOnlyFileOpensForReading)
{
    TempFolder folder;
    WriteFileBytes(folder.File("ro"), "xyz");
    // Mode 0444 leaves only read permission, so the open succeeds only if InputFile asks for read
    // access alone.
    ASSERT_EQ(::chmod(folder.File("ro").c_str(), 0444), 0);
    InputFile file(folder.File("ro"));
    EXPECT_EQ(ReadAll(file, 3), "xyz");
}

TEST(Folders, ParentAndJoin)
{
    // A bare name has "." as its parent. A trailing slash is dropped before the last part is cut
    // off, the root stays "/", and doubled slashes inside the path are kept as they are.
    EXPECT_EQ(ParentFolder("a.lvk"), ".");
    EXPECT_EQ(ParentFolder("dir/a.lvk"), "dir");
    EXPECT_EQ(ParentFolder("dir/sub/"), "dir");
    EXPECT_EQ(ParentFolder("/a.lvk"), "/");
    EXPECT_EQ(ParentFolder("//dir//a.lvk"), "//dir");
    EXPECT_EQ(JoinPath("dir", "a"), "dir/a");
    // JoinPath adds a separator only when the folder lacks one, and an empty folder gives the bare
    // name.
    EXPECT_EQ(JoinPath("dir/", "a"), "dir/a");
    EXPECT_EQ(JoinPath("", "a"), "a");
}
#endif

// Single bytes and blocks of every size around the 64 KiB buffers, written and
// read back in a different mix of calls.
TEST(BufferedFiles, RoundTripAcrossBufferBoundaries)
{
    const std::string bytes = Pattern(300'000);
    // The sizes cycle until 300,000 bytes are written. Worked: 1 + 65535 = 65536 fills the first
    // buffer exactly, and the following 1 starts the second. The 0 entry sends an empty Write, and
    // the last piece is clipped to what remains.
    const std::vector<size_t> writeSizes = {1, 65535, 1, 65536, 3, 70000, 0, 9, 65537};
    const std::vector<size_t> readSizes = {65537, 1, 2, 100, 65535, 65536, 70000, 1};
    TempFolder folder;
    const std::string path = folder.File("data");

    OutputFile out(path);
    size_t written = 0;
    for (size_t i = 0; written < bytes.size(); ++i) {
        const size_t size = std::min(writeSizes[i % writeSizes.size()], bytes.size() - written);
        // A size of exactly 1 goes through WriteByte, so single-byte and block writes alternate
        // across buffer edges.
        if (size == 1)
            out.WriteByte(static_cast<uint8_t>(bytes[written]));
        else
            out.Write(reinterpret_cast<const std::byte*>(bytes.data() + written), size);
        written += size;
        EXPECT_EQ(out.Position(), static_cast<int64_t>(written));
    }
    out.Close();
    ASSERT_EQ(ReadFileBytes(path), bytes);

    InputFile in(path);
    EXPECT_EQ(in.Size(), static_cast<int64_t>(bytes.size()));
    std::string read;
    // Three read paths alternate: ReadByte for a size of 1, ReadAll on even steps, and ReadSome on
    // odd ones. ReadSome may return fewer bytes than asked, so the piece is cut to its result, and
    // before the end it must return at least one.
    for (size_t i = 0; read.size() < bytes.size(); ++i) {
        const size_t size = std::min(readSizes[i % readSizes.size()], bytes.size() - read.size());
        if (size == 1)
            read += static_cast<char>(in.ReadByte());
        else if (i % 2 == 0)
            read += ReadAll(in, size);
        else {
            std::string piece(size, '\0');
            piece.resize(in.ReadSome(reinterpret_cast<std::byte*>(piece.data()), size));
            ASSERT_GT(piece.size(), 0u);
            read += piece;
        }
        EXPECT_EQ(in.Position(), static_cast<int64_t>(read.size()));
    }
    EXPECT_EQ(read, bytes);
    // AtEnd must hold once all 300,000 bytes are read, so no extra byte is left over.
    EXPECT_TRUE(AtEnd(in));
}

TEST(BufferedFiles, SingleByteReadsAndWritesAreBuffered)
{
    TempFolder folder;
    const std::string path = folder.File("data");
    // With failAt left unset the plan only counts the system calls made while it is in scope,
    // which lets the test bound them.
    FaultPlan plan; // counts calls, fails none
    {
        ScopedFaultPlan scope(plan);
        OutputFile out(path);
        for (int i = 0; i < 100'000; ++i)
            out.WriteByte(static_cast<uint8_t>(i));
        out.Close();
        InputFile in(path);
        for (int i = 0; i < 100'000; ++i)
            ASSERT_EQ(in.ReadByte(), static_cast<uint8_t>(i));
    }
    // 100,000 bytes moved in 64 KiB buffers take two writes and two reads, plus the opens and
    // closes. Unbuffered, each byte would cost a call, about 200,000 in all.
    EXPECT_LT(plan.calls, 20);
}

TEST(BufferedFiles, SeekWithinAndBeyondTheBuffer)
{
    const std::string bytes = Pattern(200'000);
    TempFolder folder;
    WriteFileBytes(folder.File("data"), bytes);
    InputFile file(folder.File("data"));

    // Position is checked right after Seek and before the read, so a seek that only marks the
    // buffer as stale must still report the new place.
    const auto byteAt = [&](int64_t position) {
        file.Seek(position);
        EXPECT_EQ(file.Position(), position);
        return file.ReadByte();
    };
    const auto expected = [&](int64_t position) {
        return static_cast<uint8_t>(bytes[static_cast<size_t>(position)]);
    };
    EXPECT_EQ(byteAt(10), expected(10));           // inside the first fill
    EXPECT_EQ(byteAt(3), expected(3));             // back inside it
    EXPECT_EQ(byteAt(150'000), expected(150'000)); // far past it
    EXPECT_EQ(byteAt(0), expected(0));             // back before it
    EXPECT_EQ(byteAt(199'999), expected(199'999));
    EXPECT_TRUE(AtEnd(file));

    // A large read goes past the buffer; seeking back into the range the
    // buffer once held must read the file again, not the stale bytes.
    file.Seek(0);
    file.ReadByte();
    ReadAll(file, 65535);
    ReadAll(file, 70'000);
    // After 1 + 65535 + 70000 bytes the position is 135,536. Seeking 100 back lands inside the
    // range the large read passed over, which the buffer does not hold.
    EXPECT_EQ(byteAt(135'536 - 100), expected(135'536 - 100));

    file.Seek(250'000); // past the end: allowed, reading is not
    EXPECT_TRUE(AtEnd(file));
    EXPECT_EQ(ErrorOf([&] { file.ReadByte(); }).Text(), IoText::ReadBeyondEnd);
}

TEST(BufferedFiles, AFailedReadLeavesNoOldBytesToReadAgain)
{
    // The buffer is 64 KiB, so after 1 + 65535 bytes it is exactly drained and the next ReadByte
    // must refill it from the file.
    const std::string bytes = Pattern(100'000);
    TempFolder folder;
    WriteFileBytes(folder.File("data"), bytes);
    InputFile file(folder.File("data"));
    file.ReadByte();      // fills the buffer
    ReadAll(file, 65535); // and reads it to its end

    FaultPlan plan{.failAt = 1, .errorNumber = EIO};
    {
        ScopedFaultPlan scope(plan);
        // Any error other than ReadBeyondEnd shows that the injected EIO, and not the end of the
        // file, stopped the read.
        EXPECT_NE(ErrorOf([&] { file.ReadByte(); }).Text(), IoText::ReadBeyondEnd);
    }
    // The next byte is the file's, not one left from the buffer before.
    EXPECT_EQ(file.ReadByte(), static_cast<uint8_t>(bytes[65536]));
}

TEST(BufferedFiles, CopyRangeCopiesTheRangeAndAppends)
{
    // The 3 MiB + 17 source is larger than several copy pieces, and the odd 17 bytes leave a short
    // last piece.
    const std::string bytes = Pattern(3 * 1024 * 1024 + 17);
    TempFolder folder;
    WriteFileBytes(folder.File("from"), bytes);
    InputFile from(folder.File("from"));
    OutputFile to(folder.File("to"));
    to.WriteByte('#');
    // The copy appends after the '#' already written. The zero-length copy must add nothing, and
    // the last copy takes exactly the final four bytes. Worked: 1 + 2,097,155 + 4 = 2,097,160
    // bytes in "to".
    CopyRange(from, 5, 2 * 1024 * 1024 + 3, to);
    CopyRange(from, 0, 0, to);
    CopyRange(from, static_cast<int64_t>(bytes.size()) - 4, 4, to);
    EXPECT_EQ(to.Position(), 1 + 2 * 1024 * 1024 + 3 + 4);
    to.Close();
    std::string expected(1, '#');
    expected += bytes.substr(5, 2 * 1024 * 1024 + 3);
    expected += bytes.substr(bytes.size() - 4);
    EXPECT_EQ(ReadFileBytes(folder.File("to")), expected);
}

// What lets a long copy be stopped: a call between pieces of at most 1 MiB,
// and a copy that ends where the call throws.
TEST(BufferedFiles, CopyRangeCallsBetweenPiecesOfAtMostOneMiB)
{
    // 3 MiB + 17 bytes split into 1 MiB pieces make four pieces, with three calls between them.
    // After the n-th call the target holds at most n MiB.
    const std::string bytes = Pattern(3 * 1024 * 1024 + 17);
    TempFolder folder;
    WriteFileBytes(folder.File("from"), bytes);
    InputFile from(folder.File("from"));
    {
        OutputFile to(folder.File("to"));
        int64_t calls = 0;
        CopyRange(from, 0, static_cast<int64_t>(bytes.size()), to, [&] {
            ++calls;
            EXPECT_LE(to.Position(), calls * 1024 * 1024);
        });
        EXPECT_EQ(calls, 3);
    }
    OutputFile to(folder.File("stopped"));
    struct Stop
    {
    };
    // The callback throws at the first gap between pieces, so exactly one piece of 1 MiB has
    // reached the target when CopyRange lets the exception through.
    EXPECT_THROW(CopyRange(from, 0, static_cast<int64_t>(bytes.size()), to, [] { throw Stop(); }),
                 Stop);
    EXPECT_EQ(to.Position(), 1024 * 1024);
}

TEST(Folders, CreateTestAndDelete)
{
    TempFolder folder;
    const std::string sub = folder.File("sub");
    EXPECT_FALSE(FolderExists(sub));
    CreateFolder(sub);
    EXPECT_TRUE(FolderExists(sub));
    // FileExists and FolderExists each hold only for their own kind, so a folder is not a file and
    // a file is not a folder.
    EXPECT_FALSE(FileExists(sub));

    const std::string file = JoinPath(sub, "f");
    WriteFileBytes(file, "x");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FolderExists(file));
    RemoveFile(file);
    EXPECT_FALSE(FileExists(file));
    // Unlike RemoveFile, which raises FileNotFound for a missing file (see DeleteMissingFile),
    // DeleteFileQuietly raises nothing.
    DeleteFileQuietly(file); // gone already: says nothing
    EXPECT_FALSE(CurrentFolder().empty());
}

} // namespace
} // namespace trackmint
