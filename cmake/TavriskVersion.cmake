# tavrisk_version: the project's one version, as the header "tavrisk/version.h"
# generated into the build tree. An interface target with no dependencies, so
# the CLI, the dialogs and the program link it without linking one another.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
               ${PROJECT_BINARY_DIR}/generated/tavrisk/version.h @ONLY)
add_library(tavrisk_version INTERFACE)
target_include_directories(tavrisk_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
