# Headers that nearly every file of the project includes (Value.h brings nlohmann/json.hpp), compiled
# once per target instead of once per file. Test programs add the test framework's headers.
set(COMIC_PCH_HEADERS
  "$<$<COMPILE_LANGUAGE:CXX>:<nlohmann/json.hpp$<ANGLE-R>>"
  "$<$<COMPILE_LANGUAGE:CXX>:<string$<ANGLE-R>>"
  "$<$<COMPILE_LANGUAGE:CXX>:<vector$<ANGLE-R>>"
  "$<$<COMPILE_LANGUAGE:CXX>:<memory$<ANGLE-R>>"
  "$<$<COMPILE_LANGUAGE:CXX>:<functional$<ANGLE-R>>"
  "$<$<COMPILE_LANGUAGE:CXX>:<map$<ANGLE-R>>"
  "$<$<COMPILE_LANGUAGE:CXX>:<optional$<ANGLE-R>>")

# comic_precompile(<target> [extra headers...])
# A batched build compiles those headers once per batch already: precompiling them first would only
# add a step to each target.
function(comic_precompile target)
  if(COMIC_PRECOMPILE_HEADERS AND NOT COMIC_UNITY_BUILD)
    target_precompile_headers(${target} PRIVATE ${COMIC_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

# comic_batch(<target>): with COMIC_UNITY_BUILD, the target's files are compiled in batches of a few
# files, one compiler run each, so that the headers and inline code they share are compiled once per
# batch instead of once per file.
# Files listed in cmake/UnityAlone.cmake are compiled on their own: they cannot share a batch (each
# says why there).
include("${CMAKE_CURRENT_LIST_DIR}/UnityAlone.cmake")
function(comic_batch target)
  if(COMIC_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${COMIC_UNITY_BATCH})
    foreach(source ${ARGN})
      file(RELATIVE_PATH relative "${COMIC_SOURCE_DIR}" "${source}")
      if(relative IN_LIST COMIC_UNITY_ALONE)
        set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
endfunction()

# comic_batch_first(<target>): the target is among those the test command builds first (the program,
# the stand-in server and the program tests), when few other files are left to compile beside it:
# its batches are a quarter as large, so that they compile side by side and end sooner.
function(comic_batch_first target)
  if(COMIC_UNITY_BUILD)
    math(EXPR size "(${COMIC_UNITY_BATCH} + 3) / 4")
    set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${size})
  endif()
endfunction()

# comic_library(<target> DEPS <targets...>)
# One static library per folder, made of the folder's own .cpp files. A folder with no sources yet
# becomes an interface library, so that later folders can already name it.
function(comic_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;DEFINES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${COMIC_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    comic_precompile(${target})
    comic_batch(${target} ${sources})
    if(ARG_DEFINES)
      target_compile_definitions(${target} PUBLIC ${ARG_DEFINES})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${COMIC_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Every test runs under the network guard (tests/support/netguard): it and every process it starts
# look up no name but those the guard answers (numeric addresses, localhost, COMIC_TEST_HOSTS) and
# connect nowhere but loopback; what they reach for beyond is refused at once and recorded in
# COMIC_NET_GUARD_LOG, which the fixture `net_guard` empties before the tests and checks after them.
set(COMIC_NET_GUARD_LOG "${CMAKE_BINARY_DIR}/net-guard.log")

# comic_test_environment(<variable>): the environment of every test program.
function(comic_test_environment variable)
  set(${variable} "COMIC_SOURCE_DIR=${COMIC_SOURCE_DIR};TZ=Asia/Shanghai;LD_PRELOAD=$<TARGET_FILE:comic_netguard>;COMIC_NET_GUARD_LOG=${COMIC_NET_GUARD_LOG}" PARENT_SCOPE)
endfunction()

# comic_guarded(<test>): the test needs the guard built and runs inside the fixture that checks its log.
function(comic_guarded test)
  set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED net_guard REQUIRED_FILES "$<TARGET_FILE:comic_netguard>")
endfunction()

# comic_runs(<target> <programs...>): the target runs these programs (or preloads them): its link
# waits for them to be built, and its compiling doesn't, so that in a build from nothing its files
# compile beside the libraries instead of after the programs are linked.
function(comic_runs target)
  foreach(program ${ARGN})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:${program}>")
  endforeach()
endfunction()

# comic_test(<target> [SHARDS <n> [GROUPED]] [SECONDS <s>] LIBS <targets...>)
# One test program per test folder, made of the folder's .cpp files, registered with CTest. A long
# program is registered as n shards (<target>_1of<n> ...), each running its part of the tests, so
# that CTest runs them side by side. SECONDS is the program's measured time under the sanitizers
# (its shards' times added, from a whole suite's run): each entry's cost is its share of it, so that
# on a build with no timings of earlier runs (a fresh clone, as CI always is) CTest starts the
# longest entries first instead of leaving them to end the suite. Once a run has timed them, CTest
# goes by its own timings. GROUPED shards keep together the tests that share what the program makes
# once per process (tests/support/ShardGroups.h): the program has its own main for it.
function(comic_test target)
  cmake_parse_arguments(ARG "GROUPED" "SHARDS;SECONDS" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  if(ARG_GROUPED)
    add_executable(${target} ${sources} $<TARGET_OBJECTS:test_sharded_main>)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} test_support GTest::gtest GTest::gmock)
    set(total_variable COMIC_TOTAL_SHARDS)
    set(index_variable COMIC_SHARD_INDEX)
  else()
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} test_support GTest::gtest_main GTest::gmock)
    set(total_variable GTEST_TOTAL_SHARDS)
    set(index_variable GTEST_SHARD_INDEX)
  endif()
  comic_precompile(${target} <gtest/gtest.h> <gmock/gmock.h>)
  comic_batch(${target} ${sources})
  comic_runs(${target} comic_netguard)
  comic_test_environment(environment)
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 0)
  endif()
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 900 COST ${ARG_SECONDS} ENVIRONMENT "${environment}")
    comic_guarded(${target})
    return()
  endif()
  math(EXPR cost "${ARG_SECONDS} / ${ARG_SHARDS}")
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(name ${target}_${number}of${ARG_SHARDS})
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 COST ${cost}
      ENVIRONMENT "${environment};${total_variable}=${ARG_SHARDS};${index_variable}=${index}")
    comic_guarded(${name})
  endforeach()
