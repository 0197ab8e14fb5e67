#include "join/join_engine.h"

#include "app/file_io.h"
#include "app/operation_log.h"
#include "app/platform_text.h"
#include "app/progress_text.h"
#include "desktop/texts.h"
#include "formats/hash_file.h"
#include "formats/lof_format.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace trevo {
namespace {

struct JoinOutputs {
    std::string lof, lofi, lofx, log;
    explicit JoinOutputs(const JoinRequest& r)
        : lof(LofPathFor(r.Paths.front())), lofi(LofiPathFor(lof)), lofx(LofxPathFor(lof)),
          log(lof + ".log") {}
};

// Everything one join has open, closed quietly when an error leaves the engine.
struct OpenFiles {
    OperationLog log;
    File lof, lofi, source, lofx;
    void CloseAllQuietly() {
        for (File* f : {&source, &lofi, &lof, &lofx})
            f->CloseQuietly();
    }
};

class Joiner {
  public:
    Joiner(const JoinRequest& request, JobControl& jc)
        : r_(request), jc_(jc), out_(request), n_(request.Paths.size()),
          hashes_(n_, std::string(kNoHash)), buffer_(kCopyBlockSize) {}

    void Run() {
        if (r_.WriteLog) {
            files_.log.Open(out_.log);
            files_.log.Write(Tr(Rs::start_creating) + " " + out_.lof);
        }
        if (r_.Hashing)
            HashingPass();
        if (!Aborted()) {
            JoinPass();
            // An abort during the join pass leaves the LOF and LOFi as they are; once the
            // LOFx step has begun it runs to its end, so its trailer always matches its index.
            if (r_.MakeLOFx && !Aborted())
                AssembleLofx();
        }
        const std::string text = jc_.FinishJob(JobSlot::Join);
        files_.log.Write(text);
        files_.log.Close();
    }

    void Fail(const std::exception& error) noexcept {
        files_.CloseAllQuietly();
        try {
            files_.log.Write(error.what());
        } catch (...) {
        }
        files_.log.CloseQuietly();
        AbandonJob(jc_, JobSlot::Join);
    }

  private:
    bool Aborted() const { return jc_.IsAbortRequested(JobSlot::Join); }

    void HashingPass() {
        jc_.SetBarRange(Bar::CurrentFile, static_cast<std::int32_t>(n_));
        jc_.SetBarPosition(Bar::CurrentFile, 0);
        for (std::size_t k = 1; k <= n_; ++k) {
            const std::string& path = r_.Paths[k - 1];
            jc_.PumpEvents();
            jc_.StepBar(Bar::CurrentFile);
            files_.log.Write(Tr(Rs::calculating_hash_key_for_the_file) + path + Numbered(k, n_));
            jc_.SetStatus(Tr(Rs::hashing) + " " + std::to_string(k) + Tr(Rs::_of_) +
                          std::to_string(n_));
            const auto hash = HashFile(path, jc_, JobSlot::Join);
            if (!hash)
                return;
            hashes_[k - 1] = *hash;
            files_.log.Write(Tr(Rs::the_file) + path + Tr(Rs::_has_hash_key_) + *hash);
        }
    }

    void JoinPass() {
        files_.lof.Open(out_.lof, File::Mode::Create);
        files_.lofi.Open(out_.lofi, File::Mode::Create);
        jc_.SetBarRange(Bar::AllFiles, static_cast<std::int32_t>(n_));
        jc_.SetBarPosition(Bar::AllFiles, 1);
        jc_.SetBarPosition(Bar::CurrentFile, 0);
        for (std::size_t k = 1; k <= n_; ++k) {
            if (Aborted())
                break;
            jc_.PumpEvents();
            JoinOne(k);
        }
        files_.lofi.Close();
        files_.lof.Close();
    }

