// The job reader on arbitrary text: no crash, no hang, nothing but JobError
// for a job it refuses, and a job it takes writes out as text that reads
// back to the same job.

#include "fuzz/FuzzSupport.h"
#include "state/Job.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace trackmint;
    // Absolute, so that reading it back does not depend on the working folder.
    const std::string jobPath = "/jobs/fuzz.lvkjob";
    Job job;
    try {
        job = ParseJob(std::string_view(reinterpret_cast<const char*>(data), size), jobPath);
    } catch (const JobError&) {
        return 0;
    }
    Job again;
    try {
        again = ParseJob(JobText(job, jobPath), jobPath);
    } catch (const JobError&) {
        fuzz::Fail("a job that was read is refused once written");
    }
    if (!(again == job))
        fuzz::Fail("a job written and read back differs");
    return 0;
}
