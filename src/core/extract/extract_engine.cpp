#include "extract/extract_engine.h"

#include "app/file_io.h"
#include "app/operation_log.h"
#include "app/platform_text.h"
#include "app/progress_text.h"
#include "desktop/texts.h"
#include "extract/lofix_reader.h"
#include "formats/hash_file.h"
#include "formats/lof_format.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <vector>

namespace trevo {
namespace {

void AddInfo(const ExtractReport& report, const std::string& line) {
    if (report.addInfoLine)
        report.addInfoLine(line);
}

// Runs the extraction proper; the caller owns the files so that it can close them after
// a failure.
class Extraction {
  public:
    Extraction(const std::string& path, const std::string& outputFolder, bool writeLog,
               bool checkHashes, JobControl& jc, const ExtractReport& report)
        : path_(path), folder_(outputFolder), writeLog_(writeLog), checkHashes_(checkHashes),
          jc_(jc), report_(report) {}

    void Run();
    void CloseAfterFailure(const std::exception_ptr& error) noexcept;

  private:
    bool Aborted() const { return jc_.IsAbortRequested(JobSlot::Split); }
    void Info(const std::string& line) { AddInfo(report_, line); }
    void ExtractEntry(std::size_t k);
    void CheckHashes();

    const std::string& path_;
    const std::string& folder_;
    const bool writeLog_;
    const bool checkHashes_;
    JobControl& jc_;
    const ExtractReport& report_;

