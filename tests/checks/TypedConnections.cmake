# Fails on a signal or slot named in Qt's string form, SIGNAL(...) or SLOT(...), in a tracked C++ file: such a
# connection compiles whatever the names say and fails only when it runs, with a warning and nothing connected. Connect
# members (&Sender::signal) or functions instead; a form's .ui file is not C++ and is not looked at. The files below
# take or follow signals known by name alone, each with the number of lines it may have.
# Run by ctest: cmake -DSOURCE_DIR=<checkout> -DGIT=<program> -P TypedConnections.cmake
#   (or -DFILES=<paths relative to SOURCE_DIR> instead of -DGIT, to look at those files only)
cmake_minimum_required(VERSION 3.22)

set(allowed
    # The executor's constructor whose caller gives the signal in the string form.
    "platform/util/src/OneTimeExecutor.cpp=1"
    # A decorator follows its child's decorationChanged() and geometryChanged() when the child's class has them.
    "KQt/Scene/Decorator/AbstractDecorator.cpp=2"
    # The tests of the executor's string form.
    "tests/platform/util/UtilTest.cpp=2")

if(NOT FILES)
    execute_process(COMMAND "${GIT}" ls-files -- "*.cpp" "*.h"
        WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE listed RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR listed STREQUAL "")
        message(FATAL_ERROR "git ls-files found no C++ files in ${SOURCE_DIR}")
    endif()
    string(REPLACE "\n" ";" FILES "${listed}")
endif()

set(violations)
set(looked 0)
foreach(file IN LISTS FILES)
    if(file STREQUAL "" OR NOT EXISTS "${SOURCE_DIR}/${file}")
        continue()
    endif()
    math(EXPR looked "${looked} + 1")
    file(READ "${SOURCE_DIR}/${file}" text)
    if(NOT text MATCHES "(SIGNAL|SLOT)[ \t]*\\(")
        continue()
    endif()
    string(REPLACE ";" "" text "${text}") # the lines are only shown, and a list cannot hold them
    string(REPLACE "\n" ";" lines "${text}")
    set(found)
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        string(REGEX REPLACE "//.*$" "" code "${line}") # a comment may name the macros
        if(code MATCHES "(^|[^A-Za-z0-9_])(SIGNAL|SLOT)[ \t]*\\(")
            string(STRIP "${line}" line)
            list(APPEND found "${number}: ${line}")
        endif()
    endforeach()
    list(LENGTH found count)
    if(count EQUAL 0)
        continue()
    endif()
    set(limit 0)
    foreach(entry IN LISTS allowed)
        if(entry MATCHES "^(.+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL file)
            set(limit ${CMAKE_MATCH_2})
        endif()
    endforeach()
    if(count GREATER limit)
        foreach(line IN LISTS found)
            list(APPEND violations "${file}:${line}")
        endforeach()
    endif()
endforeach()

if(violations)
    list(JOIN violations "\n  " shown)
    message(FATAL_ERROR "signals or slots in Qt's string form (connect &Class::member instead):\n  ${shown}")
endif()
message(STATUS "${looked} files name no signal or slot in the string form beyond their allowance")
