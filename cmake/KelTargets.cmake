# Helpers that keep each folder's CMakeLists small: a library is every .cpp of
# its folder, a test suite is every .cpp of its tests folder.

set(KEL_SRC_ROOT ${CMAKE_SOURCE_DIR}/src)

# kel_library(<target> [DIR <dir relative to src/>] [RECURSE] [UNCHECKED]
#             [DEPS <libs...>] [PRIVATE_DEPS <libs...>])
# Engine libraries are checked after each build: only platform/ may read the
# clock, sleep, read the environment or draw random numbers.
function(kel_library target)
  cmake_parse_arguments(ARG "RECURSE;UNCHECKED" "DIR" "DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_DIR)
    file(RELATIVE_PATH ARG_DIR ${KEL_SRC_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(dir ${KEL_SRC_ROOT}/${ARG_DIR})
  if(ARG_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  endif()
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${KEL_SRC_ROOT})
  if(ARG_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
  if(NOT ARG_UNCHECKED)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/check_forbidden_symbols.sh $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()

# kel_test_suite(<name> DEPS <libs...>): tests/<name>/*.cpp as one GoogleTest
# program registered with CTest.
function(kel_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(target test_${name})
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} kel_test_support GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    KEL_BINARY="$<TARGET_FILE:kel>"
    KEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KEL_TEST_TMP="${CMAKE_BINARY_DIR}/test-tmp")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# kel_bench(<name> SOURCES <files...> DEPS <libs...>): build/bench/<name>.
function(kel_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  set_target_properties(bench_${name} PROPERTIES
    OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(bench_${name} PRIVATE -O2)
endfunction()

# kel_fuzz(<name> SOURCE <file> DEPS <libs...>): a libFuzzer target. In normal
# builds it links a small driver that replays tests/fuzz_corpus/<name>/* and is
# registered as a test, so every input a fuzzer ever found keeps being checked.
function(kel_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE" "DEPS" ${ARGN})
  set(target fuzz_${name})
  add_executable(${target} ${ARG_SOURCE})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  if(KEL_LIBFUZZER)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    if(KEL_BUILD_TESTS)
      add_test(NAME fuzz_replay.${name}
        COMMAND ${target} ${CMAKE_SOURCE_DIR}/tests/fuzz_corpus/${name})
    endif()
  endif()
endfunction()
