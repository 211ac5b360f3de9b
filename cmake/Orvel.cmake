# Helpers shared by every folder: one library per src/ folder, one test program per library.

# orvel_library(<name> DEPENDS <targets...>)
# Builds every .cpp of the current src/ folder into the library orvel_<name>, static or shared as
# ORVEL_LIBRARY_TYPE says (CMakeLists.txt). A library may include only its own headers and those of the orvel_ libraries it names in DEPENDS, each
# declared before it (the order of src/CMakeLists.txt), so that dependencies point downward.
# cmake/CheckLayers.cmake enforces the includes.
function(orvel_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/generated/*.cpp")
  add_library(orvel_${name} ${ORVEL_LIBRARY_TYPE} ${sources})
  target_include_directories(orvel_${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(orvel_${name} PUBLIC ${ARG_DEPENDS})

  # The folders whose headers this library may include: its own and those it depends on.
  file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
  set_target_properties(orvel_${name} PROPERTIES ORVEL_FOLDER "${folder}")
  set(includable "${folder}")
  foreach(dependency IN LISTS ARG_DEPENDS)
    if(NOT dependency MATCHES "^orvel_")
      continue()
    endif()
    if(NOT TARGET ${dependency})
      message(FATAL_ERROR "orvel_${name} depends on ${dependency}, which is not declared above it "
                          "in src/CMakeLists.txt: a library may only depend on lower ones.")
    endif()
    get_target_property(dependency_folder ${dependency} ORVEL_FOLDER)
    list(APPEND includable "${dependency_folder}")
  endforeach()
  string(REPLACE ";" "," includable "${includable}")
  set_property(GLOBAL APPEND PROPERTY ORVEL_LAYERS "${folder}=${includable}")
endfunction()

# orvel_write_layers(<file>)
# Writes, for cmake/CheckLayers.cmake, every library folder with the folders it may include.
function(orvel_write_layers file)
  get_property(layers GLOBAL PROPERTY ORVEL_LAYERS)
  string(REPLACE ";" "\n" lines "${layers}")
  string(REPLACE "=" " " lines "${lines}")
  string(REPLACE "," " " lines "${lines}")
  file(WRITE "${file}" "${lines}\n")
endfunction()

# orvel_tests(<folder> [SHARDS <count>] DEPENDS <targets...>)
# Builds every .cpp of tests/<folder> into test_<folder> and registers it with ctest in shards
# (orvel_test_shards): as many shards as it has source files, unless SHARDS says how many.
function(orvel_tests folder)
  cmake_parse_arguments(ARG "" "SHARDS" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_executable(test_${folder} ${sources})
  target_link_libraries(test_${folder} PRIVATE orvel_test_support ${ARG_DEPENDS})
  if(NOT ARG_SHARDS)
    file(GLOB test_files "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    list(LENGTH test_files ARG_SHARDS)
  endif()
  orvel_test_shards(test_${folder} SHARDS ${ARG_SHARDS} LABEL ${folder})
endfunction()

# orvel_test_shards(<program> SHARDS <count> LABEL <label> [ENVIRONMENT <entries...>]
#                   [ENVIRONMENT_MODIFICATION <entries...>])
# Registers the program as <count> ctest entries <program>.shard<i>of<count>, each running the
# tests of gtest's shard i (GTEST_SHARD_INDEX, from 0) one after the other in one process, in
# a shuffled order. A test that leans on state an earlier test left behind, or on running after
# it, then fails. Each shard prints the order's seed ("Randomizing tests' orders with a seed of
# N"); the same shard with GTEST_RANDOM_SEED=N runs the same order again. Shards run in
# parallel, and keep each ctest entry well within its time limit.
function(orvel_test_shards program)
  cmake_parse_arguments(ARG "" "SHARDS;LABEL" "ENVIRONMENT;ENVIRONMENT_MODIFICATION" ${ARGN})
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    set(name "${program}.shard${index}of${ARG_SHARDS}")
    set(environment "GTEST_TOTAL_SHARDS=${ARG_SHARDS}" "GTEST_SHARD_INDEX=${index}" ${ARG_ENVIRONMENT})
    add_test(NAME ${name} COMMAND ${program} --gtest_shuffle)
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "${environment}")
    if(ARG_ENVIRONMENT_MODIFICATION)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "${ARG_ENVIRONMENT_MODIFICATION}")
    endif()
  endforeach()
endfunction()

# orvel_fuzz_target(<name> DEPENDS <targets...>)
# fuzz/<name>.cpp drives one reader of outside data. With ORVEL_FUZZ it becomes the libFuzzer
# program fuzz_<name>; with ORVEL_TESTS it joins test_fuzz, which replays fuzz/corpus/<name>.
function(orvel_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  set(source "${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp")
  if(ORVEL_FUZZ)
    add_executable(fuzz_${name} ${source})
    target_compile_definitions(fuzz_${name} PRIVATE ORVEL_FUZZ_ENGINE)
    target_include_directories(fuzz_${name} PRIVATE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPENDS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endif()
  if(ORVEL_TESTS)
    target_sources(test_fuzz PRIVATE ${source})
    target_link_libraries(test_fuzz PRIVATE ${ARG_DEPENDS})
  endif()
endfunction()
