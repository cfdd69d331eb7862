# Fails when a tracked C++ file does not match the repository's .clang-format. The style is the one Debian 12's
# clang-format 14 writes; another version formats a few constructs differently, so it is refused rather than trusted.
# Run by ctest: cmake -DSOURCE_DIR=<checkout> -DCLANG_FORMAT=<program> -DGIT=<program> -P FormatCheck.cmake
cmake_minimum_required(VERSION 3.22)

if(NOT CLANG_FORMAT)
    message(FATAL_ERROR "clang-format not found: install Debian 12's clang-format (make deps)")
endif()
execute_process(COMMAND "${CLANG_FORMAT}" --version OUTPUT_VARIABLE version)
if(NOT version MATCHES "version 14\\.")
    message(FATAL_ERROR "the format check needs clang-format 14 (Debian 12), found: ${version}")
endif()

execute_process(COMMAND "${GIT}" ls-files -- "*.cpp" "*.h"
    WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE listed RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR listed STREQUAL "")
    message(FATAL_ERROR "git ls-files found no C++ files in ${SOURCE_DIR}")
endif()
string(REPLACE "\n" ";" listed "${listed}")
set(files)
foreach(file IN LISTS listed)
    if(NOT file STREQUAL "" AND EXISTS "${SOURCE_DIR}/${file}")
        list(APPEND files "${file}")
    endif()
endforeach()

execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${files}
    WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE result ERROR_VARIABLE report)
if(NOT result EQUAL 0)
    string(REGEX MATCHALL "[^\n]+: error: code should be clang-formatted" wrong "${report}")
    set(names)
    foreach(line IN LISTS wrong)
        string(REGEX REPLACE ":[0-9]+:[0-9]+: error: code should be clang-formatted$" "" line "${line}")
        list(APPEND names "${line}")
    endforeach()
    list(REMOVE_DUPLICATES names)
    string(REPLACE ";" "\n  " names "${names}")
    message("${report}")
    message(FATAL_ERROR "misformatted (run clang-format -i on them):\n  ${names}")
endif()
list(LENGTH files count)
message(STATUS "${count} files match .clang-format")
