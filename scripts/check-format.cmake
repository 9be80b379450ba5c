# Fails when a C++ source of the tree differs from what clang-format makes of it
# with the repository's .clang-format. The files are found when the check runs,
# not when the build is configured, so new files are checked too, tracked by git
# or not. Build directories (any directory holding a CMakeCache.txt) and hidden
# directories are left out: what they hold is generated or not the project's.
#
#   cmake -DSOURCE_DIR=<tree> -P check-format.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -P check-format.cmake")
endif()

find_program(CLANG_FORMAT clang-format)
if(NOT CLANG_FORMAT)
    message(FATAL_ERROR
        "clang-format is not installed, so the sources' format cannot be checked; "
        "`make test` installs it (Debian package clang-format)")
endif()

file(GLOB_RECURSE caches LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/CMakeCache.txt)
set(build_dirs)
foreach(cache IN LISTS caches)
    get_filename_component(dir ${cache} DIRECTORY)
    # An in-source build (a cache at the top) leaves nothing to tell apart.
    if(dir)
        list(APPEND build_dirs ${dir})
    endif()
endforeach()

file(GLOB_RECURSE candidates LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
set(sources)
foreach(file IN LISTS candidates)
    if(file MATCHES "(^|/)\\.")
        continue()
    endif()
    set(in_build_dir FALSE)
    foreach(dir IN LISTS build_dirs)
        string(FIND "${file}" "${dir}/" at)
        if(at EQUAL 0)
            set(in_build_dir TRUE)
            break()
        endif()
    endforeach()
    if(NOT in_build_dir)
        list(APPEND sources ${file})
    endif()
endforeach()

if(NOT sources)
    message(FATAL_ERROR "no C++ sources found under ${SOURCE_DIR}")
endif()
list(SORT sources)

execute_process(
    COMMAND ${CLANG_FORMAT} --style=file --dry-run -Werror ${sources}
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE result)
list(LENGTH sources count)
if(NOT result EQUAL 0)
    message(FATAL_ERROR
        "the files named above differ from their clang-format form; "
        "run clang-format -i on them")
endif()
message(STATUS "${count} C++ files in clang-format's form")
