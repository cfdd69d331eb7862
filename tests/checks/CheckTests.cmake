# The house checks' own tests: each check runs over a small tree made here and must fail on the fault planted in it,
# naming it, and pass once the fault is gone.
# Run by ctest: cmake -DSOURCE_DIR=<checkout> -DWORK_DIR=<scratch folder> -DGIT=<program> -P CheckTests.cmake
cmake_minimum_required(VERSION 3.22)

set(failures)

# Runs `script` with the definitions given after it; `expect` is PASS or FAIL, and on FAIL each of the regular
# expressions in `names` must match the output.
function(expect_check label expect names script)
    execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN} -P ${SOURCE_DIR}/tests/checks/${script}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(expect STREQUAL "PASS" AND NOT result EQUAL 0)
        list(APPEND failures "${label}: failed where it should pass:\n${output}")
    elseif(expect STREQUAL "FAIL")
        if(result EQUAL 0)
            list(APPEND failures "${label}: passed where it should fail:\n${output}")
        endif()
        foreach(name IN LISTS names)
            if(NOT output MATCHES "${name}")
                list(APPEND failures "${label}: the report does not name \"${name}\":\n${output}")
            endif()
        endforeach()
    endif()
    set(failures ${failures} PARENT_SCOPE)
endfunction()

# Makes a git tree at `folder` holding the files given as pairs of path and content (without semicolons), and the
# files already there.
function(make_tree folder)
    set(pairs ${ARGN})
    while(pairs)
        list(POP_FRONT pairs path content)
        file(WRITE ${folder}/${path} "${content}")
    endwhile()
    execute_process(COMMAND ${GIT} init -q WORKING_DIRECTORY ${folder})
    execute_process(COMMAND ${GIT} add -A WORKING_DIRECTORY ${folder})
endfunction()
file(REMOVE_RECURSE ${WORK_DIR})

# Signals and slots in the string form.
set(tree ${WORK_DIR}/connections)
make_tree(${tree}
    "src/Good.cpp" "// SIGNAL(clicked()) in a comment is no connection\nconnect(a, &A::clicked, b, &B::run)\n"
    "src/Bad.cpp" "#include \"Bad.h\"\n\nconnect(a, SIGNAL(clicked()), b, SLOT(run()))\n"
    "platform/util/src/OneTimeExecutor.cpp" "connect(s, signal, this, SLOT(executeOnce()))\n")
expect_check("string-form connection" FAIL "src/Bad.cpp:3: connect" TypedConnections.cmake
    -DSOURCE_DIR=${tree} -DGIT=${GIT})
file(WRITE ${tree}/src/Bad.cpp "connect(a, &A::clicked, b, &B::run)\n")
expect_check("typed connections" PASS "" TypedConnections.cmake -DSOURCE_DIR=${tree} -DGIT=${GIT})
file(APPEND ${tree}/platform/util/src/OneTimeExecutor.cpp "QTimer::singleShot(0, this, SLOT(later()))\n")
expect_check("a file over its allowance" FAIL "OneTimeExecutor.cpp:2: QTimer" TypedConnections.cmake
    -DSOURCE_DIR=${tree} -DGIT=${GIT})

# An include that reaches up a layer, with no build to look at.
set(tree ${WORK_DIR}/layers)
file(COPY ${SOURCE_DIR}/cmake/Layers.cmake DESTINATION ${tree}/cmake)
set(helper "#include \"Controller.h\"\n#include \"TimelineProvider.h\"\n#include <QObject>\n")
make_tree(${tree}
    "src/libraries/logic/State/Helper.cpp" "${helper}"
    "src/libraries/logic/State/Controller.h" "#pragma once\n"
    "src/application/ui/timeline/Controller.h" "#pragma once\n"
    "src/application/ui/TimelineProvider.h" "#include \"timeline/Controller.h\"\n")
file(WRITE ${tree}/graph.txt "logic logic\n")
expect_check("an include of a higher layer" FAIL
    "src/libraries/logic/State/Helper.cpp \\(logic\\) includes \"TimelineProvider.h\" of the higher layer program"
    Layers.cmake -DSOURCE_DIR=${tree} -DBUILD_DIR=${tree} -DGRAPH=${tree}/graph.txt -DGENERATOR=none -DGIT=${GIT})
file(WRITE ${tree}/src/libraries/logic/State/Helper.cpp "#include \"Controller.h\"\n")
expect_check("includes of the own folder and below" PASS "" Layers.cmake
    -DSOURCE_DIR=${tree} -DBUILD_DIR=${tree} -DGRAPH=${tree}/graph.txt -DGENERATOR=none -DGIT=${GIT})

# Paths a page names.
set(tree ${WORK_DIR}/paths)
make_tree(${tree}
    "src/logic/Timeline/Controller.cpp" "\n"
    "src/logic/Timeline/EditRules.cpp" "\n"
    "src/logic/State/Controller.cpp" "\n"
    "platform/client/src/PresetStorage.cpp" "\n")
file(WRITE ${tree}/page.md "# Page\n\n")
file(APPEND ${tree}/page.md "- `logic/Timeline/Controller.cpp` runs `EditRules.cpp`, then `State/Controller.cpp`.\n")
file(APPEND ${tree}/page.md "- Presets: `platform/<lib>/src/`, `platform/client/src/` `PresetStorage.cpp`, `build/run`.\n")
file(APPEND ${tree}/page.md "- `src/logic/Timeline/` holds `EditRules.cpp`.\n")
expect_check("a page whose paths are there" PASS "" PagePaths.cmake -DSOURCE_DIR=${tree} -DPAGE=page.md -DGIT=${GIT})
file(APPEND ${tree}/page.md "\nThe undo steps: `State/Controller.cpp` `ControllerUndo.cpp`, `ReorderCommand.h`.\n")
file(APPEND ${tree}/page.md "1. `logic/Timeline/Controller.cpp`\n   then `logic/Timeline/Gone.cpp` and `Mouse.cpp`.\n")
file(APPEND ${tree}/page.md "| `platform/client` | `EditRules.cpp` |\n")
file(APPEND ${tree}/page.md "| `platform/client` | `PresetStorage.cpp` |\n")
# A bare name is looked for beside the path before it, not anywhere and not deeper: EditRules.cpp is in the tree, but
# not there, and PresetStorage.cpp is in a folder below the one named.
set(named
    "page.md:7: `ControllerUndo.cpp` \\(looked for under State/\\)"
    "page.md:7: `ReorderCommand.h`"
    "page.md:9: `logic/Timeline/Gone.cpp`"
    "page.md:9: `Mouse.cpp` \\(looked for under logic/Timeline/\\)"
    "page.md:10: `EditRules.cpp` \\(looked for under platform/client/\\)"
    "page.md:11: `PresetStorage.cpp` \\(looked for under platform/client/\\)")
expect_check("a page that names what is not there" FAIL "${named}"
    PagePaths.cmake -DSOURCE_DIR=${tree} -DPAGE=page.md -DGIT=${GIT})

if(failures)
    list(JOIN failures "\n\n" shown)
    message(FATAL_ERROR "${shown}")
endif()
message(STATUS "the house checks find what was planted")
