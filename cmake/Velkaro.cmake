# Shared build settings and helpers for every Velkaro target.

add_library(velkaro_options INTERFACE)
target_compile_options(velkaro_options INTERFACE -Wall -Wextra)
if(VELKARO_WERROR)
  target_compile_options(velkaro_options INTERFACE -Werror)
endif()
target_include_directories(velkaro_options INTERFACE ${PROJECT_SOURCE_DIR})
if(VELKARO_SANITIZE)
  target_compile_options(velkaro_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(velkaro_options INTERFACE -fsanitize=address,undefined)
endif()
if(VELKARO_FUZZ)
  # Coverage for libFuzzer in every library; only the fuzz programs link its main.
  target_compile_options(velkaro_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# velkaro_module(NAME SOURCES ... [DEPS ...]) — one static library per engine or game folder.
function(velkaro_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC velkaro_options ${ARG_DEPS})
endfunction()

# velkaro_test(NAME SOURCES ... [DEPS ...] [LABELS ...]) — one GoogleTest binary, registered with CTest.
function(velkaro_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE velkaro_options ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "VELKARO_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# velkaro_link_whole(TARGET LIBS ...) — links every object file of the libraries, because classes
# register their names from their own files and nothing else may reference those files.
function(velkaro_link_whole target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE ${lib})
    # One option per library: CMake folds repeated identical options into one.
    target_link_options(${target} PRIVATE "LINKER:--whole-archive,$<TARGET_FILE:${lib}>,--no-whole-archive")
  endforeach()
endfunction()
