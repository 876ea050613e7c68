# tavrisk_add_folders(DIR...): adds each folder of the source tree in turn. A
# folder without its CMakeLists.txt stops the configuration: nothing listed
# may be left out without a word.
function(tavrisk_add_folders)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "${dir}/CMakeLists.txt is missing: every folder in the top-level list builds "
                          "through a CMakeLists.txt of its own")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()