endfunction()

# comic_fuzz_target(<name> SOURCE <file.cpp> [<more sources>...] LIBS <targets...>)
# One fuzz target. In test builds it becomes the test program replay_<name>, which feeds every file
# of corpus/<name>/ beside it to the target once; with COMIC_FUZZ (clang) it becomes the libFuzzer
# program fuzz_<name>. Further sources are the few files of a large library the target needs.
function(comic_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCE;LIBS" ${ARGN})
  list(TRANSFORM ARG_SOURCE PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" REGEX "^[^/]")
  set(source ${ARG_SOURCE})
  if(COMIC_FUZZ)
    add_executable(fuzz_${name} ${source})
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endif()
  if(COMIC_BUILD_TESTS)
    add_executable(replay_${name} ${source} $<TARGET_OBJECTS:fuzz_replay_main>)
    target_link_libraries(replay_${name} PRIVATE ${ARG_LIBS})
    if(COMIC_SANITIZE)
      # A replay runs each corpus file once: like the other test programs, compiled unoptimised.
      target_compile_options(replay_${name} PRIVATE -O0)
    endif()
    comic_runs(replay_${name} comic_netguard)
    add_test(NAME replay_${name} COMMAND replay_${name} "${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}")
    comic_test_environment(environment)
    set_tests_properties(replay_${name} PROPERTIES TIMEOUT 900 ENVIRONMENT "${environment}")
    comic_guarded(replay_${name})
  endif()
endfunction()
