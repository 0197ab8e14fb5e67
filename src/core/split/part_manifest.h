#pragma once
// The checksum list of a split, FILE.md5 beside the parts, in the format of md5sum: one line
// per file, "<32 lowercase hex digits>  <name>", every part and then the whole file, so that
// `md5sum -c FILE.md5` checks them where Trevo is not installed. Writing and reading it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevo {

struct ManifestEntry {
    std::string Name; // the file's name, beside the manifest
    std::string Hash; // hash text: 32 hexadecimal digits, uppercase as the program makes them
};

// "FILE.md5" in the folder of the parts (a folder text that ends with a delimiter, or empty).
std::string PartManifestPath(std::string_view partsFolder, std::string_view wholeName);

// The manifest's text. A name holding a backslash, a line feed or a carriage return is
// written as md5sum writes it: the line starts with a backslash and those characters are
// escaped ("\\", "\n", "\r").
std::string FormatManifest(const std::vector<ManifestEntry>& entries);

// The name as its line in the manifest spells it: escaped as above when it holds one of
// those characters (the line then starts with a backslash), else as it is.
std::string ManifestName(std::string_view name);

// The entries of a manifest's text (hashes given back in uppercase). Takes the lines md5sum
// writes, text ("  ") or binary (" *") mode, escaped or not, LF or CR LF line ends; empty
// lines are skipped. Nothing, with *badLine set to the line's number (from 1), when a line
// is none of these.
std::optional<std::vector<ManifestEntry>> ParseManifest(std::string_view text,
                                                        std::size_t* badLine = nullptr);

} // namespace trevo
