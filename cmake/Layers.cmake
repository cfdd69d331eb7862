# The layers of the program, bottom first. A library may link and include only what lies in its own layer or below;
# the house check `house_layers` (tests/checks/Layers.cmake) fails on a link or an include that reaches up, on a cycle
# of links, and on a library of ours that no layer holds. ARCHITECTURE.md tells what each layer is for.
#
# A file belongs to the layer of the longest folder (or file name) prefix below that names it; a library or program
# to the layer of the folder it is defined in, unless SPLICERLY_LAYER_TARGETS_<layer> names it.
set(SPLICERLY_LAYERS platform values model logic ui program)

set(SPLICERLY_LAYER_FOLDERS_platform platform KQt ext)
set(SPLICERLY_LAYER_FOLDERS_values src/libraries/types src/libraries/serialize)
set(SPLICERLY_LAYER_FOLDERS_model src/interface)
set(SPLICERLY_LAYER_FOLDERS_logic src/libraries/settings src/libraries/logic)
set(SPLICERLY_LAYER_FOLDERS_ui src/application)
# The main window and the start-up share their folders with the user interface below them.
set(SPLICERLY_LAYER_FOLDERS_program
    src/application/main.cpp
    src/application/Startup
    src/application/Controllers
    src/application/ui/Action/Parse
    src/application/ui/FileOpenHandler
    src/application/ui/MainWindow
    src/application/ui/PreviewProviders
    src/application/ui/TimelineProvider
    src/application/ui/Waiter.h
    src/tools)
set(SPLICERLY_LAYER_TARGETS_program main_window startup splicerly)

# Sets `out` to every target the project's folders define so far whose type matches the regular expression `types`,
# folder by folder from the top.
function(splicerly_defined_targets out types)
    set(pending ${PROJECT_SOURCE_DIR})
    set(found)
    while(pending)
        list(POP_FRONT pending directory)
        get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
        list(APPEND pending ${subdirectories})
        get_property(defined DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS defined)
            get_target_property(type ${target} TYPE)
            if(type MATCHES "^(${types})$")
                list(APPEND found ${target})
            endif()
        endforeach()
    endwhile()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Writes every library and program of ours (not the tests' and benchmarks') with its layer and the targets of ours it
# links, one per line: "<target> <layer> <linked>...", and beside it (<file>.objects, at generation) the object files
# of each compiled library: "<layer> <object>;<object>...". Run at the end of the top-level list file.
function(splicerly_write_link_graph file)
    set(targets)
    splicerly_defined_targets(defined "STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE")
    foreach(target IN LISTS defined)
        get_target_property(directory ${target} SOURCE_DIR)
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${directory})
        if(NOT folder MATCHES "^(tests|bench)(/|$)")
            list(APPEND targets ${target})
            set(folder_of_${target} ${folder})
        endif()
    endforeach()

    set(lines)
    set(objects)
    foreach(target IN LISTS targets)
        set(layer "")
        set(longest 0)
        foreach(candidate IN LISTS SPLICERLY_LAYERS)
            if(target IN_LIST SPLICERLY_LAYER_TARGETS_${candidate})
                set(layer ${candidate})
                set(longest 100000)
            endif()
            foreach(prefix IN LISTS SPLICERLY_LAYER_FOLDERS_${candidate})
                string(LENGTH "${prefix}" length)
                if(length GREATER longest AND ("${folder_of_${target}}/" MATCHES "^${prefix}/"))
                    set(layer ${candidate})
                    set(longest ${length})
                endif()
            endforeach()
        endforeach()
        if(NOT layer)
            set(layer "-")
        endif()
        get_target_property(type ${target} TYPE)
        set(linked)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${target} LINK_LIBRARIES)
            if(direct)
                list(APPEND linked ${direct})
            endif()
        endif()
        get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND linked ${interface})
        endif()
        set(ours)
        foreach(item IN LISTS linked)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.+)>$" "\\1" item "${item}")
            if(item IN_LIST targets AND NOT item IN_LIST ours)
                list(APPEND ours ${item})
            endif()
        endforeach()
        list(JOIN ours " " ours)
        list(APPEND lines "${target} ${layer} ${ours}")
        if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
            list(APPEND objects "${layer} $<TARGET_OBJECTS:${target}>")
        endif()
    endforeach()
    list(JOIN lines "\n" text)
    file(WRITE ${file} "${text}\n")
    list(JOIN objects "\n" text)
    file(GENERATE OUTPUT ${file}.objects CONTENT "${text}\n")
endfunction()
