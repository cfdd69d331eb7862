# Compiler settings shared by every target: warnings, ccache and the sanitizer build.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # A listener class handles some of the messages an interface declares and the base class the rest: Clang's -Wall
    # would name every such class, GCC's does not.
    add_compile_options(-Wno-overloaded-virtual)
endif()

# lld links the large sanitized test programs three to four times faster than ld.bfd.
find_program(LLD_PROGRAM ld.lld)
if(LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
endif()

if(SPLICERLY_SANITIZE)
    # `make test` builds this tree with Clang (the program's build and the other checks use GCC): with the sanitizers at
    # -O0 each file compiles in a third to a half of GCC's processor time. Its UBSan also checks that a value loaded
    # into an enum is one of the enum's.
    # Unoptimised: at -O1 each compile took about twice the processor time, the one fault only optimised code has shown
    # (a virtual call into a destroyed part of a view) passed every sanitized test at -O1 as at -O0, and the type
    # checks saw fewer uses of destroyed objects. Faults of optimised code are the optimised check's
    # (SPLICERLY_OPTIMISED_CHECK).
    # The sanitizers' reports need only functions, files and lines, which -g1 keeps: the descriptions of types and
    # variables that -g adds cost about a fifth of the processor time of a compile. It comes after the build type's -g,
    # and the last level given is the one that counts.
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -O0 -g1
        $<$<CXX_COMPILER_ID:GNU>:-fno-var-tracking>)
    add_link_options(-fsanitize=address,undefined)
    # The sanitizers' data for each checked operation holds pointers, and in a position-independent program every one
    # of them is a relocation the loader applies at each start: half of each test program's size on disk (over 200 MB
    # of 550) and a copy of all its data in every process the suite starts. Programs at fixed addresses have them
    # resolved when linked.
    # Their line tables, compressed, take a quarter of the room; the sanitizers' symbolizers read them as they are.
    string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie -Wl,--compress-debug-sections=zlib")
endif()
if(SPLICERLY_OPTIMISED_CHECK)
    # The optimised check runs the code the program's build makes (-O2) with line tables only: the descriptions of
    # variables and types change no instruction (the same file's machine code is identical either way) and cost two
    # fifths of each compile's processor time at -O2.
    add_compile_options(-g1 -fno-var-tracking)
endif()
if(SPLICERLY_SANITIZE OR SPLICERLY_OPTIMISED_CHECK OR SPLICERLY_TSAN)
    # Each library of the test builds compiles its sources eight to a file, each test program all in one
    # (tests/CMakeLists.txt): the headers they share are parsed, and the templates they use compiled, once instead of
    # once per source. Names private to a source must therefore be unique in its target.
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
    # Their libraries are thin archives: they name their object files instead of holding a second copy (a third of a
    # gigabyte in the sanitized tree).
    set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endif()
if(SPLICERLY_SANITIZE OR SPLICERLY_TSAN)
    # Every case of the suite runs in a process of its own, and a test program that loads the media libraries for
    # nothing spends a third of its start-up in the dynamic loader (157 libraries instead of 41 for the model
    # tests): link only the shared libraries a program uses.
    add_link_options(-Wl,--as-needed)
endif()
if(SPLICERLY_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1 -g1 -fno-var-tracking)
    add_link_options(-fsanitize=thread)
endif()

# Qt's code generators run per target.
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTOUIC ON)
set(CMAKE_AUTORCC ON)

# qt5_add_resources, with the generated sources kept out of unity builds: each resource file's source defines the same
# private names.
macro(splicerly_add_resources outfiles)
    qt5_add_resources(${outfiles} ${ARGN})
    set_source_files_properties(${${outfiles}} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endmacro()
