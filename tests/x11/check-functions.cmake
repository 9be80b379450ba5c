# Compares the test functions a Qt Test program reports (PROGRAM -functions)
# with the names registered as CTest tests (LISTED, a ;-list), and fails with
# both differences spelt out. A function left off the list would never run.
#
#   cmake -DPROGRAM=... -DLISTED=a;b;c -P check-functions.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(
    COMMAND ${PROGRAM} -functions
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} -functions failed (${status}):\n${errors}")
endif()

string(REPLACE "()" "" output "${output}")
string(REGEX REPLACE "[\r\n]+" ";" reported "${output}")
list(FILTER reported EXCLUDE REGEX "^[ \t]*$")
list(TRANSFORM reported STRIP)

set(unlisted ${reported})
list(REMOVE_ITEM unlisted ${LISTED})
set(missing ${LISTED})
list(REMOVE_ITEM missing ${reported})
if(unlisted OR missing)
    message(FATAL_ERROR
        "The test functions and the CTest list in tests/x11/CMakeLists.txt differ:\n"
        "  functions not in the list: ${unlisted}\n"
        "  listed but not functions:  ${missing}")
endif()
message(STATUS "all ${PROGRAM} test functions are registered: ${reported}")
