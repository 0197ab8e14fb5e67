#include "split/split_engine.h"

#include "app/progress_text.h"
#include "formats/md5.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "split/split_plan.h"
#include "text/texts.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <utility>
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
    return SplitPartNumber(ExtractFileName(request.InputPath), name);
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

// The start checks, and the plan of the parts when they pass.
std::optional<Refusal> CheckAndPlan(const SplitRequest& request, SplitLayout& layout) {
    if (request.InputPath.empty())
        return Refusal{Tr(Rs::please_load_a_split_file)};
    try {
        layout = PlanSplit(request, MeasureInput(request.InputPath));
    } catch (const std::exception& error) {
        // A missing input, or a request outside its ranges: nothing to plan with.
        return Refusal{error.what()};
    }
    if (const std::string output = OutputThatIsInput(request, layout); !output.empty())
        return Refusal{FormatTr(Rs::output_is_input, output)};
    return std::nullopt;
}

class Splitter final : public Job {
  public:
    Splitter(const SplitRequest& request, JobProgress& progress) : Job(progress), r_(request) {}

  private:
    std::optional<Refusal> CheckStart() override { return CheckAndPlan(r_, layout_); }

    void CloseQuietly() noexcept override {
        input_.CloseQuietly();
        part_.Discard();
    }

    void DoWork() override {
        if (r_.WriteLog) {
            log_.Open(r_.OutputFolder + kSplitLogName);
            log_.Write(Tr(Rs::start_splitting) + " " + r_.InputPath + Tr(Rs::_into_) +
                       r_.OutputFolder);
        }

        progress_.SetStatus(Tr(Rs::reading_file));
        log_.Write(Tr(Rs::reading_file));
        input_.Open(r_.InputPath, File::Mode::Read);

        progress_.SetBarRange(Bar::AllFiles, ClampToBar(layout_.PartCount));
        progress_.SetBarPosition(Bar::AllFiles, 1);
        progress_.SetBarPosition(Bar::CurrentFile, 0);

        std::vector<char> buffer(static_cast<std::size_t>(std::clamp<std::int64_t>(
            layout_.PartSize, 1, static_cast<std::int64_t>(kCopyBlockSize))));
        std::optional<Md5> wholeMd5, partMd5;
        std::vector<std::string> partHashes;
        SeeBytes seeBytes;
        if (r_.Digests) {
            *r_.Digests = {};
            wholeMd5.emplace();
            partMd5.emplace();
            seeBytes = [&](const char* bytes, std::size_t count) {
                wholeMd5->Update(bytes, count);
                partMd5->Update(bytes, count);
            };
        }
        for (std::int64_t i = 1; i <= layout_.PartCount; ++i) {
            if (Aborted())
                break;
            progress_.PumpEvents();
            progress_.SetBarRange(Bar::CurrentFile, BarBlocks(layout_.PartSize));
            progress_.SetBarPosition(Bar::CurrentFile, 0);
            progress_.SetStatus(Tr(Rs::splitting_file) + Numbered(i, layout_.PartCount));

            const std::string name = SplitPartName(r_.InputPath, i);
            log_.Write(Tr(Rs::start_splitting) + " " + name + Numbered(i, layout_.PartCount));
            part_.Create(r_.OutputFolder + name);

            // Reads past the end of the input return fewer bytes or none: the part that
            // reaches the end is shorter and later parts stay empty.
            if (CopyWhileResponsive(input_, part_.Stream(), layout_.PartSize, buffer, seeBytes)
                    .aborted) {
                // A part cut short by the abort is not left to pass for a whole one.
                part_.Discard();
                break;
            }
            CommitWhileResponsive(part_);
            if (partMd5)
                partHashes.push_back(Md5::HashText(partMd5->Final()));
            progress_.StepBar(Bar::AllFiles);
            log_.Write(Tr(Rs::_file_) + name + " " + Tr(Rs::splitted));
        }
        input_.Close();
        if (Aborted())
            return;
        RemoveStaleParts();
        if (r_.Digests) {
            r_.Digests->Parts = std::move(partHashes);
            r_.Digests->Whole = Md5::HashText(wholeMd5->Final());
        }
    }

    // Parts numbered after the last one, left by an earlier split of a file of the same name
    // into more parts, would join with the new ones into a wrong file: the run of them that
    // follows the new parts is removed, and the user told.
    void RemoveStaleParts() {
        std::vector<std::string> removed;
        for (std::int64_t i = layout_.PartCount + 1;; ++i) {
            const std::string path = r_.OutputFolder + SplitPartName(r_.InputPath, i);
            if (!FileExists(path) || !DeleteFileQuietly(path))
                break;
            removed.push_back(SplitPartName(r_.InputPath, i));
        }
        if (removed.empty())
            return;
        const std::string note = FormatTr(Rs::stale_parts_removed, std::to_string(removed.size()),
                                          removed.front(), removed.back());
        log_.Write(note);
        result_.Notes.push_back(note);
    }

    const SplitRequest& r_;
    SplitLayout layout_;
    File input_;
    OutputFile part_;
};

} // namespace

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

std::int64_t SplitPartNumber(std::string_view inputName, std::string_view fileName) {
    const std::string stem = std::string(inputName) + ".";
    if (fileName.size() <= stem.size() || fileName.compare(0, stem.size(), stem) != 0)
        return 0;
    const std::string digits(fileName.substr(stem.size()));
    if (!IsAllDigits(digits) || digits.size() > 18)
        return 0;
    const std::int64_t number = std::stoll(digits);
    return number > 0 && SplitPartName(inputName, number) == fileName ? number : 0;
}

std::optional<Refusal> CheckSplitStart(const SplitRequest& request) {
    SplitLayout layout;
    return CheckAndPlan(request, layout);
}

JobResult SplitPlainFile(const SplitRequest& request, JobProgress& progress) {
    Splitter splitter(request, progress);
    return splitter.Run();
}

} // namespace trevo
