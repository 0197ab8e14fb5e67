#include "extract/lofix_reader.h"

#include "platform/output_commit.h"
#include "platform/platform_text.h"
#include "text/texts.h"

namespace trevo {

std::vector<TFileIndex> ReadLOFixIndex(const std::string& path,
                                       const std::function<void()>& beforeRecord, bool* damaged) {
    const ContainerKind kind = KindOfPath(path);
    if (kind == ContainerKind::None)
        throw FileError(path, "not a LOFi or LOFx file");
    // A join of this set killed while it named its files left the earlier set hidden: it is
    // put back (or the new one finished) before the set is read.
    if (kind == ContainerKind::Lofi)
        RecoverInterruptedCommit(path);
    File in(path, File::Mode::Read);
    const IndexArea area = LocateIndex(in, kind);
    std::vector<TFileIndex> entries = ReadIndex(in, area, beforeRecord, damaged);
    in.Close();
    return entries;
}

std::vector<std::string> ExtractionInfoLines(const std::vector<TFileIndex>& entries) {
    std::vector<std::string> lines;
    lines.reserve(entries.size() * 3);
    std::size_t k = 0;
    for (const TFileIndex& entry : entries) {
        ++k;
        lines.push_back("[" + std::to_string(k) + "]" + EscapeControls(entry.NameText()));
        lines.push_back(Tr(Rs::unit1listviewfilescolumnsitems1caption) + " : " +
                        std::to_string(entry.FileSize));
        lines.push_back(Tr(Rs::lofi_hash) + entry.HashText());
    }
    return lines;
}

LOFixInfo LoadLOFixInfo(const std::string& path, ProgressPanel& panel) {
    const ContainerKind kind = KindOfPath(path);
    if (kind == ContainerKind::None)
        return {Refusal{Tr(Rs::please_drag_and_drop_a_lofix_file)}, {}};
    const bool lofi = kind == ContainerKind::Lofi;
    panel.SetStatus(Tr(lofi ? Rs::reading_lofi : Rs::reading_lofx));
    LOFixInfo info;
    bool damaged = false;
    const auto entries = ReadLOFixIndex(
        path, [&panel] { panel.PumpEvents(); }, &damaged);
    info.lines = ExtractionInfoLines(entries);
    if (damaged)
        info.lines.push_back(FormatTr(Rs::index_damaged, std::to_string(entries.size())));
    panel.SetStatus(Tr(lofi ? Rs::reading_lofi_done : Rs::reading_lofx_done));
    return info;
}

} // namespace trevo
