# Registers a test program's cases with ctest, one test per suite: `<program>.<Suite>` runs the suite's cases in one
# process with --gtest_filter=<Suite>.*. A test process under the sanitizers with its application object costs most of
# a second to start, far more than most cases take, so one process per case spent more processor time on starting
# than on testing. The suites named in PER_CASE_SUITES keep one test per case, `<program>.<Suite>.<Case>`.
# ctest runs this at test time (see splicerly_discover_tests), before the tests, when the program is newer than the
# list it wrote last time.

function(splicerly_add_suite_tests)
    cmake_parse_arguments(ARG "" "TEST_TARGET;TEST_EXECUTABLE;TEST_WORKING_DIR;CTEST_FILE;TEST_DISCOVERY_TIMEOUT"
        "PER_CASE_SUITES;TEST_PROPERTIES" ${ARGN})
    if(NOT EXISTS "${ARG_TEST_EXECUTABLE}")
        message(FATAL_ERROR "No test program at '${ARG_TEST_EXECUTABLE}'")
    endif()
    execute_process(COMMAND "${ARG_TEST_EXECUTABLE}" --gtest_list_tests
        WORKING_DIRECTORY "${ARG_TEST_WORKING_DIR}"
        TIMEOUT ${ARG_TEST_DISCOVERY_TIMEOUT}
        OUTPUT_VARIABLE output
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Listing the cases of '${ARG_TEST_EXECUTABLE}' failed (${result}):\n${output}")
    endif()

    # The list: a suite per line ("Suite." or "Prefix/Suite/0.  # TypeParam = ..."), its cases below it indented by
    # two spaces ("Case" or "Case/0  # GetParam() = ..."). Parameters may print brackets and semicolons, which
    # CMake's lists would take for their own: only names are kept, and those never hold either.
    string(REGEX REPLACE "[][;]" "_" output "${output}")
    string(REPLACE "\n" ";" lines "${output}")
    set(suites)
    set(suite)
    foreach(line IN LISTS lines)
        if(line MATCHES "^  ([^ #]+)")
            set(case "${CMAKE_MATCH_1}")
            if(suite AND NOT case MATCHES "^DISABLED_")
                list(APPEND "cases_${suite}" "${case}")
            endif()
        elseif(line MATCHES "^([^ #]+)\\.")
            set(suite "${CMAKE_MATCH_1}")
            if(suite MATCHES "(^|/)DISABLED_")
                set(suite)
            else()
                list(APPEND suites "${suite}")
                set("cases_${suite}")
            endif()
        endif()
    endforeach()

    set(script "")
    foreach(suite IN LISTS suites)
        set(cases ${cases_${suite}})
        list(LENGTH cases count)
        if(count EQUAL 0)
            continue()
        endif()
        list(FIND ARG_PER_CASE_SUITES "${suite}" per_case)
        if(per_case GREATER -1)
            foreach(case IN LISTS cases)
                string(APPEND script
                    "add_test([==[${ARG_TEST_TARGET}.${suite}.${case}]==] [==[${ARG_TEST_EXECUTABLE}]==] "
                    "[==[--gtest_filter=${suite}.${case}]==])\n"
                    "set_tests_properties([==[${ARG_TEST_TARGET}.${suite}.${case}]==] PROPERTIES "
                    "WORKING_DIRECTORY [==[${ARG_TEST_WORKING_DIR}]==] "
                    "SKIP_REGULAR_EXPRESSION [==[Every case of this run was skipped]==] ${ARG_TEST_PROPERTIES})\n")
            endforeach()
        else()
            # A suite's limit grows with its cases: the cases of a suite that had five minutes each before still have
            # more than enough together on a loaded machine, and a case that hangs is still stopped.
            math(EXPR timeout "300 + 60 * (${count} - 1)")
            if(timeout GREATER 1800)
                set(timeout 1800)
            endif()
            string(APPEND script
                "add_test([==[${ARG_TEST_TARGET}.${suite}]==] [==[${ARG_TEST_EXECUTABLE}]==] "
                "[==[--gtest_filter=${suite}.*]==])\n"
                "set_tests_properties([==[${ARG_TEST_TARGET}.${suite}]==] PROPERTIES "
                "WORKING_DIRECTORY [==[${ARG_TEST_WORKING_DIR}]==] TIMEOUT ${timeout} "
                "SKIP_REGULAR_EXPRESSION [==[Every case of this run was skipped]==] ${ARG_TEST_PROPERTIES})\n")
        endif()
    endforeach()
    file(WRITE "${ARG_CTEST_FILE}" "${script}")
endfunction()
