# Fails when a page names a file or folder that is not in the repository. Every `backticked` span of the page that is
# a path is looked up among the tracked files:
#  - one with a slash names a file or folder at any depth (`logic/Timeline/Controller.cpp`, `Timeline/Object.h`,
#    `platform/client`), matched on whole path components; a component written `<lib>` stands for any one name;
#  - a bare file name (`Controller.cpp`, `.clang-format`) must lie directly in the folder of the last path with a
#    slash named before it in the same paragraph, list item or table row (the path itself when it names a folder), or,
#    when there is none, anywhere.
# Paths under build/ and the files the build writes (moc_*, ui_*, qrc_*, mocs_compilation.cpp) are not looked up;
# spans with a blank, "::" or another "<...>" are code, not paths.
# Run by ctest: cmake -DSOURCE_DIR=<checkout> -DPAGE=<page, relative to it> -DGIT=<program> -P PagePaths.cmake
cmake_minimum_required(VERSION 3.22)

execute_process(COMMAND "${GIT}" ls-files
    WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE tracked RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR tracked STREQUAL "")
    message(FATAL_ERROR "git ls-files found no files in ${SOURCE_DIR}")
endif()
set(tracked "\n${tracked}")
if(NOT tracked MATCHES "\n$")
    string(APPEND tracked "\n")
endif()

file(READ "${SOURCE_DIR}/${PAGE}" page)
string(REPLACE ";" "," page "${page}") # a list cannot hold them, and no path has one
string(REPLACE "\n" ";" lines "${page}")

# The span as a regular expression: specials escaped, each <placeholder> component any one name.
function(span_pattern span out)
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${span}")
    string(REGEX REPLACE "<[^>/]+>" "[^/\n]+" pattern "${pattern}")
    set(${out} "${pattern}" PARENT_SCOPE)
endfunction()

set(extensions "cpp|h|hpp|cmake|txt|md|ui|json|qrc|ts|supp|sh|py|svg|png|qss|in")
set(missing)
set(looked 0)
set(number 0)
set(context "")
foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    # A blank line, a heading, a list item or a table row starts a new paragraph; indented lines go on with one.
    if(line MATCHES "^[ \t]*$" OR line MATCHES "^(#|- |[0-9]+\\. |\\|)")
        set(context "")
    endif()
    string(REGEX MATCHALL "`[^`]+`" spans "${line}")
    foreach(span IN LISTS spans)
        string(REGEX REPLACE "^`\"?([^`\"]*)\"?`$" "\\1" span "${span}")
        if(span MATCHES "[ \t]|::|^-|^build/|(^|/)(moc_|ui_|qrc_|mocs_compilation\\.cpp)")
            continue()
        endif()
        # Placeholders only as whole components.
        string(REGEX REPLACE "(^|/)<[^>/]+>(/|$)" "\\1x\\2" plain "${span}")
        if(plain MATCHES "[<>]")
            continue()
        endif()
        if(span MATCHES "/")
            span_pattern("${span}" pattern)
            if(span MATCHES "/$")
                set(found_pattern "\n([^\n]*/)?${pattern}")
            else()
                set(found_pattern "\n([^\n]*/)?${pattern}(/[^\n]*)?\n")
            endif()
            math(EXPR looked "${looked} + 1")
            if(NOT tracked MATCHES "${found_pattern}")
                list(APPEND missing "${PAGE}:${number}: `${span}`")
                continue()
            endif()
            # The folder that bare names after it are looked for in: the span itself when it names a folder.
            string(REGEX REPLACE "/$" "" folder "${span}")
            span_pattern("${folder}" folder_pattern)
            if(span MATCHES "\\.(${extensions})$" OR NOT tracked MATCHES "\n([^\n]*/)?${folder_pattern}/")
                get_filename_component(folder "${folder}" DIRECTORY)
            endif()
            if(folder STREQUAL "")
                set(context "")
            else()
                span_pattern("${folder}" context)
                set(context "${context}/")
            endif()
        elseif(span MATCHES "^\\.?[A-Za-z0-9_+-]+\\.(${extensions})$" OR span MATCHES "^(Makefile|\\.clang-format)$")
            span_pattern("${span}" pattern)
            math(EXPR looked "${looked} + 1")
            if(context STREQUAL "")
                set(found_pattern "\n([^\n]*/)?${pattern}\n")
            else()
                set(found_pattern "\n([^\n]*/)?${context}${pattern}\n")
            endif()
            if(NOT tracked MATCHES "${found_pattern}")
                if(context STREQUAL "")
                    list(APPEND missing "${PAGE}:${number}: `${span}`")
                else()
                    string(REPLACE "\\" "" shown "${context}")
                    list(APPEND missing "${PAGE}:${number}: `${span}` (looked for under ${shown})")
                endif()
            endif()
        endif()
    endforeach()
endforeach()

if(missing)
    list(JOIN missing "\n  " shown)
    message(FATAL_ERROR "these paths are named but not in the repository:\n  ${shown}")
endif()
if(looked EQUAL 0)
    message(FATAL_ERROR "${PAGE} names no path at all")
endif()
message(STATUS "the ${looked} paths ${PAGE} names are in the repository")
