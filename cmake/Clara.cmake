# Clara (the older interface, 0.0.2.4) ships only inside Debian's single-header
# test framework. We take it from the installed header rather than keeping a
# copy: the section between its own "included from" marker and its closing
# include guard is written to a generated header in the build tree.
set(VEX_CATCH_HEADER "/usr/include/catch.hpp" CACHE FILEPATH "Installed header that carries Clara")
if(NOT EXISTS "${VEX_CATCH_HEADER}")
    message(FATAL_ERROR "Clara not found: ${VEX_CATCH_HEADER} is missing. Install Debian's package 'catch' (scripts/install-deps.sh does).")
endif()

file(READ "${VEX_CATCH_HEADER}" _vex_catch)
set(_vex_begin_marker "// #included from: ../external/clara.h")
set(_vex_end_marker "#endif // TWOBLUECUBES_CLARA_H_INCLUDED")
string(FIND "${_vex_catch}" "${_vex_begin_marker}" _vex_begin)
string(FIND "${_vex_catch}" "${_vex_end_marker}" _vex_end)
if(_vex_begin EQUAL -1 OR _vex_end EQUAL -1 OR _vex_end LESS _vex_begin)
    message(FATAL_ERROR "Clara not found: ${VEX_CATCH_HEADER} has no Clara section between its markers.")
endif()
string(LENGTH "${_vex_end_marker}" _vex_end_length)
math(EXPR _vex_length "${_vex_end} + ${_vex_end_length} - ${_vex_begin}")
string(SUBSTRING "${_vex_catch}" ${_vex_begin} ${_vex_length} _vex_clara)
if(NOT _vex_clara MATCHES "BoundDataMember")
    message(FATAL_ERROR "Clara not found: the section in ${VEX_CATCH_HEADER} is not the interface with Clara::Detail::BoundDataMember.")
endif()

set(VEX_CLARA_DIR "${CMAKE_BINARY_DIR}/generated/clara")
file(CONFIGURE OUTPUT "${VEX_CLARA_DIR}/clara.h" CONTENT
"// Generated from ${VEX_CATCH_HEADER}; do not edit.
#ifndef VEX_GENERATED_CLARA_H
#define VEX_GENERATED_CLARA_H
#pragma GCC system_header
${_vex_clara}
#endif
" @ONLY)
add_library(Clara INTERFACE)
target_include_directories(Clara SYSTEM INTERFACE "${VEX_CLARA_DIR}")
