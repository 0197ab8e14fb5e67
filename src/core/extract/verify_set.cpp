/*
 * Hashes a set's data in one forward pass and gives a verdict for each entry. DoWork reads the
 * index, passes the entries to indexRead_, opens the data file and calls Check once per entry.
 * Check reads on from wherever the previous call left data_, so entries must be checked in index
 * order with no seek in between. The loop subtracts the bytes each call found from dataLeft,
 * reports the entry to the listener and gathers the failures into one closing line.
 */
#include "extract/verify_set.h"

#include "app/progress_text.h"
#include "extract/extract_engine.h"
#include "extract/lofix_reader.h"
#include "formats/digester.h"
#include "formats/lof_format.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "text/texts.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace trevo {
namespace {

class Verifier final : public Job {
  public:
    Verifier(const VerifyRequest& request, JobProgress& progress, const VerifyListener& listener,
             const IndexListener& indexRead)
        : Job(progress), r_(request), listener_(listener), indexRead_(indexRead) {}

  private:
    std::optional<Refusal> CheckStart() override { return CheckSetPath(r_.Path); }
    void CloseQuietly() noexcept override { data_.CloseQuietly(); }

    void DoWork() override {
        const ContainerKind kind = KindOfPath(r_.Path);
        progress_.SetStatus(Tr(kind == ContainerKind::Lofi ? Rs::reading_lofi : Rs::reading_lofx));
        LOFixIndex index = ReadLOFixIndex(r_.Path, [this] { return PumpUnlessAborted(); });
        // An abort that stopped the reading leaves nothing to say of the index.
        if (index.aborted)
            return;
        // Kept in a member because the index listener may hold on to the reference it is given
        // until the job returns; the vector must not change after that.
        entries_ = std::move(index.entries);
        const std::vector<TFileIndex>& entries = entries_;
        const bool damaged = index.damaged;
        if (damaged)
            result_.Notes.push_back(DamagedIndexLine(entries.size()));
        if (Aborted())
            return;
        if (indexRead_)
            indexRead_(entries);

        data_.Open(DataFileOf(r_.Path), File::Mode::Read);
        // A LOFx's data area ends where its index begins.
        std::int64_t dataLeft = std::numeric_limits<std::int64_t>::max();
        if (kind == ContainerKind::Lofx) {
            dataLeft = LocateIndex(data_, kind).start;
            // Locating the index may have moved the file position, and the first Check has to
            // start at the first data byte.
            data_.Seek(0);
        }
        buffer_.resize(kCopyBlockSize);
        const std::size_t n = entries.size();
        progress_.SetBarRange(Bar::AllFiles, ClampToBar(static_cast<std::int64_t>(n)));
        progress_.SetBarPosition(Bar::AllFiles, 1);
        std::vector<std::string> failed;
        for (std::size_t k = 1; k <= n; ++k) {
            progress_.SetStatus("Verifying file" + Numbered(static_cast<std::int64_t>(k),
                                                            static_cast<std::int64_t>(n)));
            VerifiedEntry verified = Check(k, entries[k - 1], dataLeft);
            // An interrupted Check returns a half-filled result whose verdict is still the default
            // Ok, so it must not reach the listener.
            if (Aborted())
                break;
            dataLeft -= verified.BytesFound;
            // NoHash is left out: an entry with nothing to compare against is not counted as a
            // failure.
            if (verified.Verdict == EntryVerdict::Failed || verified.Verdict == EntryVerdict::Short)
                failed.push_back("[" + std::to_string(k) + "]" + EscapeControls(verified.Name));
            listener_(verified);
            progress_.StepBar(Bar::AllFiles);
        }
        data_.Close();
        if (Aborted())
            return;
        result_.FailedCheck = FailedCheckLine(failed, n, damaged);
    }

    // Hashes the entry's bytes from where the data file stands.
    VerifiedEntry Check(std::size_t k, const TFileIndex& entry, std::int64_t dataLeft) {
        VerifiedEntry v;
        v.Number = k;
        v.Name = entry.NameText();
        v.Size = entry.FileSize;
        v.StoredHash = entry.HashText();
        const std::int64_t promised = std::max<std::int64_t>(entry.FileSize, 0);
        // The cap keeps index bytes of a LOFx from being hashed as data: with 12 data bytes and
        // sizes 10 and 5, the second entry wants only 2. For a LOFi dataLeft starts at the largest
        // 64-bit value, so the end of the file is what stops the reading. A negative stored size
        // counts as 0.
        const std::int64_t want = std::min(promised, dataLeft);
        progress_.SetBarRange(Bar::CurrentFile, BarBlocks(promised));
        progress_.SetBarPosition(Bar::CurrentFile, 0);
        const std::unique_ptr<Digester> digester = MakeDigester(kStoredDigest);
        while (v.BytesFound < want) {
            progress_.PumpEvents();
            if (Aborted())
                return v;
            // Never asks for more than the entry still wants, since any extra byte read would be
            // missing from the next entry's start.
            const auto block = static_cast<std::size_t>(std::min<std::int64_t>(
                want - v.BytesFound, static_cast<std::int64_t>(buffer_.size())));
            const std::size_t got = data_.Read(buffer_.data(), block);
            if (got == 0)
                break;
            digester->Update(buffer_.data(), got);
            v.BytesFound += static_cast<std::int64_t>(got);
            progress_.SetBarPosition(Bar::CurrentFile, BarBlocks(v.BytesFound));
        }
        v.Digest = digester->FinalText();
        // Tested first, so a truncated entry is Short even when it has no stored hash, and its
        // digest of partial bytes is never compared.
        if (v.BytesFound < promised)
            v.Verdict = EntryVerdict::Short;
        else if (v.StoredHash == kNoHash)
            v.Verdict = EntryVerdict::NoHash;
        else
            v.Verdict = v.StoredHash == v.Digest ? EntryVerdict::Ok : EntryVerdict::Failed;
        return v;
    }

    // These three refer to VerifySet's own arguments, which outlive the Verifier because it is a
    // local of that call.
    const VerifyRequest& r_;
    const VerifyListener& listener_;
    const IndexListener& indexRead_;
    std::vector<TFileIndex> entries_; // as read, for as long as the job lasts
    File data_;
    std::vector<char> buffer_;
};

} // namespace

JobResult VerifySet(const VerifyRequest& request, JobProgress& progress,
                    const VerifyListener& listener, const IndexListener& indexRead) {
    Verifier verifier(request, progress, listener, indexRead);
    return verifier.Run();
}

} // namespace trevo
