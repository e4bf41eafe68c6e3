# Warnings, sanitizers, ccache and the ELF package note shared by every target.

option(VELMOR_WERROR "Treat warnings as errors" OFF)
set(VELMOR_SANITIZE "" CACHE STRING "Sanitizer build: address (ASan+UBSan) or thread (TSan)")
# A distribution package: per-user data in the XDG data folder, the self-updater off.
option(VELMOR_PACKAGED "Build for the .deb package instead of a self-contained folder" OFF)
option(VELMOR_FUZZ "Build the libFuzzer targets in tests/fuzz (clang only)" OFF)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_compile_options(-Wall -Wextra)
if(VELMOR_WERROR)
  add_compile_options(-Werror)
endif()

# Every literal must say its encoding.
add_compile_definitions(QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_KEYWORDS)

if(VELMOR_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VELMOR_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VELMOR_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VELMOR_SANITIZE must be address or thread, not '${VELMOR_SANITIZE}'")
endif()

# The version as text for code that needs to show or compare it. VELMOR_RELEASE_VERSION
# stamps another one, to build a newer release to publish as a self-update.
set(VELMOR_RELEASE_VERSION "" CACHE STRING "Version stamped into the programs instead of the project's (a.b.c.d)")
if(VELMOR_RELEASE_VERSION)
  set(VELMOR_VERSION_TEXT "${VELMOR_RELEASE_VERSION}")
else()
  set(VELMOR_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
endif()

# Stamps an executable with the .note.package note that GetFileVersionStr reads. The JSON
# reaches the linker as one argument: a LINKER: or -Wl, list would split it at its commas.
function(velmor_package_note target)
  set(json "{\"type\":\"velmor\",\"name\":\"${target}\",\"version\":\"${VELMOR_VERSION_TEXT}\"}")
  string(REPLACE "\"" "\\\"" json "${json}")
  target_link_options(${target} PRIVATE "SHELL:-Xlinker \"--package-metadata=${json}\"")
endfunction()
