/*
 * Prepares split parts for tests in two ways. SplitIntoParts runs the real engine on a request
 * from IntoParts, with a recording job control in place of a window. WriteParts makes up the parts
 * itself, which allows gaps in the numbering.
 */
#include "split_fixtures.h"

#include "lof_fixtures.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "recording_job_control.h"
#include "split/split_engine.h"

#include <gtest/gtest.h>

namespace trevo::test {

SplitRequest IntoParts(const std::string& inputPath, const std::string& folder, int parts) {
    SplitRequest request;
    request.InputPath = inputPath;
    request.OutputFolder = folder;
    request.Mode = SplitMode::IntoParts;
    request.PartsWanted = parts;
    return request;
}

std::string SplitIntoParts(const std::string& inputPath, const std::string& folder, int parts,
                           bool manifest) {
    SplitRequest request = IntoParts(inputPath, folder, parts);
    request.Manifest = manifest;
    RecordingJobControl jc;
    // EXPECT_EQ does not leave the function, so the path is returned even when the split failed.
    EXPECT_EQ(SplitPlainFile(request, jc.SplitSlot()).Outcome, JobOutcome::Finished);
    const std::string name = ExtractFileName(inputPath);
    return folder + SplitPartName(name, 1, PartNumberWidth(parts));
}

void WriteParts(TempDir& dir, const std::string& base, const std::vector<std::int64_t>& sizes) {
    // Sizes {5, -1, 3} write parts 1 and 3; the one left out still counts for the number width.
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] >= 0)
            dir.Write(SplitPartName(base, static_cast<std::int64_t>(i + 1),
                                    PartNumberWidth(static_cast<std::int64_t>(sizes.size()))),
                      PatternBytes(static_cast<std::size_t>(sizes[i]), unsigned(i + 1)));
}

} // namespace trevo::test
