/*
 * Declares the identifiers, English defaults and access functions for the texts the program shows
 * or logs. An entry is written once, in TREVO_RESOURCE_STRINGS, and callers then pass its Rs to Tr
 * for a plain text or to FormatTr for one with placeholders. LoadTranslation walks
 * ResourceStrings, turns the position of a row into an Rs and hands the new value to SetTr, so
 * table position and enumerator value have to agree. The current values are shared by the whole
 * program: a text fetched before SetTr or ResetTexts has to be fetched again to follow the
 * language.
 */
#pragma once
// The program's resource strings: every caption, message, status text and log text,
// each with its name ("unit1." + identifier), its English default and its current value.
// Code reads the current value each time it shows or writes a text, so a language change
// reaches everything. One list below makes both the enum and the table, so they cannot drift.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// X(identifier, English default), in table order. The entries from output_is_input on are
// messages of our own (outputs that would overwrite an input, a short target, a source that
// changed, damaged containers, failed checks, names that had to change, files of an earlier
// split, inputs that are no regular files), and from name_of_pages on the names that screen
// readers say for controls without a caption of their own, and the association messages of a
// desktop without a registry.
#define TREVO_RESOURCE_STRINGS(X)                                                                  \
    X(unit1formcaption, "Trevo ver %s by Halbeck")                                                 \
    X(unit1tabsheetjoincaption, "Join")                                                            \
    X(unit1tabsheetsplitcaption, "Split")                                                          \
    X(unit1tabsheetsettingscaption, "Settings")                                                    \
    X(unit1tabsheetaboutcaption, "About")                                                          \
    X(unit1listviewfilescolumnsitems0caption, "Files")                                             \
    X(unit1listviewfilescolumnsitems1caption, "Size")                                              \
    X(unit1bitbtnaddcaption, "Add")                                                                \
    X(unit1bitbtnremoveselectedcaption, "Remove selected")                                         \
    X(unit1bitbtnremoveallcaption, "Remove all")                                                   \
    X(unit1join, "Join")                                                                           \
    X(unit1split, "Split")                                                                         \
    X(unit1abort, "Abort")                                                                         \
    X(unit1aborting, "Aborting")                                                                   \
    X(unit1bitbtnmoveuphint, "Move selected file up")                                              \
    X(unit1bitbtnmovedownhint, "Move selected file down")                                          \
    X(unit1bitbtnloadlofixcaption, "Load LOFi/LOFx")                                               \
    X(unit1bitbtnoutputpathcaption, "Output path")                                                 \
    X(unit1labelextractioninfocaption, "Extraction Info")                                          \
    X(unit1checkboxenablehashingcaption, "Enable hashing")                                         \
    X(unit1labellanguagecaption, "Language")                                                       \
    X(unit1english, "English")                                                                     \
    X(unit1greek, "Greek")                                                                         \
    X(unit1italian, "Italian")                                                                     \
    X(unit1checkboxregisterlofixfilescaption,                                                      \
      "Associate LOFi and LOFx file extensions with Trevo (not portable)")                         \
    X(unit1checkboxgeneratelofxcaption, "Generate LOFx instead of LOF+LOFi")                       \
    X(unit1checkboxgeneratelogcaption, "Generate Log file")                                        \
    X(unit1checkboxrunminimizedcaption, "Run minimized")                                           \
    X(unit1checkboxclosewhendonecaption, "Close when done")                                        \
    X(unit1groupboxsupportcaption, "Support")                                                      \
    X(unit1bitbtndocumentationcaption, "Documentation")                                            \
    X(unit1bitbtnemailcaption, "Email")                                                            \
    X(unit1bitbtnforumcaption, "Forum")                                                            \
    X(unit1bitbtnofficialpagecaption, "Official page")                                             \
    X(unit1bitbtndownloadlatestversioncaption, "Get latest version")                               \
    X(unit1selectdirectorydialogsaveextractedfilestitle,                                           \
      "Select the directory for the extracted files")                                              \
    X(unit1opendialogfilestitle, "Load files")                                                     \
    X(unit1opendialoglofititle, "Load LOFi file")                                                  \
    X(unit1opendialogsplitfiletitle, "Load any file to split")                                     \
    X(unit1bitbtnloadfilecaption, "Load File")                                                     \
    X(unit1radiobuttonsplitequallycaption, "Split into")                                           \
    X(unit1radiobuttonsplitafterxcaption, "Split after")                                           \
    X(unit1tabsheetlofcaption, "LOF")                                                              \
    X(unit1tabsheetfilecaption, "File")                                                            \
    X(unit1labelinfombcaption, "equal parts of %s MB each")                                        \
    X(unit1labelinfopartscaption, "%s parts to generate.")                                         \
    X(unit1groupboxmodecaption, "Mode")                                                            \
    X(join_aborted, "Join aborted")                                                                \
    X(join_done, "Join done")                                                                      \
    X(reading_lofi, "Reading LOFi")                                                                \
    X(reading_lofx, "Reading LOFx")                                                                \
    X(reading_lofi_done, "Reading LOFi done")                                                      \
    X(reading_lofx_done, "Reading LOFx done")                                                      \
    X(creating_lof, "Creating LOF")                                                                \
    X(creating_lofi, "Creating LOFi")                                                              \
    X(extracting_file, "Extracting file")                                                          \
    X(_of_, " of ")                                                                                \
    X(extracted, "extracted.")                                                                     \
    X(checking_hashes, "---Checking Hashes---")                                                    \
    X(hashing, "Hashing")                                                                          \
    X(correct_hash_for, "Correct hash for : ")                                                     \
    X(wrong_hash_for, "WRONG HASH for : ")                                                         \
    X(lofi_hash, "LOFi hash : ")                                                                   \
    X(extracted_file_hash, "Extracted file hash : ")                                               \
    X(can_not_check_the_hash,                                                                      \
      "Can not check the hash because the LOFi did not contain any information.")                  \
    X(split_aborted, "Split aborted")                                                              \
    X(split_done, "Split done")                                                                    \
    X(please_select_only_one_element, "Please select only one element")                            \
    X(please_select_one_element, "Please select one element")                                      \
    X(please_load_some_files, "Please load some files")                                            \
    X(please_load_a_lofix_file, "Please load a LOFi/LOFx file.")                                   \
    X(please_drag_and_drop_a_lofix_file, "Please drag and drop a LOFi/LOFx file.")                 \
    X(please_drag_and_drop_only_one_lofix, "Please drag and drop only one LOFi/LOFx.")             \
    X(drag_and_drop_not_supported, "Drag and drop not supported.")                                 \
    X(lofix_association_registered, "LOFi/LOFx associations registered to your registry.")         \
    X(not_able_to_write_into_registry,                                                             \
      "Not able to write into registry. You must run Trevo with administrator rights.")            \
    X(lofix_association_unregistered, "LOFi/LOFx association unregistered from your registry.")    \
    X(abort_join_job, "Abort join job and try again")                                              \
    X(abort_split_job, "Abort split job and try again")                                            \
    X(lof_file_not_found, "LOF file %s not found.")                                                \
    X(folders_not_accepted, "Folders are not accepted")                                            \
    X(start_creating, "Start creating")                                                            \
    X(calculating_hash_key_for_the_file, "Calculating hash key for the file : ")                   \
    X(the_file, "The file : ")                                                                     \
    X(_has_hash_key_, " has hash key : ")                                                          \
    X(start_creating_lofi_part_for, "Start creating LOFi part for : ")                             \
    X(lofi_part_for, "LOFi part for : ")                                                           \
    X(_created, " created")                                                                        \
    X(start_creating_lof_part_for, "Start creating LOF part for : ")                               \
    X(lof_part_for, "LOF part for : ")                                                             \
    X(start_creating_lofx, "Start creating LOFx")                                                  \
    X(lofx_created, "LOFx created")                                                                \
    X(start_extracting, "Start extracting : ")                                                     \
    X(_into_, " into ")                                                                            \
    X(ended_reading_lofi, "Ended reading LOFi")                                                    \
    X(ended_reading_lofx, "Ended reading LOFx")                                                    \
    X(_file_, "File : ")                                                                           \
    X(start_splitting, "Start splitting")                                                          \
    X(reading_file, "Reading file")                                                                \
    X(splitting_file, "Splitting file")                                                            \
    X(splitted, "splitted")                                                                        \
    X(please_load_a_split_file, "Please load a file to split")                                     \
    X(could_not_calculate_the_filesize, "Could not calculate the filesize")                        \
    X(size_of_s_s_bytes, "Size of %s : %s bytes")                                                  \
    X(file_too_small_to_be_splitted, "File too small to be splitted")                              \
    X(equal_parts_of_s_mb_each, "equal parts of %s MB each")                                       \
    X(s_parts_to_generate, "%s parts to generate.")                                                \
    X(please_drag_and_drop_only_one_file, "Please drag and drop only one file")                    \
    X(output_is_input, "The output file %s is one of the files being read. Nothing was written.")  \
    X(target_short, "%s is short: the data file held only %s of its %s bytes.")                    \
    X(changed_while_joined, "%s changed while it was being joined")                                \
    X(index_damaged, "The index is damaged after entry %s; the entries after it were not read.")   \
    X(index_damaged_as_well, "%s; the index is damaged as well.")                                  \
    X(index_damaged_files_passed, "The index is damaged; the %s files read passed the check.")     \
    X(index_damaged_nothing_read, "The index is damaged; no entry could be read.")                 \
    X(files_failed_the_check, "%s of %s files failed the check: %s.")                              \
    X(target_not_written, "%s could not be written: %s")                                           \
    X(name_shortened, "The name %s is too long for the file system; the file was written as %s.")  \
    X(name_changed, "The name %s cannot be a file name as it is; the file was written as %s.")     \
    X(stale_part_remains, "Part %s of an earlier split remains and is not part of this one.")      \
    X(stale_parts_remain,                                                                          \
      "Parts %s to %s of an earlier split remain and are not part of this one.")                   \
    X(stale_split_file, "%s is left from an earlier split and does not describe these parts.")     \
    X(not_a_regular_file, "%s is not a regular file. Nothing was written.")                        \
    X(not_able_to_write_associations,                                                              \
      "Not able to write the LOFi/LOFx associations into %s. They belong to your user alone: "     \
      "check that this folder exists and can be written.")                                         \
    X(lines_not_shown, "... %s lines not shown here ...")                                          \
    X(name_of_pages, "Pages")                                                                      \
    X(name_of_current_file_bar, "Progress of the current file")                                    \
    X(name_of_all_files_bar, "Progress of all files")                                              \
    X(name_of_set_field, "LOFi/LOFx file")                                                         \
    X(name_of_split_file_field, "File to split")                                                   \
    X(name_of_parts_field, "Number of parts")                                                      \
    X(name_of_size_field, "Size of each part")                                                     \
    X(name_of_unit_field, "Unit of the part size")                                                 \
    X(lofix_association_registered_desktop,                                                        \
      "LOFi/LOFx associations registered with your desktop.")                                      \
    X(lofix_association_unregistered_desktop,                                                      \
      "LOFi/LOFx association unregistered from your desktop.")

