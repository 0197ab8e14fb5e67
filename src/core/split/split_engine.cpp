#include "split/split_engine.h"

#include "app/operation_log.h"
#include "app/platform_text.h"
#include "app/progress_text.h"
#include "desktop/texts.h"
#include "split/split_plan.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <vector>

namespace trevo {
namespace {

// The size of the input by name. A missing input has no size to plan with: opening it then
// raises the system's own reason (no such file, a folder, no permission).
std::int64_t MeasureInput(const std::string& path) {
    const std::int64_t size = FileSizeOf(path);
    if (size >= 0)
        return size;
    File probe(path, File::Mode::Read);
    return probe.Size(); // it appeared in the meantime
}

std::string PartPath(const SplitRequest& request, std::int64_t number) {
    return request.OutputFolder + SplitPartName(request.InputPath, number);
}

// The part number that a file name in the output folder stands for, or 0 when the name is
// not one of this input's part names.
std::int64_t PartNumberOf(const SplitRequest& request, const std::string& name) {
    const std::string stem = ExtractFileName(request.InputPath) + ".";
    if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0)
        return 0;
    const std::string digits = name.substr(stem.size());
    if (!IsAllDigits(digits) || digits.size() > 18)
        return 0;
    const std::int64_t number = std::stoll(digits);
    return number > 0 && SplitPartName(request.InputPath, number) == name ? number : 0;
}

// The output that is the input file itself, or empty. Only a file that exists can be the
// input, so the folder is listed once instead of looking up every part name: a split into
// millions of parts starts as fast as one into three.
std::string OutputThatIsInput(const SplitRequest& request, const SplitLayout& layout) {
    if (request.WriteLog) {
        const std::string logPath = request.OutputFolder + kSplitLogName;
        if (SameFile(logPath, request.InputPath))
            return logPath;
    }
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(ToPath(request.OutputFolder), ec)) {
        const std::int64_t number = PartNumberOf(request, PathToUtf8(entry.path().filename()));
        if (number == 0 || number > layout.PartCount)
            continue;
        const std::string path = PartPath(request, number);
        if (SameFile(path, request.InputPath))
            return path;
    }
    // A folder that cannot be listed holds nothing we could overwrite; creating the first
    // part there reports the folder's own error.
    return {};
}

struct CheckedRequest {
    SplitLayout layout;
    std::string refusedOutput; // an output that is the input; empty when there is none
};

CheckedRequest CheckRequest(const SplitRequest& request) {
    CheckedRequest checked;
    checked.layout = PlanSplit(request, MeasureInput(request.InputPath));
    checked.refusedOutput = OutputThatIsInput(request, checked.layout);
    return checked;
}

} // namespace

SplitRefused::SplitRefused(const std::string& outputPath, const std::string& message)
    : FileError(outputPath, message), message_(message) {}

SplitLayout PlanSplit(const SplitRequest& request, std::int64_t inputSize) {
    if (inputSize < 0)
        throw std::invalid_argument("split: negative input size");
    SplitLayout layout;
    layout.InputSize = inputSize;
    if (request.Mode == SplitMode::IntoParts) {
        if (request.PartsWanted < 1)
            throw std::invalid_argument("split: fewer than one part wanted");
        layout.PartSize = CeilDiv(inputSize, request.PartsWanted);
        layout.PartCount = request.PartsWanted;
    } else {
        if (request.SizeValue < 1 || request.UnitBytes < 1 ||
            request.UnitBytes > std::numeric_limits<std::int64_t>::max() / request.SizeValue)
            throw std::invalid_argument("split: part size out of range");
        layout.PartSize = request.UnitBytes * request.SizeValue;
        layout.PartCount = CeilDiv(inputSize, layout.PartSize);
    }
    return layout;
}

std::string SplitPartName(std::string_view inputPath, std::int64_t number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 3)
        digits.insert(0, 3 - digits.size(), '0');
    return ExtractFileName(inputPath) + "." + digits;
}

std::string SplitRefusal(const SplitRequest& request) {
    const CheckedRequest checked = CheckRequest(request);
    if (checked.refusedOutput.empty())
        return {};
    return FormatTr(Rs::output_is_input, checked.refusedOutput);
}

void SplitPlainFile(const SplitRequest& request, JobControl& jc) {
    OperationLog log;
    File input;
    File part;
    try {
        // Every check comes before the first file is created or emptied.
        const CheckedRequest checked = CheckRequest(request);
        if (!checked.refusedOutput.empty()) {
            throw SplitRefused(checked.refusedOutput,
                               FormatTr(Rs::output_is_input, checked.refusedOutput));
        }
        const SplitLayout& layout = checked.layout;

        if (request.WriteLog) {
            log.Open(request.OutputFolder + kSplitLogName);
            log.Write(Tr(Rs::start_splitting) + " " + request.InputPath + Tr(Rs::_into_) +
                      request.OutputFolder);
        }

        jc.SetStatus(Tr(Rs::reading_file));
        log.Write(Tr(Rs::reading_file));
        input.Open(request.InputPath, File::Mode::Read);

        jc.SetBarRange(Bar::AllFiles, ClampToBar(layout.PartCount));
        jc.SetBarPosition(Bar::AllFiles, 1);
        jc.SetBarPosition(Bar::CurrentFile, 0);

        std::vector<char> buffer(static_cast<std::size_t>(std::clamp<std::int64_t>(
            layout.PartSize, 1, static_cast<std::int64_t>(kCopyBlockSize))));
        for (std::int64_t i = 1; i <= layout.PartCount; ++i) {
            if (jc.IsAbortRequested(JobSlot::Split))
                break;
            jc.PumpEvents();
            jc.SetBarRange(Bar::CurrentFile, BarBlocks(layout.PartSize));
            jc.SetBarPosition(Bar::CurrentFile, 0);
            jc.SetStatus(Tr(Rs::splitting_file) + Numbered(i, layout.PartCount));

            const std::string name = SplitPartName(request.InputPath, i);
            log.Write(Tr(Rs::start_splitting) + " " + name + Numbered(i, layout.PartCount));
            part.Open(request.OutputFolder + name, File::Mode::Create);

            // Reads past the end of the input return fewer bytes or none: the part that
            // reaches the end is shorter and later parts stay empty.
            CopyBytes(input, part, layout.PartSize, buffer, [&](std::int64_t done) {
                jc.SetBarPosition(Bar::CurrentFile, BarBlocks(done));
                if (jc.IsAbortRequested(JobSlot::Split))
                    return false;
                jc.PumpEvents();
                return true;
            });

            part.Close();
            jc.StepBar(Bar::AllFiles);
            log.Write(Tr(Rs::_file_) + name + " " + Tr(Rs::splitted));
        }
        input.Close();

        const std::string finalText = jc.FinishJob(JobSlot::Split);
        log.Write(finalText);
        log.Close();
    } catch (const std::exception& error) {
        input.CloseQuietly();
        part.CloseQuietly();
        if (log.IsOpen()) {
            try {
                log.Write(error.what());
            } catch (...) {
                // The log itself may be what failed; the error raised below says why.
            }
            log.CloseQuietly();
        }
        AbandonJob(jc, JobSlot::Split);
        throw;
    }
}

} // namespace trevo
