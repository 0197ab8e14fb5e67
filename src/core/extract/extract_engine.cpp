#include "extract/extract_engine.h"

#include "app/progress_text.h"
#include "extract/lofix_reader.h"
#include "formats/hash_file.h"
#include "formats/lof_format.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "text/texts.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace trevo {
namespace {

class Extraction final : public Job {
  public:
    Extraction(const ExtractRequest& request, JobProgress& progress, ExtractReport& report)
        : Job(progress), r_(request), report_(report) {}

  private:
    std::optional<Refusal> CheckStart() override { return CheckExtractStart(r_); }
    void DoWork() override;
    void CloseQuietly() noexcept override {
        target_.CloseQuietly();
        data_.CloseQuietly();
    }

    void Info(const std::string& line) { report_.AddInfoLine(line); }
    void ExtractEntry(std::size_t k);
    void CheckHashes();

    const ExtractRequest& r_;
    ExtractReport& report_;

    File data_;
    File target_;
    std::vector<TFileIndex> entries_;
    std::vector<char> buffer_;
    // Bytes of the data area not yet taken. A LOFx's data area ends where its index
    // begins, so index bytes never end up in a target.
    std::int64_t dataLeft_ = std::numeric_limits<std::int64_t>::max();
};

void Extraction::DoWork() {
    report_.ClearInfo();
    if (r_.WriteLog) {
        log_.Open(ExtractionLogPath(r_.OutputFolder));
        log_.Write(Tr(Rs::start_extracting) + r_.Path + Tr(Rs::_into_) + r_.OutputFolder);
    }

    const ContainerKind kind = KindOfPath(r_.Path);
    const bool lofi = kind == ContainerKind::Lofi;
    const std::string reading = Tr(lofi ? Rs::reading_lofi : Rs::reading_lofx);
    progress_.SetStatus(reading);
    log_.Write(reading);
    entries_ = ReadLOFixIndex(r_.Path, [this] { progress_.PumpEvents(); });
    log_.Write(Tr(lofi ? Rs::ended_reading_lofi : Rs::ended_reading_lofx));

    if (Aborted())
        return;
    data_.Open(DataFileOf(r_.Path), File::Mode::Read);
    if (kind == ContainerKind::Lofx) {
        dataLeft_ = LocateIndex(data_, kind).start;
        data_.Seek(0);
    }
    const std::size_t n = entries_.size();
    progress_.SetBarRange(Bar::AllFiles, ClampToBar(static_cast<std::int64_t>(n)));
    progress_.SetBarPosition(Bar::AllFiles, 1);
    progress_.SetBarPosition(Bar::CurrentFile, 0);
    for (std::size_t k = 1; k <= n; ++k) {
        if (Aborted())
            break;
        progress_.PumpEvents();
        ExtractEntry(k);
    }
    data_.Close();
    if (!Aborted() && r_.CheckHashes)
        CheckHashes();
}

void Extraction::ExtractEntry(std::size_t k) {
    const TFileIndex& entry = entries_[k - 1];
    const std::string name = entry.NameText();
    const std::size_t n = entries_.size();

    progress_.SetBarRange(Bar::CurrentFile, BarBlocks(entry.FileSize));
    progress_.SetBarPosition(Bar::CurrentFile, 0);
    progress_.SetStatus(Tr(Rs::extracting_file) + Numbered(k, n));
    log_.Write(Tr(Rs::start_extracting) + name + Numbered(k, n));

    target_.Open(ExtractTargetPath(r_.OutputFolder, k, name), File::Mode::Create);

    const std::int64_t promised = std::max<std::int64_t>(entry.FileSize, 0);
    const std::int64_t want = std::min(promised, dataLeft_);
    std::int64_t copied = 0;
    bool stopped = false;
    if (want > 0) {
        if (buffer_.empty())
            buffer_.resize(kCopyBlockSize);
        progress_.PumpEvents();
        copied = CopyBytes(data_, target_, want, buffer_, [&](std::int64_t done) {
            progress_.SetBarPosition(Bar::CurrentFile, BarBlocks(done));
            if (Aborted()) {
                stopped = true;
                return false;
            }
            if (done < want)
                progress_.PumpEvents();
            return true;
        });
    }
    dataLeft_ -= copied;
    target_.Close();
    progress_.StepBar(Bar::AllFiles);

    Info(name + Numbered(k, n) + " " + Tr(Rs::extracted));
    log_.Write(Tr(Rs::_file_) + name + " " + Tr(Rs::extracted));
    // A target cut by the abort is expected to be partial; one that the data file could
    // not fill is not, and says so, since nothing else would without a stored hash.
    if (!stopped && copied < promised) {
        const std::string line = FormatTr(Rs::target_short, ExtractTargetName(k, name),
                                          std::to_string(copied), std::to_string(promised));
        Info(line);
        log_.Write(line);
    }
}

void Extraction::CheckHashes() {
    const std::size_t n = entries_.size();
    Info(Tr(Rs::checking_hashes));
    progress_.SetBarRange(Bar::CurrentFile, ClampToBar(static_cast<std::int64_t>(n)));
    progress_.SetBarPosition(Bar::CurrentFile, 0);
    for (std::size_t k = 1; k <= n; ++k) {
        progress_.PumpEvents();
        progress_.StepBar(Bar::CurrentFile);
        const TFileIndex& entry = entries_[k - 1];
        const std::string stored = entry.HashText();
        if (stored == kNoHash) {
            Info(Tr(Rs::can_not_check_the_hash));
            log_.Write(Tr(Rs::can_not_check_the_hash));
            continue;
        }
        const std::string name = entry.NameText();
        progress_.SetStatus(Tr(Rs::hashing) + " " + std::to_string(k) + Tr(Rs::_of_) +
                            std::to_string(n));
        log_.Write(Tr(Rs::calculating_hash_key_for_the_file) + name + Numbered(k, n));
        const auto digest = HashWhileResponsive(ExtractTargetPath(r_.OutputFolder, k, name));
        if (!digest)
            break;
        const std::string verdict =
            Tr(stored == *digest ? Rs::correct_hash_for : Rs::wrong_hash_for) + name;
        Info(verdict);
        log_.Write(verdict);
        Info(Tr(Rs::lofi_hash) + stored);
        Info(Tr(Rs::extracted_file_hash) + *digest);
        log_.Write(Tr(Rs::lofi_hash) + stored + " - " + Tr(Rs::extracted_file_hash) + *digest);
    }
}

} // namespace

