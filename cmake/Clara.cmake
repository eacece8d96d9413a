# Clara (the older interface, 0.0.2.4) ships only inside Debian's single-header
# test framework. We take it from that header rather than keeping a copy: the
# section between its own "included from" marker and its closing include guard
# is written to a generated header in the build tree.
#
# Where the Debian package 'catch' is not installed (an OpenWrt build host, a
# packager's machine), the same header comes from that package's archive file,
# downloaded once and checked against a pinned SHA-256 before it is opened.
set(VEX_CATCH_HEADER "/usr/include/catch.hpp" CACHE FILEPATH "Installed header that carries Clara")
set(VEX_CATCH_DEB_URLS
    "https://snapshot.debian.org/archive/debian/20250520T000000Z/pool/main/c/catch/catch_1.12.2-0.1_all.deb"
    "https://deb.debian.org/debian/pool/main/c/catch/catch_1.12.2-0.1_all.deb"
    CACHE STRING "Where to fetch the archive that carries Clara when VEX_CATCH_HEADER is missing (a list; file:// works for a local mirror)")
set(_vex_catch_deb_sha256 "c8ff75fd8b7abf2f318e2b08e3a32a008f7238ad5ad1936e87f07abf56fd6bb8")
set(_vex_catch_header_sha256 "5544d18028cc0624745122e3bdc985908582e3d47fe125ad2d2af5f4ca4024db")

function(_vex_fetch_catch_header out_var)
    set(dir "${CMAKE_BINARY_DIR}/_deps/catch")
    set(header "${dir}/usr/include/catch.hpp")
    if(EXISTS "${header}")
        file(SHA256 "${header}" have)
        if(have STREQUAL _vex_catch_header_sha256)
            set(${out_var} "${header}" PARENT_SCOPE)
            return()
        endif()
    endif()
    file(REMOVE_RECURSE "${dir}")
    set(deb "${dir}/catch.deb")
    foreach(url IN LISTS VEX_CATCH_DEB_URLS)
        message(STATUS "Clara: fetching ${url}")
        file(DOWNLOAD "${url}" "${deb}" STATUS status TLS_VERIFY ON)
        list(GET status 0 code)
        if(code EQUAL 0)
            file(SHA256 "${deb}" have)
            if(have STREQUAL _vex_catch_deb_sha256)
                break()
            endif()
            message(WARNING "Clara: ${url} has SHA-256 ${have}, not the pinned ${_vex_catch_deb_sha256}; not used.")
        else()
            list(GET status 1 why)
            message(STATUS "Clara: ${url} failed: ${why}")
        endif()
        file(REMOVE "${deb}")
    endforeach()
    if(NOT EXISTS "${deb}")
        message(FATAL_ERROR "Clara not found: ${VEX_CATCH_HEADER} is missing and no source in VEX_CATCH_DEB_URLS gave the pinned archive. Install Debian's package 'catch', or point VEX_CATCH_HEADER or VEX_CATCH_DEB_URLS at a copy.")
    endif()
    # A .deb is an ar archive holding data.tar.xz.
    file(ARCHIVE_EXTRACT INPUT "${deb}" DESTINATION "${dir}" PATTERNS "data.tar.*")
    file(GLOB data "${dir}/data.tar.*")
    file(ARCHIVE_EXTRACT INPUT "${data}" DESTINATION "${dir}" PATTERNS "./usr/include/catch.hpp" "usr/include/catch.hpp")
    file(SHA256 "${header}" have)
    if(NOT have STREQUAL _vex_catch_header_sha256)
        message(FATAL_ERROR "Clara not found: the header in the pinned archive has SHA-256 ${have}, not ${_vex_catch_header_sha256}.")
    endif()
    set(${out_var} "${header}" PARENT_SCOPE)
endfunction()

set(_vex_catch_source "${VEX_CATCH_HEADER}")
if(NOT EXISTS "${_vex_catch_source}")
    _vex_fetch_catch_header(_vex_catch_source)
endif()

file(READ "${_vex_catch_source}" _vex_catch)
set(_vex_begin_marker "// #included from: ../external/clara.h")
set(_vex_end_marker "#endif // TWOBLUECUBES_CLARA_H_INCLUDED")
string(FIND "${_vex_catch}" "${_vex_begin_marker}" _vex_begin)
string(FIND "${_vex_catch}" "${_vex_end_marker}" _vex_end)
if(_vex_begin EQUAL -1 OR _vex_end EQUAL -1 OR _vex_end LESS _vex_begin)
    message(FATAL_ERROR "Clara not found: ${_vex_catch_source} has no Clara section between its markers.")
endif()
string(LENGTH "${_vex_end_marker}" _vex_end_length)
math(EXPR _vex_length "${_vex_end} + ${_vex_end_length} - ${_vex_begin}")
string(SUBSTRING "${_vex_catch}" ${_vex_begin} ${_vex_length} _vex_clara)
if(NOT _vex_clara MATCHES "BoundDataMember")
    message(FATAL_ERROR "Clara not found: the section in ${_vex_catch_source} is not the interface with Clara::Detail::BoundDataMember.")
endif()

set(VEX_CLARA_DIR "${CMAKE_BINARY_DIR}/generated/clara")
file(CONFIGURE OUTPUT "${VEX_CLARA_DIR}/clara.h" CONTENT
"// Generated from the Clara section of catch.hpp 1.12.2; do not edit.
#ifndef VEX_GENERATED_CLARA_H
#define VEX_GENERATED_CLARA_H
#pragma GCC system_header
${_vex_clara}
#endif
" @ONLY)
add_library(Clara INTERFACE)
target_include_directories(Clara SYSTEM INTERFACE "${VEX_CLARA_DIR}")
