// The resume file kept beside an unfinished download: read at the next try, its address
// compared with the offer's and its validator repeated in If-Range. Any bytes must read as
// nothing or as both fields, never a crash or a stall.
#include "fuzz_support.h"

#include "services/resumable_download.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::start(fuzzing::App::Core);
    const std::optional<kelto_update::ResumeInfo> info =
        kelto_update::parseResumeInfo(fuzzing::bytes(data, size));
    if (info && (info->url.isEmpty() || info->validator.isEmpty())) {
        std::abort(); // a half record would resume against nothing
    }
    return 0;
}
