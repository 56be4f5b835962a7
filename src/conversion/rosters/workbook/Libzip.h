// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <zip.h>

namespace quorvel {

/// The functions of libzip that the workbook reader calls, each under its
/// own name.
struct LibzipFunctions {
    decltype(&::zip_discard) zip_discard;
    decltype(&::zip_error_code_system) zip_error_code_system;
    decltype(&::zip_error_code_zip) zip_error_code_zip;
    decltype(&::zip_error_init) zip_error_init;
    decltype(&::zip_fclose) zip_fclose;
    decltype(&::zip_file_extra_field_get) zip_file_extra_field_get;
    decltype(&::zip_file_extra_fields_count) zip_file_extra_fields_count;
    decltype(&::zip_file_get_comment) zip_file_get_comment;
    decltype(&::zip_file_get_external_attributes) zip_file_get_external_attributes;
    decltype(&::zip_fopen_index) zip_fopen_index;
    decltype(&::zip_fread) zip_fread;
    decltype(&::zip_get_archive_comment) zip_get_archive_comment;
    decltype(&::zip_get_name) zip_get_name;
    decltype(&::zip_get_num_entries) zip_get_num_entries;
    decltype(&::zip_name_locate) zip_name_locate;
    decltype(&::zip_open_from_source) zip_open_from_source;
    decltype(&::zip_source_buffer_create) zip_source_buffer_create;
    decltype(&::zip_source_filep_create) zip_source_filep_create;
    decltype(&::zip_source_free) zip_source_free;
    decltype(&::zip_stat_index) zip_stat_index;
};

/// libzip, loaded on the first call. It brings the cryptography library in
/// with it, which would cost every run of the command-line program several
/// milliseconds of loading if it were linked; only workbooks need it.
/// Throws RosterError when libzip cannot be loaded.
const LibzipFunctions& Libzip();

}  // namespace quorvel