    void JoinOne(std::size_t k) {
        const std::string& path = r_.Paths[k - 1];
        // The size comes from the open file, so the entry describes exactly the file whose
        // bytes are copied next.
        files_.source.Open(path, File::Mode::Read);
        const std::int64_t size = files_.source.Size();
        const TFileIndex entry = MakeEntry(path, size, hashes_[k - 1]);
        const std::string name = entry.NameText();

        jc_.SetStatus(Tr(Rs::creating_lofi));
        files_.log.Write(Tr(Rs::start_creating_lofi_part_for) + name + Numbered(k, n_));
        WriteEntry(files_.lofi, entry);
        files_.log.Write(Tr(Rs::lofi_part_for) + name + Tr(Rs::_created));

        jc_.SetStatus(Tr(Rs::creating_lof));
        files_.log.Write(Tr(Rs::start_creating_lof_part_for) + name + Numbered(k, n_));
        jc_.SetBarRange(Bar::CurrentFile, BarBlocks(size));
        jc_.SetBarPosition(Bar::CurrentFile, 0);
        // Exactly the size the entry states: a file that grew gives its first bytes only.
        const std::int64_t copied =
            CopyBytes(files_.source, files_.lof, size, buffer_, [&](std::int64_t done) {
                jc_.SetBarPosition(Bar::CurrentFile, BarBlocks(done));
                jc_.PumpEvents();
                return !Aborted();
            });
        if (copied < size && !Aborted())
            throw FileError(path, FormatTr(Rs::source_changed, std::to_string(size)));
        files_.log.Write(Tr(Rs::lof_part_for) + name + Tr(Rs::_created));
        files_.source.Close();
        jc_.StepBar(Bar::AllFiles);
    }

    void AssembleLofx() {
        files_.log.Write(Tr(Rs::start_creating_lofx));
        MoveFileReplacing(out_.lof, out_.lofx);
        files_.lofi.Open(out_.lofi, File::Mode::Read);
        const std::int64_t indexLength = files_.lofi.Size();
        files_.lofx.Open(out_.lofx, File::Mode::ReadWrite);
        files_.lofx.Seek(files_.lofx.Size());
        const std::int64_t copied =
            CopyBytes(files_.lofi, files_.lofx, indexLength, buffer_, [&](std::int64_t) {
                jc_.PumpEvents();
                return true;
            });
        if (copied != indexLength)
            throw FileError(out_.lofi, FormatTr(Rs::source_changed, std::to_string(indexLength)));
        unsigned char trailer[kTrailerSize];
        auto value = static_cast<std::uint64_t>(indexLength);
        for (auto& byte : trailer) {
            byte = static_cast<unsigned char>(value & 0xFF);
            value >>= 8;
        }
        files_.lofx.Write(trailer, sizeof trailer);
        files_.lofx.Close();
        files_.lofi.Close();
        DeleteFileQuietly(out_.lofi);
        files_.log.Write(Tr(Rs::lofx_created));
    }

    const JoinRequest& r_;
    JobControl& jc_;
    JoinOutputs out_;
    std::size_t n_;
    std::vector<std::string> hashes_;
    std::vector<char> buffer_;
    OpenFiles files_;
};

} // namespace

std::string JoinRefusal(const JoinRequest& request) {
    if (request.Paths.empty())
        return {};
    const JoinOutputs out(request);
    std::vector<const std::string*> outputs = {&out.lof, &out.lofi};
    if (request.MakeLOFx)
        outputs.push_back(&out.lofx);
    if (request.WriteLog)
        outputs.push_back(&out.log);
    for (const std::string* output : outputs) {
        // Only an output that exists already can be one of the inputs; asking once per
        // output keeps long lists cheap.
        if (!FileExists(*output))
            continue;
        for (const std::string& input : request.Paths)
            if (SameFile(*output, input))
                return FormatTr(Rs::output_is_input, *output);
    }
    return {};
}

void JoinFiles(const JoinRequest& request, JobControl& jc) {
    // The window checks both before it starts the job; the engine checks again so that no
    // caller can make it empty one of its own inputs.
    if (request.Paths.empty()) {
        AbandonJob(jc, JobSlot::Join);
        throw std::invalid_argument("JoinFiles: no files to join");
    }
    if (std::string refusal = JoinRefusal(request); !refusal.empty()) {
        AbandonJob(jc, JobSlot::Join);
        throw JoinRefused(refusal);
    }
    Joiner joiner(request, jc);
    try {
        joiner.Run();
    } catch (const std::exception& error) {
        joiner.Fail(error);
        throw;
    }
}

} // namespace trevo
