# Helpers shared by every folder: one library per src/ folder, one test program per library.

# orvel_library(<folder> DEPENDS <targets...>)
# Builds every .cpp of src/<folder> into the static library orvel_<folder>.
function(orvel_library folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/generated/*.cpp")
  add_library(orvel_${folder} STATIC ${sources})
  target_include_directories(orvel_${folder} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(orvel_${folder} PUBLIC ${ARG_DEPENDS})
endfunction()

# orvel_tests(<folder> DEPENDS <targets...>)
# Builds every .cpp of tests/<folder> into test_<folder> and registers each test with ctest.
function(orvel_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_executable(test_${folder} ${sources})
  target_link_libraries(test_${folder} PRIVATE orvel_test_support ${ARG_DEPENDS})
  gtest_discover_tests(test_${folder}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${folder})
endfunction()
