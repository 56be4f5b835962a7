// SPDX-License-Identifier: GPL-3.0-or-later
#include "rosters/workbook/Libzip.h"

#include <dlfcn.h>

#include <string>

#include "rosters/RosterErrors.h"

namespace quorvel {
namespace {

// The library the build compiled against: libzip 1.x is libzip.so.4.
static_assert(LIBZIP_VERSION_MAJOR == 1);
// The version in the name is fixed to match the headers: every pointer below is typed from zip.h,
// so a library with another ABI would be called through the wrong signatures.
constexpr const char* kLibzip = "libzip.so.4";

LibzipFunctions Load() {
    // RTLD_NOW resolves the library's own symbols here, so a broken installation shows up as this
    // error and not in the middle of a workbook. RTLD_LOCAL keeps its symbols out of later lookups
    // by other libraries. The handle is never closed, because the table returned points into the
    // library.
    void* library = ::dlopen(kLibzip, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        throw RosterError(std::string("无法读取工作簿：找不到 ") + kLibzip + "（请安装 libzip4）");
    LibzipFunctions functions;
    // Takes the field by reference and casts the symbol to that field's own type. The string must
    // name the same function as the field, since dlsym cannot check the signature.
    auto bind = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
        if (function == nullptr)
            throw RosterError(std::string("无法读取工作簿：") + kLibzip + " 中没有 " + name);
    };
    bind(functions.zip_discard, "zip_discard");
    bind(functions.zip_error_code_system, "zip_error_code_system");
    bind(functions.zip_error_code_zip, "zip_error_code_zip");
    bind(functions.zip_error_init, "zip_error_init");
    bind(functions.zip_fclose, "zip_fclose");
    bind(functions.zip_file_extra_field_get, "zip_file_extra_field_get");
    bind(functions.zip_file_extra_fields_count, "zip_file_extra_fields_count");
    bind(functions.zip_file_get_comment, "zip_file_get_comment");
    bind(functions.zip_file_get_external_attributes, "zip_file_get_external_attributes");
    bind(functions.zip_fopen_index, "zip_fopen_index");
    bind(functions.zip_fread, "zip_fread");
    bind(functions.zip_get_archive_comment, "zip_get_archive_comment");
    bind(functions.zip_get_name, "zip_get_name");
    bind(functions.zip_get_num_entries, "zip_get_num_entries");
    bind(functions.zip_name_locate, "zip_name_locate");
    bind(functions.zip_open_from_source, "zip_open_from_source");
    bind(functions.zip_source_buffer_create, "zip_source_buffer_create");
    bind(functions.zip_source_filep_create, "zip_source_filep_create");
    bind(functions.zip_source_free, "zip_source_free");
    bind(functions.zip_stat_index, "zip_stat_index");
    return functions;
}

}  // namespace

const LibzipFunctions& Libzip() {
    // Initialised once even when several threads arrive together. If Load throws, the table stays
    // uninitialised and the next call tries again.
    static const LibzipFunctions functions = Load();
    return functions;
}

}  // namespace quorvel
