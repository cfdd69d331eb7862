# The sources-alone check: every source of ours compiles as a file of its own. The test builds compile their sources
# in batches (Toolchain.cmake), where a file can use a header that only a neighbour in its batch includes; a build
# without batches, or a new neighbour, then fails. For each target of ours this adds a twin object library of its
# sources, unbatched, with the target's flags, includes and generated code, whose compiles check the syntax only
# (cmake/syntax-only.sh) and so cost a fraction of a real compile; the build of `sources_alone` fails on a source that
# does not compile alone.

# Adds the twins of every batched target defined so far, for its sources under the given top folders of the
# repository, and the target `sources_alone`, among the build's default targets, that builds them. Run at the end of
# the top-level list file (it uses Layers.cmake's splicerly_defined_targets).
function(splicerly_check_sources_alone)
    list(JOIN ARGN "|" folders)
    set(twins)
    splicerly_defined_targets(targets "STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY|EXECUTABLE")
    foreach(target IN LISTS targets)
        # A target built without batches (the benchmarks, or a tree that batches nothing) checks its sources itself.
        get_target_property(batched ${target} UNITY_BUILD)
        if(NOT batched)
            continue()
        endif()
        get_target_property(directory ${target} SOURCE_DIR)
        get_target_property(sources ${target} SOURCES)
        set(own)
        foreach(source IN LISTS sources)
            if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
                continue()
            endif()
            if(NOT IS_ABSOLUTE "${source}")
                set(source "${directory}/${source}")
            endif()
            # Only the files of the repository: generated sources (resources, moc) are not ours to check.
            if(source MATCHES "^${PROJECT_SOURCE_DIR}/(${folders})/" AND NOT source MATCHES "^${CMAKE_BINARY_DIR}/"
                AND EXISTS "${source}")
                list(APPEND own "${source}")
            endif()
        endforeach()
        if(NOT own)
            continue()
        endif()
        set(twin ${target}_alone)
        add_library(${twin} OBJECT EXCLUDE_FROM_ALL ${own})
        # The target's flags with what its links bring, as the target's own compile sees them; its links that
        # this folder sees too, for the flags and include directories they bring.
        target_include_directories(${twin} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
        target_compile_definitions(${twin} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
        target_compile_options(${twin} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>)
        get_target_property(linked ${target} LINK_LIBRARIES)
        foreach(item IN LISTS linked)
            if(TARGET "${item}")
                target_link_libraries(${twin} PRIVATE ${item})
            endif()
        endforeach()
        get_target_property(standard ${target} CXX_STANDARD)
        if(standard)
            set_property(TARGET ${twin} PROPERTY CXX_STANDARD "${standard}")
        endif()
        # The twin reads the code its target's generators made (the target's include directories name it), so it
        # runs no generator of its own.
        set_target_properties(${twin} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
            CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/syntax-only.sh)
        # What the target's own build generates first (resources, catalogues) is there for its twin too.
        add_dependencies(${twin} ${target})
        list(APPEND twins ${twin})
    endforeach()
    add_custom_target(sources_alone ALL DEPENDS ${twins})
endfunction()