    OperationLog log_;
    File data_;
    File target_;
    std::vector<TFileIndex> entries_;
    std::vector<char> buffer_;
    // Bytes of the data area not yet taken. A LOFx's data area ends where its index
    // begins, so index bytes never end up in a target.
    std::int64_t dataLeft_ = std::numeric_limits<std::int64_t>::max();
};

void Extraction::Run() {
    if (report_.clearInfo)
        report_.clearInfo();
    if (writeLog_) {
        log_.Open(ExtractionLogPath(folder_));
        log_.Write(Tr(Rs::start_extracting) + path_ + Tr(Rs::_into_) + folder_);
    }

    const ContainerKind kind = KindOfPath(path_);
    const bool lofi = kind == ContainerKind::Lofi;
    const std::string reading = Tr(lofi ? Rs::reading_lofi : Rs::reading_lofx);
    jc_.SetStatus(reading);
    log_.Write(reading);
    entries_ = ReadLOFixIndex(path_, jc_);
    log_.Write(Tr(lofi ? Rs::ended_reading_lofi : Rs::ended_reading_lofx));

    if (!Aborted()) {
        data_.Open(DataFileOf(path_), File::Mode::Read);
        if (kind == ContainerKind::Lofx) {
            dataLeft_ = LocateIndex(data_, kind).start;
            data_.Seek(0);
        }
        const std::size_t n = entries_.size();
        jc_.SetBarRange(Bar::AllFiles, ClampToBar(static_cast<std::int64_t>(n)));
        jc_.SetBarPosition(Bar::AllFiles, 1);
        jc_.SetBarPosition(Bar::CurrentFile, 0);
        for (std::size_t k = 1; k <= n; ++k) {
            if (Aborted())
                break;
            jc_.PumpEvents();
            ExtractEntry(k);
        }
        data_.Close();
        if (!Aborted() && checkHashes_)
            CheckHashes();
    }

    log_.Write(jc_.FinishJob(JobSlot::Split));
    log_.Close();
}

void Extraction::ExtractEntry(std::size_t k) {
    const TFileIndex& entry = entries_[k - 1];
    const std::string name = entry.NameText();
    const std::size_t n = entries_.size();

    jc_.SetBarRange(Bar::CurrentFile, BarBlocks(entry.FileSize));
    jc_.SetBarPosition(Bar::CurrentFile, 0);
    jc_.SetStatus(Tr(Rs::extracting_file) + Numbered(k, n));
    log_.Write(Tr(Rs::start_extracting) + name + Numbered(k, n));

    target_.Open(ExtractTargetPath(folder_, k, name), File::Mode::Create);

    const std::int64_t promised = std::max<std::int64_t>(entry.FileSize, 0);
    const std::int64_t want = std::min(promised, dataLeft_);
    std::int64_t copied = 0;
    bool stopped = false;
    if (want > 0) {
        if (buffer_.empty())
            buffer_.resize(kCopyBlockSize);
        jc_.PumpEvents();
        copied = CopyBytes(data_, target_, want, buffer_, [&](std::int64_t done) {
            jc_.SetBarPosition(Bar::CurrentFile, BarBlocks(done));
            if (Aborted()) {
                stopped = true;
                return false;
            }
            if (done < want)
                jc_.PumpEvents();
            return true;
        });
    }
    dataLeft_ -= copied;
    target_.Close();
    jc_.StepBar(Bar::AllFiles);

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
    jc_.SetBarRange(Bar::CurrentFile, ClampToBar(static_cast<std::int64_t>(n)));
    jc_.SetBarPosition(Bar::CurrentFile, 0);
    for (std::size_t k = 1; k <= n; ++k) {
        jc_.PumpEvents();
        jc_.StepBar(Bar::CurrentFile);
        const TFileIndex& entry = entries_[k - 1];
        const std::string stored = entry.HashText();
        if (stored == kNoHash) {
            Info(Tr(Rs::can_not_check_the_hash));
            log_.Write(Tr(Rs::can_not_check_the_hash));
            continue;
        }
        const std::string name = entry.NameText();
        jc_.SetStatus(Tr(Rs::hashing) + " " + std::to_string(k) + Tr(Rs::_of_) + std::to_string(n));
        log_.Write(Tr(Rs::calculating_hash_key_for_the_file) + name + Numbered(k, n));
        const auto digest = HashFile(ExtractTargetPath(folder_, k, name), jc_, JobSlot::Split);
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

void Extraction::CloseAfterFailure(const std::exception_ptr& error) noexcept {
    target_.CloseQuietly();
    data_.CloseQuietly();
    if (log_.IsOpen()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            try {
                log_.Write(e.what());
            } catch (...) {
                // The log itself may be what failed; the original error is the one to report.
            }
        } catch (...) {
        }
        log_.CloseQuietly();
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

LOFixStart CheckLOFixStart(const std::string& path, const std::string& outputPathText,
                           bool writeLog, JobControl& jc) {
    if (path.empty())
        return {false, Tr(Rs::please_load_a_lofix_file), {}};
    const ContainerKind kind = KindOfPath(path);
    if (kind == ContainerKind::None)
        return {false, {}, {}};
    const std::string dataPath = DataFileOf(path);
    if (kind == ContainerKind::Lofi && !FileExists(dataPath))
        return {false, FormatTr(Rs::lof_file_not_found, dataPath), {}};

    const std::string folder = ExtractionOutputFolder(outputPathText, path);
    // An output that is the container or its data file would destroy what is being read.
    const auto isInput = [&](const std::string& output) {
        return SameFile(output, path) || SameFile(output, dataPath);
    };
    if (writeLog && isInput(ExtractionLogPath(folder)))
        return {false, FormatTr(Rs::output_is_input, ExtractionLogPath(folder)), {}};
    std::vector<TFileIndex> entries;
    try {
        entries = ReadLOFixIndex(path, jc);
    } catch (const FileError&) {
        // The engine reads the index again and reports the failure in its own course.
    }
    for (std::size_t k = 1; k <= entries.size(); ++k) {
        const std::string target = ExtractTargetPath(folder, k, entries[k - 1].NameText());
        if (isInput(target))
            return {false, FormatTr(Rs::output_is_input, target), {}};
    }
    return {true, {}, folder};
}

LOFixStart StartLOFixExtraction(const std::string& path, const std::string& outputPathText,
                                bool writeLog, bool checkHashes, JobControl& jc,
                                const ExtractReport& report) {
    LOFixStart start = CheckLOFixStart(path, outputPathText, writeLog, jc);
    if (!start.start) {
        jc.CancelJob(JobSlot::Split);
        return start;
    }
    ExtractLOFix(path, start.outputFolder, writeLog, checkHashes, jc, report);
    return start;
}

void ExtractLOFix(const std::string& path, const std::string& outputFolder, bool writeLog,
                  bool checkHashes, JobControl& jc, const ExtractReport& report) {
    Extraction extraction(path, outputFolder, writeLog, checkHashes, jc, report);
    try {
        extraction.Run();
    } catch (...) {
        extraction.CloseAfterFailure(std::current_exception());
        AbandonJob(jc, JobSlot::Split);
        throw;
    }
}

} // namespace trevo
