# Fails when a file of a library includes a header of a library it does not depend on.
# cmake -DSOURCE_DIR=<top of the tree> -DLAYERS=<file written by orvel_write_layers> -P CheckLayers.cmake
#
# Each line of LAYERS names a library folder under src/ followed by the folders it may include.
# A file belongs to the library with the longest folder that contains it, and an include
# "a/b/c.h" to the library with the longest folder that contains a/b.

cmake_minimum_required(VERSION 3.25)

file(STRINGS "${LAYERS}" lines)
set(folders "")
foreach(line IN LISTS lines)
  string(REPLACE " " ";" words "${line}")
  list(POP_FRONT words folder)
  list(APPEND folders "${folder}")
  set("allowed_${folder}" ${words})
endforeach()

# The library folder that holds `path` (relative to src/), or "" for none.
function(owning_folder path result)
  set(best "")
  foreach(folder IN LISTS folders)
    string(LENGTH "${folder}" length)
    string(LENGTH "${best}" best_length)
    if(path MATCHES "^${folder}/" AND length GREATER best_length)
      set(best "${folder}")
    endif()
  endforeach()
  set(${result} "${best}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
set(violations "")
foreach(source IN LISTS sources)
  owning_folder("${source}" library)
  if(library STREQUAL "")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${include}")
    owning_folder("${header}" target)
    if(target STREQUAL "" OR target IN_LIST allowed_${library})
      continue()
    endif()
    string(REPLACE ";" ", " reachable "${allowed_${library}}")
    string(APPEND violations
           "src/${source} includes \"${header}\" of ${target}, but ${library} may include only ${reachable}.\n")
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "A library includes a header from above it. Move the code down, or have the "
                      "higher library install a hook the lower one calls.\n${violations}")
endif()
