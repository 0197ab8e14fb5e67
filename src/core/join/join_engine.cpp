#include "join/join_engine.h"

#include "app/progress_text.h"
#include "formats/hash_file.h"
#include "formats/lof_format.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "text/texts.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace trevo {
namespace {

struct JoinOutputs {
    std::string lof, lofi, lofx, log;
    explicit JoinOutputs(const JoinRequest& r)
        : lof(JoinLofPath(r)), lofi(LofiPathFor(lof)), lofx(LofxPathFor(lof)), log(lof + ".log") {}
};

class Joiner final : public Job {
  public:
    Joiner(const JoinRequest& request, JobProgress& progress)
        : Job(progress), r_(request), n_(request.Paths.size()) {}

  private:
    std::optional<Refusal> CheckStart() override { return CheckJoinStart(r_); }

    void DoWork() override {
        out_.emplace(r_);
        hashes_.assign(n_, std::string(kNoHash));
        buffer_.resize(kCopyBlockSize);
        if (r_.WriteLog) {
            log_.Open(out_->log);
            log_.Write(Tr(Rs::start_creating) + " " + out_->lof);
        }
        if (r_.Hashing)
            HashingPass();
        if (Aborted())
            return;
        JoinPass();
        // The outputs get their names only when complete: an aborted join leaves only its
        // log, and a set of the same name from an earlier join stays as it was.
        if (Aborted()) {
            lof_.Discard();
            lofi_.Discard();
        } else if (r_.MakeLOFx) {
            AssembleLofx();
        } else {
            lofi_.Commit();
            lof_.Commit();
        }
    }

    void CloseQuietly() noexcept override {
        source_.CloseQuietly();
        lofi_.Discard();
        lof_.Discard();
    }

    void HashingPass() {
        progress_.SetBarRange(Bar::CurrentFile, static_cast<std::int32_t>(n_));
        progress_.SetBarPosition(Bar::CurrentFile, 0);
        for (std::size_t k = 1; k <= n_; ++k) {
            const std::string& path = r_.Paths[k - 1];
            progress_.PumpEvents();
            progress_.StepBar(Bar::CurrentFile);
            log_.Write(Tr(Rs::calculating_hash_key_for_the_file) + path + Numbered(k, n_));
            progress_.SetStatus(Tr(Rs::hashing) + " " + std::to_string(k) + Tr(Rs::_of_) +
                                std::to_string(n_));
            const auto hash = HashWhileResponsive(path);
            if (!hash)
                return;
            hashes_[k - 1] = *hash;
            log_.Write(Tr(Rs::the_file) + path + Tr(Rs::_has_hash_key_) + *hash);
        }
    }

    void JoinPass() {
        // With LOFx on, the data is written where the LOFx will be and the index beside it,
        // under temporary names only: no LOF or LOFi of the set's name is touched.
        lof_.Create(r_.MakeLOFx ? out_->lofx : out_->lof);
        lofi_.Create(out_->lofi);
        progress_.SetBarRange(Bar::AllFiles, static_cast<std::int32_t>(n_));
        progress_.SetBarPosition(Bar::AllFiles, 1);
        progress_.SetBarPosition(Bar::CurrentFile, 0);
        for (std::size_t k = 1; k <= n_; ++k) {
            if (Aborted())
                break;
            progress_.PumpEvents();
            JoinOne(k);
        }
    }

