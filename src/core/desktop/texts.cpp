/*
 * Holds the program's user-visible texts: a constant table of names with English defaults, and a
 * changeable list of current values that starts as a copy of it. An Rs id is the index into both,
 * so a name found in the table leads straight to the value to read or replace. A translation can
 * look up each name, set its value, and go back to English with a reset. The formatting functions
 * read the current value and fill its "%s" places from left to right.
 */
#include "desktop/texts.h"

#include <array>
#include <vector>

namespace trevo {
namespace {

// The rows must stand in the order of the Rs enumerators, because the position is the only link
// between the two. Too many rows do not compile, but two swapped rows do, and each id would then
// show the other's text. Blanks at the start or end, as in " of ", are part of the text. The same
// English can appear under two names, as "%s parts to generate." does, and each is translated
// separately.
constexpr std::array<ResourceString, static_cast<std::size_t>(Rs::Count)> kStrings{{
    {"unit1.unit1formcaption", "Trevo ver %s by Halbeck"},
    {"unit1.unit1tabsheetjoincaption", "Join"},
    {"unit1.unit1tabsheetsplitcaption", "Split"},
    {"unit1.unit1tabsheetsettingscaption", "Settings"},
    {"unit1.unit1tabsheetaboutcaption", "About"},
    {"unit1.unit1listviewfilescolumnsitems0caption", "Files"},
    {"unit1.unit1listviewfilescolumnsitems1caption", "Size"},
    {"unit1.unit1bitbtnaddcaption", "Add"},
    {"unit1.unit1bitbtnremoveselectedcaption", "Remove selected"},
    {"unit1.unit1bitbtnremoveallcaption", "Remove all"},
    {"unit1.unit1join", "Join"},
    {"unit1.unit1split", "Split"},
    {"unit1.unit1abort", "Abort"},
    {"unit1.unit1aborting", "Aborting"},
    {"unit1.unit1bitbtnmoveuphint", "Move selected file up"},
    {"unit1.unit1bitbtnmovedownhint", "Move selected file down"},
    {"unit1.unit1bitbtnloadlofixcaption", "Load LOFi/LOFx"},
    {"unit1.unit1bitbtnoutputpathcaption", "Output path"},
    {"unit1.unit1labelextractioninfocaption", "Extraction Info"},
    {"unit1.unit1checkboxenablehashingcaption", "Enable hashing"},
    {"unit1.unit1labellanguagecaption", "Language"},
    {"unit1.unit1english", "English"},
    {"unit1.unit1greek", "Greek"},
    {"unit1.unit1italian", "Italian"},
    {"unit1.unit1checkboxregisterlofixfilescaption",
     "Associate LOFi and LOFx file extensions with Trevo (not portable)"},
    {"unit1.unit1checkboxgeneratelofxcaption", "Generate LOFx instead of LOF+LOFi"},
    {"unit1.unit1checkboxgeneratelogcaption", "Generate Log file"},
    {"unit1.unit1checkboxrunminimizedcaption", "Run minimized"},
    {"unit1.unit1checkboxclosewhendonecaption", "Close when done"},
    {"unit1.unit1groupboxsupportcaption", "Support"},
    {"unit1.unit1bitbtndocumentationcaption", "Documentation"},
    {"unit1.unit1bitbtnemailcaption", "Email"},
    {"unit1.unit1bitbtnforumcaption", "Forum"},
    {"unit1.unit1bitbtnofficialpagecaption", "Official page"},
    {"unit1.unit1bitbtndownloadlatestversioncaption", "Get latest version"},
    {"unit1.unit1selectdirectorydialogsaveextractedfilestitle",
     "Select the directory for the extracted files"},
    {"unit1.unit1opendialogfilestitle", "Load files"},
    {"unit1.unit1opendialoglofititle", "Load LOFi file"},
    {"unit1.unit1opendialogsplitfiletitle", "Load any file to split"},
    {"unit1.unit1bitbtnloadfilecaption", "Load File"},
    {"unit1.unit1radiobuttonsplitequallycaption", "Split into"},
    {"unit1.unit1radiobuttonsplitafterxcaption", "Split after"},
    {"unit1.unit1tabsheetlofcaption", "LOF"},
    {"unit1.unit1tabsheetfilecaption", "File"},
    {"unit1.unit1labelinfombcaption", "equal parts of %s MB each"},
    {"unit1.unit1labelinfopartscaption", "%s parts to generate."},
    {"unit1.unit1groupboxmodecaption", "Mode"},
    {"unit1.join_aborted", "Join aborted"},
    {"unit1.join_done", "Join done"},
    {"unit1.reading_lofi", "Reading LOFi"},
    {"unit1.reading_lofx", "Reading LOFx"},
    {"unit1.reading_lofi_done", "Reading LOFi done"},
    {"unit1.reading_lofx_done", "Reading LOFx done"},
    {"unit1.creating_lof", "Creating LOF"},
    {"unit1.creating_lofi", "Creating LOFi"},
    {"unit1.extracting_file", "Extracting file"},
    {"unit1._of_", " of "},
    {"unit1.extracted", "extracted."},
    {"unit1.checking_hashes", "---Checking Hashes---"},
    {"unit1.hashing", "Hashing"},
    {"unit1.correct_hash_for", "Correct hash for : "},
    {"unit1.wrong_hash_for", "WRONG HASH for : "},
    {"unit1.lofi_hash", "LOFi hash : "},
    {"unit1.extracted_file_hash", "Extracted file hash : "},
    {"unit1.can_not_check_the_hash",
     "Can not check the hash because the LOFi did not contain any information."},
    {"unit1.split_aborted", "Split aborted"},
    {"unit1.split_done", "Split done"},
    {"unit1.please_select_only_one_element", "Please select only one element"},
    {"unit1.please_select_one_element", "Please select one element"},
    {"unit1.please_load_some_files", "Please load some files"},
    {"unit1.please_load_a_lofix_file", "Please load a LOFi/LOFx file."},
    {"unit1.please_drag_and_drop_a_lofix_file", "Please drag and drop a LOFi/LOFx file."},
    {"unit1.please_drag_and_drop_only_one_lofix", "Please drag and drop only one LOFi/LOFx."},
    {"unit1.drag_and_drop_not_supported", "Drag and drop not supported."},
    {"unit1.lofix_association_registered", "LOFi/LOFx associations registered to your registry."},
    {"unit1.not_able_to_write_into_registry",
     "Not able to write into registry. You must run Trevo with administrator rights."},
    {"unit1.lofix_association_unregistered",
     "LOFi/LOFx association unregistered from your registry."},
    {"unit1.abort_join_job", "Abort join job and try again"},
    {"unit1.abort_split_job", "Abort split job and try again"},
    {"unit1.lof_file_not_found", "LOF file %s not found."},
    {"unit1.folders_not_accepted", "Folders are not accepted"},
    {"unit1.start_creating", "Start creating"},
    {"unit1.calculating_hash_key_for_the_file", "Calculating hash key for the file : "},
    {"unit1.the_file", "The file : "},
    {"unit1._has_hash_key_", " has hash key : "},
    {"unit1.start_creating_lofi_part_for", "Start creating LOFi part for : "},
    {"unit1.lofi_part_for", "LOFi part for : "},
    {"unit1._created", " created"},
    {"unit1.start_creating_lof_part_for", "Start creating LOF part for : "},
    {"unit1.lof_part_for", "LOF part for : "},
    {"unit1.start_creating_lofx", "Start creating LOFx"},
    {"unit1.lofx_created", "LOFx created"},
    {"unit1.start_extracting", "Start extracting : "},
    {"unit1._into_", " into "},
    {"unit1.ended_reading_lofi", "Ended reading LOFi"},
    {"unit1.ended_reading_lofx", "Ended reading LOFx"},
    {"unit1._file_", "File : "},
    {"unit1.start_splitting", "Start splitting"},
    {"unit1.reading_file", "Reading file"},
    {"unit1.splitting_file", "Splitting file"},
    {"unit1.splitted", "splitted"},
    {"unit1.please_load_a_split_file", "Please load a file to split"},
    {"unit1.could_not_calculate_the_filesize", "Could not calculate the filesize"},
    {"unit1.size_of_s_s_bytes", "Size of %s : %s bytes"},
    {"unit1.file_too_small_to_be_splitted", "File too small to be splitted"},
    {"unit1.equal_parts_of_s_mb_each", "equal parts of %s MB each"},
    {"unit1.s_parts_to_generate", "%s parts to generate."},
    {"unit1.please_drag_and_drop_only_one_file", "Please drag and drop only one file"},
    {"unit1.output_is_input",
     "The output file %s is one of the files being read. Nothing was written."},
    {"unit1.target_short", "%s is short: the data file held only %s of its %s bytes."},
    {"unit1.source_changed", "the file changed while it was being joined: it ended before the %s "
                             "bytes it had when the join began"},
}};

// The list is built on first use, so a text can be read even while other static objects are still
// being set up. Its size stays fixed afterwards, which keeps references to its strings valid. No
// lock guards later access, so texts must not be changed while another thread reads them.
std::vector<std::string>& CurrentValues() {
    static std::vector<std::string> values = [] {
        std::vector<std::string> v;
        v.reserve(kStrings.size());
        for (const auto& s : kStrings)
            v.emplace_back(s.english);
        return v;
    }();
    return values;
}

// Only "%s" is a placeholder; any other "%" is copied, and "%%s" gives a "%" followed by the
// argument. "Size of %s : %s bytes" with "a.bin" and "10" becomes "Size of a.bin : 10 bytes".
// Inserted text is not scanned again, so a file name containing "%s" comes out unchanged.
std::string FillPlaceholders(std::string_view format, std::span<const std::string_view> args) {
    std::string out;
    // The 32 is only spare room for the arguments; longer ones make the string grow.
    out.reserve(format.size() + 32);
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // The bound check lets a "%" at the very end be copied as plain text.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            // A placeholder without an argument left is dropped, and arguments without a
            // placeholder are ignored, so a translation with the wrong number of "%s" still gives
            // a text.
            if (next < args.size())
                out += args[next++];
            // Skips the "s"; the loop's increment has already been counted for the "%".
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace

// Gives the names and English defaults, not the current values. The span points at static data and
// stays valid for the whole run.
std::span<const ResourceString> ResourceStrings() {
    return kStrings;
}

// The id is not range-checked and must be below Rs::Count. The reference stays valid, but its text
// changes with a later SetTr or ResetTexts, so copy it where the old text is still needed.
const std::string& Tr(Rs id) {
    return CurrentValues()[static_cast<std::size_t>(id)];
}

// The value is stored as given; nothing compares its "%s" places with those of the English text.
// The id must be below Rs::Count here too.
void SetTr(Rs id, std::string value) {
    CurrentValues()[static_cast<std::size_t>(id)] = std::move(value);
}

// Assigns into the existing strings instead of rebuilding the list, so references handed out by Tr
// now show the English text.
void ResetTexts() {
    for (std::size_t i = 0; i < kStrings.size(); ++i)
        CurrentValues()[i] = kStrings[i].english;
}

// The match is exact, including case and the "unit1." prefix. An unknown name gives Rs::Count,
// which is no valid index, so test for it before passing the result to Tr or SetTr.
Rs FindResourceString(std::string_view name) {
    for (std::size_t i = 0; i < kStrings.size(); ++i)
        if (name == kStrings[i].name)
            return static_cast<Rs>(i);
    return Rs::Count;
}

// The argument array lives on the stack, which is enough because the filled text is built as a new
// string before the call returns.
std::string FormatTr(Rs id, std::string_view first) {
    const std::string_view args[] = {first};
    return FillPlaceholders(Tr(id), args);
}

// Arguments go in by position, so a translation must mention them in the same order as the English
// text.
std::string FormatTr(Rs id, std::string_view first, std::string_view second) {
    const std::string_view args[] = {first, second};
    return FillPlaceholders(Tr(id), args);
}

// A text such as "%s is short: the data file held only %s of its %s bytes." takes the name first,
// then the bytes found, then the bytes expected.
std::string FormatTr(Rs id, std::string_view first, std::string_view second,
                     std::string_view third) {
    const std::string_view args[] = {first, second, third};
    return FillPlaceholders(Tr(id), args);
}

} // namespace trevo
