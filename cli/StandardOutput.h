#pragma once

#include <array>
#include <iosfwd>
#include <streambuf>

namespace trackmint {

// The process's standard output as a stream buffer that keeps the reason of
// the first failed write: a plain std::cout only says that one failed, and
// after that even the error number is gone. Once a write has failed, the
// rest is dropped.
class StandardOutput : public std::streambuf
{
public:
    StandardOutput();
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // The error number of the first write that failed, or 0.
    int Error() const { return m_error; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Drain();

    std::array<char, 64 * 1024> m_buffer{};
    int m_error = 0;
};

// Flushes out, the stream over output, and returns status, unless a write
// failed: a closed pipe then ends the program quietly, as SIGPIPE would have
// (ExitBrokenPipe); any other failure is reported on err as
// "trackmint-cli: standard output: TEXT" (ExitPackError).
int FinishOutput(std::ostream& out, const StandardOutput& output, std::ostream& err, int status);

} // namespace trackmint
