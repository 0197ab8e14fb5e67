/*
 * Reads a set's index into entries, works out what the data area cannot fill, and turns both into
 * display lines. ReadLOFixIndex first settles an interrupted join, then reads the entries and
 * measures the data area. ShortEntries deals those measured bytes out to the entries in order.
 * LoadLOFixInfo runs the two and keeps their results in a LOFixInfo, which builds its text line by
 * line on request.
 */
#include "extract/lofix_reader.h"

#include "platform/output_commit.h"
#include "platform/platform_text.h"
#include "text/texts.h"

#include <algorithm>
#include <utility>

namespace trevo {

LOFixIndex ReadLOFixIndex(const std::string& path, const KeepReading& keepReading) {
    const ContainerKind kind = KindOfPath(path);
    if (kind == ContainerKind::None)
        throw FileError(path, "not a LOFi or LOFx file");
    // A join of this set killed while it named its files left the earlier set hidden: it is
    // put back (or the new one finished) before the set is read.
    RecoverInterruptedJoin(path);
    File in(path, File::Mode::Read);
    const IndexArea area = LocateIndex(in, kind);
    LOFixIndex index;
    index.entries = ReadIndex(in, area, keepReading, &index.damaged, &index.aborted);
    in.Close();
    // Stopping here leaves dataBytes at -1. Going on would weigh a partial list against the whole
    // data area and report the bytes of unread entries as damage.
    if (index.aborted)
        return index;
    if (kind == ContainerKind::Lofx)
        index.dataBytes = area.damaged ? -1 : area.start;
    else
        index.dataBytes = FileSizeOf(DataFileOf(path));
    // The entries account for every byte of the data area, and a join writes at least one.
    // ParseRecords keeps the sum inside 64 bits.
    std::int64_t total = 0;
    for (const TFileIndex& entry : index.entries)
        total += entry.FileSize;
    // Only surplus data marks damage here: sizes 10 and 5 over 18 bytes leave 3 unclaimed. Over 12
    // bytes this test leaves the flag alone, and ShortEntries reports the lack instead.
    if (index.entries.empty() || index.dataBytes > total)
        index.damaged = true;
    return index;
}

std::vector<ShortEntry> ShortEntries(const LOFixIndex& index) {
    std::vector<ShortEntry> found;
    if (index.dataBytes < 0)
        return found;
    std::int64_t left = index.dataBytes;
    // With 12 bytes and sizes 10, 5, 0 and 4, the first entry leaves 2, the second is short
    // holding 2, the empty third is not short, and the fourth is short holding 0.
    for (std::size_t k = 0; k < index.entries.size(); ++k) {
        const std::int64_t size = index.entries[k].FileSize;
        if (size > left)
            found.push_back({k + 1, left});
        left -= std::min(size, left);
    }
    return found;
}

std::string ShortEntryLine(const TFileIndex& entry, const ShortEntry& shortEntry) {
    return FormatTr(Rs::target_short,
                    "[" + std::to_string(shortEntry.number) + "]" +
                        QuotedIfBlank(EscapeControls(entry.NameText())),
                    std::to_string(shortEntry.held), std::to_string(entry.FileSize));
}

std::string DamagedIndexLine(std::size_t entries) {
    return FormatTr(Rs::index_damaged, std::to_string(entries));
}

namespace {

// Line `which` (0 to 2) of entry k (numbered from 1).
std::string EntryInfoLine(const TFileIndex& entry, std::size_t k, std::size_t which) {
    switch (which) {
    case 0:
        return "[" + std::to_string(k) + "]" + EscapeControls(entry.NameText());
    case 1:
        return Tr(Rs::unit1listviewfilescolumnsitems1caption) + " : " +
               std::to_string(entry.FileSize);
    default:
        return Tr(Rs::lofi_hash) + entry.HashText();
    }
}

} // namespace

std::vector<std::string> ExtractionInfoLines(const std::vector<TFileIndex>& entries) {
    std::vector<std::string> lines;
    lines.reserve(entries.size() * 3);
    for (std::size_t k = 0; k < entries.size(); ++k)
        for (std::size_t which = 0; which < 3; ++which)
            lines.push_back(EntryInfoLine(entries[k], k + 1, which));
    return lines;
}

std::size_t LOFixInfo::LineCount() const {
    return entries.size() * 3 + shortEntries.size() + (damaged ? 1 : 0);
}

// With two entries, one short entry and damage, k = 5 gives the hash line of entry 2 (5 / 3 = 1, 5
// % 3 = 2), k = 6 the short line and k = 7 the damage line. The last return does not test damaged,
// so it relies on k < LineCount().
std::string LOFixInfo::Line(std::size_t k) const {
    if (k / 3 < entries.size())
        return EntryInfoLine(entries[k / 3], k / 3 + 1, k % 3);
    k -= entries.size() * 3;
    if (k < shortEntries.size())
        return ShortEntryLine(entries[shortEntries[k].number - 1], shortEntries[k]);
    return DamagedIndexLine(entries.size());
}

std::vector<std::string> LOFixInfo::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(LineCount());
    for (std::size_t k = 0; k < LineCount(); ++k)
        lines.push_back(Line(k));
    return lines;
}

LOFixInfo LoadLOFixInfo(const std::string& path, ProgressPanel& panel) {
    const ContainerKind kind = KindOfPath(path);
    if (kind == ContainerKind::None)
        return {Refusal{Tr(Rs::please_drag_and_drop_a_lofix_file)}, {}, {}};
    const bool lofi = kind == ContainerKind::Lofi;
    panel.SetStatus(Tr(lofi ? Rs::reading_lofi : Rs::reading_lofx));
    // The callback handles events but never asks to stop, so aborted needs no test afterwards.
    LOFixIndex index = ReadLOFixIndex(path, [&panel] {
        panel.PumpEvents();
        return true;
    });
    LOFixInfo info;
    // Must come before the move below, which takes the entries it measures.
    info.shortEntries = ShortEntries(index);
    info.entries = std::move(index.entries);
    info.damaged = index.damaged;
    panel.SetStatus(Tr(lofi ? Rs::reading_lofi_done : Rs::reading_lofx_done));
    return info;
}

} // namespace trevo