    void JoinOne(std::size_t k) {
        const std::string& path = r_.Paths[k - 1];
        // The size comes from the open file, so the entry describes exactly the file whose
        // bytes are copied next.
        source_.Open(path, File::Mode::Read);
        const std::int64_t size = source_.Size();
        const TFileIndex entry = MakeEntry(path, size, hashes_[k - 1]);
        const std::string name = entry.NameText();

        progress_.SetStatus(Tr(Rs::creating_lofi));
        log_.Write(Tr(Rs::start_creating_lofi_part_for) + name + Numbered(k, n_));
        WriteEntry(lofi_.Stream(), entry);
        log_.Write(Tr(Rs::lofi_part_for) + name + Tr(Rs::_created));

        progress_.SetStatus(Tr(Rs::creating_lof));
        log_.Write(Tr(Rs::start_creating_lof_part_for) + name + Numbered(k, n_));
        progress_.SetBarRange(Bar::CurrentFile, BarBlocks(size));
        progress_.SetBarPosition(Bar::CurrentFile, 0);
        // Exactly the size the entry states: a file that grew gives its first bytes only.
        const std::int64_t copied =
            CopyBytes(source_, lof_.Stream(), size, buffer_, [&](std::int64_t done) {
                progress_.SetBarPosition(Bar::CurrentFile, BarBlocks(done));
                progress_.PumpEvents();
                return !Aborted();
            });
        if (copied < size && !Aborted())
            throw FileError(path, FormatTr(Rs::source_changed, std::to_string(size)));
        log_.Write(Tr(Rs::lof_part_for) + name + Tr(Rs::_created));
        source_.Close();
        progress_.StepBar(Bar::AllFiles);
    }

    // The index and the trailer are appended to the data; the LOFx then gets its name.
    void AssembleLofx() {
        log_.Write(Tr(Rs::start_creating_lofx));
        File& index = lofi_.Stream();
        File& lofx = lof_.Stream();
        const std::int64_t indexLength = index.Size();
        index.Seek(0);
        lofx.Seek(lofx.Size());
        const std::int64_t copied = CopyBytes(index, lofx, indexLength, buffer_, [&](std::int64_t) {
            progress_.PumpEvents();
            return true;
        });
        if (copied != indexLength)
            throw FileError(out_->lofi, FormatTr(Rs::source_changed, std::to_string(indexLength)));
        unsigned char trailer[kTrailerSize];
        auto value = static_cast<std::uint64_t>(indexLength);
        for (auto& byte : trailer) {
            byte = static_cast<unsigned char>(value & 0xFF);
            value >>= 8;
        }
        lofx.Write(trailer, sizeof trailer);
        lof_.Commit();
        lofi_.Discard();
        log_.Write(Tr(Rs::lofx_created));
    }

    const JoinRequest& r_;
    std::size_t n_;
    std::optional<JoinOutputs> out_;
    std::vector<std::string> hashes_;
    std::vector<char> buffer_;
    File source_;
    OutputFile lof_;  // the LOF, or with LOFx on the LOFx being made
    OutputFile lofi_; // the LOFi, or with LOFx on the index until it is appended
};

} // namespace

std::string JoinLofPath(const JoinRequest& request) {
    if (!request.OutputBase.empty())
        return LofPathFor(request.OutputBase);
    return request.Paths.empty() ? std::string() : LofPathFor(request.Paths.front());
}

std::optional<Refusal> CheckJoinStart(const JoinRequest& request) {
    if (request.Paths.empty())
        return Refusal{Tr(Rs::please_load_some_files)};
    const JoinOutputs out(request);
    std::vector<const std::string*> outputs;
    if (request.MakeLOFx) {
        outputs.push_back(&out.lofx);
    } else {
        outputs.push_back(&out.lof);
        outputs.push_back(&out.lofi);
    }
    if (request.WriteLog)
        outputs.push_back(&out.log);
    // An output is one of the inputs when both name the same place, also before the output
    // exists, or when an existing output is the same file under another name (a hard link).
    std::vector<std::string> normalOutputs;
    std::vector<bool> existing;
    for (const std::string* output : outputs) {
        normalOutputs.push_back(NormalPath(*output));
        existing.push_back(FileExists(*output));
    }
    for (const std::string& input : request.Paths) {
        const std::string normalInput = NormalPath(input);
        for (std::size_t i = 0; i < outputs.size(); ++i)
            if (SameNormalPath(normalInput, normalOutputs[i]) ||
                (existing[i] && SameFile(*outputs[i], input)))
                return Refusal{FormatTr(Rs::output_is_input, *outputs[i])};
    }
    return std::nullopt;
}

JobResult JoinFiles(const JoinRequest& request, JobProgress& progress) {
    Joiner joiner(request, progress);
    return joiner.Run();
}

} // namespace trevo
