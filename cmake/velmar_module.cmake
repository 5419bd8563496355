# Warnings for our own code only; third-party headers are included as system headers so
# their warnings never reach us. VELMAR_WERROR makes them errors: the project's own test
# runs (./test.sh, CI) turn it on, so a new warning fails there, while a packager's or a
# player's build with another compiler still builds.
option(VELMAR_WERROR "Treat compiler warnings in our own code as errors" OFF)
set(VELMAR_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(VELMAR_WERROR)
  list(APPEND VELMAR_WARNINGS -Werror)
endif()
# g++ 12 warns falsely about overlapping copies (-Wrestrict) wherever it inlines
# `"text" + std::string(...)` at -O3, the Release level (GCC bug 105329). Off for that
# compiler at that level only; every other build keeps the warning.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND VELMAR_WARNINGS $<$<CONFIG:Release>:-Wno-restrict>)
endif()

# velmar_module(NAME DIR [DEPS ...]): one static library per folder of src/.
# Every .cpp in the folder belongs to it, so adding a file pair needs no CMake edit.
function(velmar_module name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${VELMAR_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    # A folder whose first file pair has not been written yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# velmar_test(NAME SOURCES... LIBS ... [LABELS ...]): a GoogleTest program registered
# with CTest, its tests carrying the labels given (ctest -L picks them).
function(velmar_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${VELMAR_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VELMAR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VELMAR_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 LABELS "${T_LABELS}")
endfunction()
