# Runs transition_previews into an empty folder and fails unless it writes exactly the committed files, byte for byte:
# the thumbnails of the stock transitions and their resource list. The tool draws the same bytes on any machine, so a
# difference means a renderer or the catalogue changed without the pictures drawn again.
#
# cmake -DTOOL=<transition_previews> -DCOMMITTED=<resources/transitions> -DOUT=<scratch folder> -P CommittedPreviews.cmake
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${TOOL} ${OUT} RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "transition_previews ended with ${result}: ${errors}")
endif()
file(GLOB drawn RELATIVE ${OUT} ${OUT}/*)
file(GLOB committed RELATIVE ${COMMITTED} ${COMMITTED}/*)
list(SORT drawn)
list(SORT committed)
if(NOT drawn STREQUAL committed)
    message(FATAL_ERROR "transition_previews writes ${drawn}\nbut ${COMMITTED} holds ${committed}")
endif()
set(differing)
foreach(name IN LISTS drawn)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${name} ${COMMITTED}/${name} RESULT_VARIABLE same)
    if(NOT same EQUAL 0)
        list(APPEND differing ${name})
    endif()
endforeach()
if(differing)
    message(FATAL_ERROR "transition_previews draws other bytes than committed for: ${differing}. Run it on "
        "${COMMITTED} and commit what it writes.")
endif()
