#pragma once
// The program's resource strings: every caption, message, status text and log text,
// each with its name, its English default and its current value. Code reads the current
// value each time it shows or writes a text, so a language change reaches everything.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace trevo {

// One enumerator per resource string, in the order of the table; the name of each is the
// part of the resource string's name after "unit1.".
enum class Rs : int {
    unit1formcaption,
    unit1tabsheetjoincaption,
    unit1tabsheetsplitcaption,
    unit1tabsheetsettingscaption,
    unit1tabsheetaboutcaption,
    unit1listviewfilescolumnsitems0caption,
    unit1listviewfilescolumnsitems1caption,
    unit1bitbtnaddcaption,
    unit1bitbtnremoveselectedcaption,
    unit1bitbtnremoveallcaption,
    unit1join,
    unit1split,
    unit1abort,
    unit1aborting,
    unit1bitbtnmoveuphint,
    unit1bitbtnmovedownhint,
    unit1bitbtnloadlofixcaption,
    unit1bitbtnoutputpathcaption,
    unit1labelextractioninfocaption,
    unit1checkboxenablehashingcaption,
    unit1labellanguagecaption,
    unit1english,
    unit1greek,
    unit1italian,
    unit1checkboxregisterlofixfilescaption,
    unit1checkboxgeneratelofxcaption,
    unit1checkboxgeneratelogcaption,
    unit1checkboxrunminimizedcaption,
    unit1checkboxclosewhendonecaption,
    unit1groupboxsupportcaption,
    unit1bitbtndocumentationcaption,
    unit1bitbtnemailcaption,
    unit1bitbtnforumcaption,
    unit1bitbtnofficialpagecaption,
    unit1bitbtndownloadlatestversioncaption,
    unit1selectdirectorydialogsaveextractedfilestitle,
    unit1opendialogfilestitle,
    unit1opendialoglofititle,
    unit1opendialogsplitfiletitle,
    unit1bitbtnloadfilecaption,
    unit1radiobuttonsplitequallycaption,
    unit1radiobuttonsplitafterxcaption,
    unit1tabsheetlofcaption,
    unit1tabsheetfilecaption,
    unit1labelinfombcaption,
    unit1labelinfopartscaption,
    unit1groupboxmodecaption,
    join_aborted,
    join_done,
    reading_lofi,
    reading_lofx,
    reading_lofi_done,
    reading_lofx_done,
    creating_lof,
    creating_lofi,
    extracting_file,
    _of_,
    extracted,
    checking_hashes,
    hashing,
    correct_hash_for,
    wrong_hash_for,
    lofi_hash,
    extracted_file_hash,
    can_not_check_the_hash,
    split_aborted,
    split_done,
    please_select_only_one_element,
    please_select_one_element,
    please_load_some_files,
    please_load_a_lofix_file,
    please_drag_and_drop_a_lofix_file,
    please_drag_and_drop_only_one_lofix,
    drag_and_drop_not_supported,
    lofix_association_registered,
    not_able_to_write_into_registry,
    lofix_association_unregistered,
    abort_join_job,
    abort_split_job,
    lof_file_not_found,
    folders_not_accepted,
    start_creating,
    calculating_hash_key_for_the_file,
    the_file,
    _has_hash_key_,
    start_creating_lofi_part_for,
    lofi_part_for,
    _created,
    start_creating_lof_part_for,
    lof_part_for,
    start_creating_lofx,
    lofx_created,
    start_extracting,
    _into_,
    ended_reading_lofi,
    ended_reading_lofx,
    _file_,
    start_splitting,
    reading_file,
    splitting_file,
    splitted,
    please_load_a_split_file,
    could_not_calculate_the_filesize,
    size_of_s_s_bytes,
    file_too_small_to_be_splitted,
    equal_parts_of_s_mb_each,
    s_parts_to_generate,
    please_drag_and_drop_only_one_file,
    // Messages of our own, for outputs that would overwrite the inputs being read.
    output_is_input,
    // A target that came out shorter than its index entry says (the data file ran out).
    target_short,
    source_changed,
    Count
};

struct ResourceString {
    const char* name;    // for example "unit1.join_done"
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
std::string FormatTr(Rs id, std::string_view first, std::string_view second);
std::string FormatTr(Rs id, std::string_view first, std::string_view second,
                     std::string_view third);

// The program's version, shown in the window title.
inline constexpr const char* kProgramVersion = "1.2.2";

} // namespace trevo