std::string ExtractionOutputFolder(const std::string& outputPathText, const std::string& path) {
    if (!outputPathText.empty())
        return outputPathText;
    const std::string folder = ExtractFilePath(path);
    if (folder.empty())
        return std::string(".") + kPathDelimiter;
    return IncludeTrailingDelimiter(folder);
}

std::string ExtractTargetName(std::size_t k, const std::string& name) {
    const std::size_t cut = name.find_last_of("/\\");
    return "[" + std::to_string(k) + "]" + (cut == std::string::npos ? name : name.substr(cut + 1));
}

std::string ExtractTargetPath(const std::string& outputFolder, std::size_t k,
                              const std::string& name) {
    return outputFolder + ExtractTargetName(k, name);
}

std::string ExtractionLogPath(const std::string& outputFolder) {
    return outputFolder + "Extraction.log";
}

std::optional<Refusal> CheckExtractStart(const ExtractRequest& request) {
    const std::string& path = request.Path;
    if (path.empty())
        return Refusal{Tr(Rs::please_load_a_lofix_file)};
    const ContainerKind kind = KindOfPath(path);
    if (kind == ContainerKind::None)
        return Refusal{};
    const std::string dataPath = DataFileOf(path);
    if (kind == ContainerKind::Lofi && !FileExists(dataPath))
        return Refusal{FormatTr(Rs::lof_file_not_found, dataPath)};

    const std::string& folder = request.OutputFolder;
    // An output that is the container or its data file would destroy what is being read.
    const auto isInput = [&](const std::string& output) {
        return SameFile(output, path) || SameFile(output, dataPath);
    };
    if (request.WriteLog && isInput(ExtractionLogPath(folder)))
        return Refusal{FormatTr(Rs::output_is_input, ExtractionLogPath(folder))};
    std::vector<TFileIndex> entries;
    try {
        entries = ReadLOFixIndex(path);
    } catch (const FileError&) {
        // The engine reads the index again and reports the failure in its own course.
    }
    for (std::size_t k = 1; k <= entries.size(); ++k) {
        const std::string target = ExtractTargetPath(folder, k, entries[k - 1].NameText());
        if (isInput(target))
            return Refusal{FormatTr(Rs::output_is_input, target)};
    }
    return std::nullopt;
}

JobResult ExtractLOFix(const ExtractRequest& request, JobProgress& progress,
                       ExtractReport& report) {
    Extraction extraction(request, progress, report);
    return extraction.Run();
}

} // namespace trevo