namespace trevo {

// One enumerator per resource string, named after the part of its name after "unit1.".
enum class Rs : int {
// Keeps the identifier of an entry and drops its English text. The comma belongs to the macro
// because the list puts no separator between its entries: X(reading_lofi, "Reading LOFi") becomes
// "reading_lofi," and the next entry follows directly. After the last entry the same comma
// separates it from Count. The identifier is used without # or ##, so the preprocessor would
// replace it first if an earlier header defined a macro of that name; a new entry has to avoid
// such names. The definition is removed right after its use, so it does not reach the files that
// include this header.
#define TREVO_RS_ENUM(id, english) id,
    // Numbers the enumerators from 0 in list order: unit1formcaption is 0,
    // unit1tabsheetjoincaption 1, unit1tabsheetsplitcaption 2, and Count, coming last, equals the
    // number of entries without being one itself. Inserting, removing or moving an entry renumbers
    // those after it, so an Rs value holds within one build only; what has to last longer is the
    // name. An identifier used twice stops the build, since an enumerator can be declared only
    // once. Because the enum is scoped, general words such as extracted and hashing stay out of
    // namespace trevo and are written Rs::extracted and Rs::hashing.
    TREVO_RESOURCE_STRINGS(TREVO_RS_ENUM)
#undef TREVO_RS_ENUM
        Count
};

// One row of the table, tying the key a catalogue uses to the English text it translates. The row
// carries no Rs: LoadTranslation derives it from the position, so row 0 belongs to
// Rs::unit1formcaption and row 1 to Rs::unit1tabsheetjoincaption. The value in force is not here
// either; it is reached through Tr and SetTr, which is why LoadTranslation can still offer the
// English default after another language was loaded. Both members are plain pointers, so copying a
// row copies no text and destroying it frees none; the characters have to outlive whatever still
// points at them.
struct ResourceString {
    // Has to be zero-terminated and not null, because LoadTranslation builds a string_view from
    // it, which finds the length by looking for the terminator. It also has to be lower case:
    // LoadTranslation lowers the ASCII letters of the unit it is given, not this name, and then
    // compares with starts_with. For "Unit1" the prefix becomes "unit1." and picks
    // "unit1.join_done"; the dot keeps it from picking the names of a "unit10". A catalogue entry
    // is matched by this name first, so renaming an identifier detaches the translations that
    // refer to it and leaves only the match by English text.
    const char* name;    // for example "unit1.join_done"
    // Serves twice: as the value when a catalogue has no translation, and as the msgid to look up
    // when no entry refers to the name. Rewording it therefore loses translations found by msgid
    // alone, while those found by name stay. Some defaults occur more than once, such as "Join"
    // for unit1tabsheetjoincaption and unit1join; only references to the names can give the two
    // different translations. Blanks at the ends are part of the text: " of " and " into " carry
    // the spaces that part them from their neighbours, and trimming them would run the words
    // together.
    const char* english; // the English default
};

// All resource strings with their English defaults, in table order.
std::span<const ResourceString> ResourceStrings();

// The current value of a resource string.
const std::string& Tr(Rs id);

// Replaces the current value (used by the translation loader).
void SetTr(Rs id, std::string value);

// Puts every resource string back to its English default.
void ResetTexts();

// The resource string with the given name ("unit1.join_done"), or Rs::Count.
Rs FindResourceString(std::string_view name);

// Fills the "%s" placeholders of a resource string that serves as a format, in order.
std::string FormatTr(Rs id, std::string_view first);
// For texts with two placeholders: size_of_s_s_bytes with "a.bin" and "42" gives "Size of a.bin :
// 42 bytes". The values go in by position, so a caller that swaps them gets a well-formed but
// wrong sentence, and a translation has to keep its placeholders in the order of the English text.
// Numbers have to be turned into text first, as ExtractPanel does with std::to_string for
// lines_not_shown. A temporary string will do as an argument: it lives until the end of the full
// expression, and the result is a string of its own.
std::string FormatTr(Rs id, std::string_view first, std::string_view second);
// For texts with three placeholders: target_short with "x.lof", "10" and "20" gives "x.lof is
// short: the data file held only 10 of its 20 bytes." The number of values passed selects the
// overload, and the compiler does not compare it with the placeholders in the text, so a change to
// the placeholders of an entry has to go together with a change to its callers. Counts use "%s"
// like names do: files_failed_the_check with "2", "5" and "b.txt" gives "2 of 5 files failed the
// check: b.txt." A text with four placeholders would need a further overload.
std::string FormatTr(Rs id, std::string_view first, std::string_view second,
                     std::string_view third);

} // namespace trevo
