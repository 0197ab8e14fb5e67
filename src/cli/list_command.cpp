// trevo-cli list: a set's entries as lines or JSON.
#include "command.h"
#include "commands.h"
#include "console.h"
#include "extract/lofix_reader.h"
#include "platform/file_io.h"
#include "platform/output_commit.h"
#include "platform/platform_text.h"
#include "shown_text.h"
#include "terminal.h"
#include "text/texts.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <system_error>

namespace trevo::cli {
namespace {

struct ListOptions {
    std::string set;
    bool json = false;
    bool lower = false; // --lower: digests in md5sum's lower case
};

// The stored digest as the listing shows it: upper case as stored, or lower case as md5sum
// and FILE.md5 write it; "" for an entry joined without hashing.
std::string HashOrNone(const TFileIndex& entry, bool lower) {
    std::string hash = entry.HashText();
    if (hash == kNoHash)
        return {};
    if (lower)
        for (char& c : hash)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
    return hash;
}

void PrintJson(Console& console, const std::vector<TFileIndex>& entries, bool lower) {
    std::string text = "[";
    std::size_t k = 0;
    for (const TFileIndex& e : entries) {
        const std::string name = e.NameText();
        const std::string hash = HashOrNone(e, lower);
        text += std::string(k == 0 ? "\n" : ",\n");
        text += "  {\"number\": " + std::to_string(++k) + ", \"name\": " + JsonString(name) +
                ", \"size\": " + std::to_string(e.FileSize) +
                ", \"md5\": " + (hash.empty() ? "null" : JsonString(hash));
        // The bytes themselves for a name a JSON string cannot hold.
        if (!IsUtf8(name))
            text += ", \"name_hex\": \"" + HexBytes(name) + "\"";
        text += "}";
    }
    text += entries.empty() ? "]" : "\n]";
    console.Result(text);
}

void PrintLines(Console& console, const std::vector<TFileIndex>& entries, bool lower) {
    std::size_t k = 0;
    char figures[96];
    for (const TFileIndex& e : entries) {
        const std::string hash = HashOrNone(e, lower);
        std::snprintf(figures, sizeof figures, "%6zu %15" PRId64 "  %-32s  ", ++k, e.FileSize,
                      hash.empty() ? "(no hash)" : hash.c_str());
        console.Result(figures + QuotedIfBlank(ShownText(e.NameText())));
    }
}

int List(Console& console, const ListOptions& o) {
    CheckSetKind(o.set);
    // A join of this set that was killed while naming its files is put right first.
    RecoverInterruptedJoin(o.set);
    if (!PathExists(o.set))
        throw UsageError(Shown(MissingPathMessage(o.set)));
    if (IsSpecialFile(o.set))
        throw UsageError(FormatTr(Rs::not_a_regular_file, Shown(o.set)));
    // Ctrl-C is seen between the blocks of the index, however large it is.
    const LOFixIndex index = ReadLOFixIndex(o.set, [] { return InterruptSignal() == 0; });
    if (index.aborted) {
        console.Error("interrupted: the index was not read to its end");
        return kExitInterrupted;
    }
    const std::vector<TFileIndex>& entries = index.entries;
    if (o.json)
        PrintJson(console, entries, o.lower);
    else
        PrintLines(console, entries, o.lower);
    // The entries whose bytes the data does not hold, then damage, as the window says them.
    const std::vector<ShortEntry> shortEntries = ShortEntries(index);
    for (const ShortEntry& s : shortEntries)
        console.Error(ShortEntryLine(entries[s.number - 1], s));
    if (index.damaged)
        console.Error(DamagedIndexLine(entries.size()));
    return index.damaged || !shortEntries.empty() ? kExitCheckFailed : kExitDone;
}

} // namespace

void AddListCommand(CLI::App& app, CommandContext& context) {
    const auto o = std::make_shared<ListOptions>();
    CLI::App* command = AddCommand(
        app, "list", "List the entries of a .lofi or .lofx: number, size, stored MD5, name",
        context.common);
    command->add_option("SET", o->set, "The .lofi or .lofx")->required();
    command->add_flag("--json", o->json,
                      "A JSON array of {number, name, size, md5} (md5 null when none is "
                      "stored; name_hex added for a name that is not UTF-8)");
    command->add_flag("--lower", o->lower,
                      "Show the MD5 digests in lower case, as md5sum and FILE.md5 write them "
                      "(by default as the set stores them, in upper case)");
    RunWhenChosen(*command, context, [o, &context](Console& console) { return List(console, *o); });
}

} // namespace trevo::cli
