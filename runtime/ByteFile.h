#pragma once

#include "runtime/UniqueHandle.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace trackmint {

// What tells one state of a file from the next: which file it is (device and
// inode, or volume and file index on Windows), its size, the time its data
// were last written and the time the file last changed at all (POSIX ctime,
// Windows ChangeTime), which no program can set back. A file swapped in by a
// rename is another file; one rewritten in place with its size and
// modification time put back has a new change time.
struct FileStamp
{
    int64_t Size = 0;
    int64_t Modified = 0; // in the system's own unit
    int64_t Changed = 0;  // in the same unit
    uint64_t Device = 0;
    uint64_t Inode = 0;

    bool operator==(const FileStamp&) const = default;
};

// An existing file opened for reading only, read through a buffer so that
// single-byte reads do not cost a system call each. Closed by its destructor.
class InputFile
{
public:
    explicit InputFile(std::string path);
    // Takes over a handle opened for reading; path is for messages.
    InputFile(UniqueHandle handle, std::string path);
    ~InputFile() = default;
    InputFile(InputFile&& other) noexcept = default;
    InputFile& operator=(InputFile&& other) noexcept = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Raises "Read beyond end of file" at the end.
    uint8_t ReadByte();
    // Reads exactly size bytes or raises "Read beyond end of file".
    void Read(std::byte* data, size_t size);
    // Reads up to size bytes; 0 only at the end of the file.
    size_t ReadSome(std::byte* data, size_t size);

    void Seek(int64_t position);
    int64_t Position() const noexcept { return m_position; }
    int64_t Size() const;
    // Identity, size and times, to tell whether the file changed.
    FileStamp Stamp() const;
    void Close();

    bool IsOpen() const noexcept { return m_handle.IsValid(); }
    const std::string& Path() const noexcept { return m_path; }
    NativeHandle Handle() const noexcept { return m_handle.Get(); }

private:
    bool Fill();

    std::string m_path;
    UniqueHandle m_handle;
    std::unique_ptr<std::byte[]> m_buffer;
    size_t m_begin = 0; // next unread byte of the buffer
    size_t m_end = 0;   // bytes held in the buffer
    int64_t m_position = 0;
};

// A file created, or truncated, for writing through a buffer. Close() flushes
// and reports every failure; the destructor only releases the handle, so an
// abandoned file never hides an error by half-writing itself.
class OutputFile
{
public:
    enum class Mode {
        CreateOrTruncate,
        CreateNew, // fails when the name is taken
        // As CreateNew, and readable by its owner only (POSIX) until it is
        // given its mode.
        CreateNewPrivate,
    };

    explicit OutputFile(std::string path, Mode mode = Mode::CreateOrTruncate);
    // Takes over a handle opened for writing; path is for messages.
    OutputFile(UniqueHandle handle, std::string path);
    ~OutputFile() = default;
    OutputFile(OutputFile&& other) noexcept = default;
    OutputFile& operator=(OutputFile&& other) noexcept = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void WriteByte(uint8_t value);
    void Write(const std::byte* data, size_t size);
    // Hands the buffered bytes to the system.
    void Flush();
    // Flushes and asks the system to put the data on the disk.
    void Sync();
    // Once WritebackStep more bytes have reached the system, asks it to
    // start putting them on the disk without waiting, so that a Sync at the
    // end of a long write finds less left to do. Only a hint: nothing is
    // reported here, a failure shows at Sync.
    void StartWriteback();
    static constexpr int64_t WritebackStep = int64_t{8} << 20;
    int64_t Position() const noexcept { return m_position; }
    void Close();

    bool IsOpen() const noexcept { return m_handle.IsValid(); }
    const std::string& Path() const noexcept { return m_path; }
    // The handle, for copies made by the system; Flush() first.
    NativeHandle Handle() const noexcept { return m_handle.Get(); }
    // Tells the file that the system wrote size bytes through Handle().
    void AdvanceAfterDirectWrite(int64_t size) noexcept { m_position += size; }

private:
    std::string m_path;
    UniqueHandle m_handle;
    std::unique_ptr<std::byte[]> m_buffer;
    size_t m_used = 0;
    int64_t m_position = 0;
    int64_t m_writtenBack = 0; // where the last StartWriteback left off
};

// The process's standard output as a file to write to, through a handle of
// its own (the stream's buffers are not involved); path names it in messages.
OutputFile StandardOutputFile(std::string path);

// Copies length bytes of from, starting at begin, to the end of to, in pieces
// of at most 1 MiB (by the kernel where it can). Raises "Read beyond end of
// file" when from ends first. betweenPieces, when given, is called before
// every piece but the first, so that a long copy can be stopped by what it
// throws.
void CopyRange(InputFile& from, int64_t begin, int64_t length, OutputFile& to,
               const std::function<void()>& betweenPieces = {});

} // namespace trackmint
