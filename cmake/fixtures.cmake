# Target driver modules for tests and the demo, built from C or C++ sources for a Windows
# target: PE images with CodeView debug information in a PDB beside them.
include_guard(GLOBAL)

find_program(SUITE_CLANG_14 clang-14 REQUIRED)
find_program(SUITE_LLD_LINK_14 lld-link-14 REQUIRED)

# suite_target_module(<target> ARCH x64|x86 SOURCES src... [MODULE <name>] [DIRECTORY <dir>]
#                     [DEFINES NAME=value...] [LINK_FLAGS flag...] [EXCLUDE_FROM_ALL])
# Builds <dir>/<name>.sys and <dir>/<name>.pdb (name defaults to the target, dir to
# modules/<arch> in the current build folder), as part of "all" unless EXCLUDE_FROM_ALL. The target's properties
# MODULE_FILE and PDB_FILE hold the two paths.
function(suite_target_module target)
  cmake_parse_arguments(M "EXCLUDE_FROM_ALL" "ARCH;MODULE;DIRECTORY" "SOURCES;DEFINES;LINK_FLAGS" ${ARGN})
  if(M_ARCH STREQUAL "x64")
    set(triple x86_64-pc-windows-msvc)
  elseif(M_ARCH STREQUAL "x86")
    set(triple i686-pc-windows-msvc)
  else()
    message(FATAL_ERROR "suite_target_module(${target}): ARCH must be x64 or x86")
  endif()
  if(NOT M_SOURCES)
    message(FATAL_ERROR "suite_target_module(${target}): no SOURCES")
  endif()
  if(NOT M_MODULE)
    set(M_MODULE ${target})
  endif()
  if(NOT M_DIRECTORY)
    set(M_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/modules/${M_ARCH})
  endif()
  set(objdir ${CMAKE_CURRENT_BINARY_DIR}/${target}.objs)
  set(defines)
  foreach(d IN LISTS M_DEFINES)
    list(APPEND defines -D${d})
  endforeach()

  set(objects)
  foreach(src IN LISTS M_SOURCES)
    get_filename_component(path ${src} ABSOLUTE)
    get_filename_component(name ${src} NAME)
    set(obj ${objdir}/${name}.obj)
    set(lang)
    if(name MATCHES "\\.(cpp|cc|cxx)$")
      set(lang -fno-exceptions -fno-rtti)
    endif()
    add_custom_command(OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${objdir}
      COMMAND ${SUITE_CLANG_14} --target=${triple} -g -gcodeview -O0 ${lang} ${defines} -c ${path} -o ${obj}
      DEPENDS ${path}
      COMMENT "Compiling target module source ${name} (${M_ARCH})"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()

  set(sys ${M_DIRECTORY}/${M_MODULE}.sys)
  set(pdb ${M_DIRECTORY}/${M_MODULE}.pdb)
  add_custom_command(OUTPUT ${sys} ${pdb}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${M_DIRECTORY}
    COMMAND ${SUITE_LLD_LINK_14} /nologo /dll /noentry /debug /nodefaultlib /machine:${M_ARCH}
            /out:${sys} /pdb:${pdb} /implib:${objdir}/${M_MODULE}.lib ${M_LINK_FLAGS} ${objects}
    DEPENDS ${objects}
    COMMENT "Linking target module ${M_MODULE}.sys (${M_ARCH})"
    VERBATIM)
  set(all ALL)
  if(M_EXCLUDE_FROM_ALL)
    set(all)
  endif()
  add_custom_target(${target} ${all} DEPENDS ${sys} ${pdb})
  set_target_properties(${target} PROPERTIES MODULE_FILE ${sys} PDB_FILE ${pdb})
endfunction()

# suite_globals_modules(<prefix> GLOBALS <list file> DIRECTORY <dir> [MODULES name...])
# 32-bit (x86) modules whose globals are zeroed byte arrays, from a globals list of
# "module symbol bytes" lines ("#" lines are comments): <dir>/<module>.sys for each module named in
# MODULES (default: each module the list names), as target <prefix>_<module>. A test or the demo
# fills the globals with testkit::Target32Image (testing/target32_image.h). The targets are listed
# in <prefix>_TARGETS in the caller's scope.
function(suite_globals_modules prefix)
  cmake_parse_arguments(G "" "GLOBALS;DIRECTORY" "MODULES" ${ARGN})
  get_filename_component(list ${G_GLOBALS} ABSOLUTE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} globals REGEX "^[A-Za-z_]")
  if(NOT G_MODULES)
    foreach(line IN LISTS globals)
      string(REGEX REPLACE " .*" "" owner "${line}")
      list(APPEND G_MODULES ${owner})
    endforeach()
    list(REMOVE_DUPLICATES G_MODULES)
  endif()
  set(targets)
  foreach(module IN LISTS G_MODULES)
    set(source "/* The ${module} globals from ${G_GLOBALS}. */\n")
    foreach(line IN LISTS globals)
      string(REGEX REPLACE " +" ";" fields "${line}")
      list(GET fields 0 owner)
      list(GET fields 1 name)
      list(GET fields 2 bytes)
      if(owner STREQUAL module)
        string(APPEND source "unsigned char ${name}[${bytes}];\n")
      endif()
    endforeach()
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${prefix}_globals/${module}.c CONTENT "${source}" @ONLY)
    suite_target_module(${prefix}_${module} ARCH x86 MODULE ${module} DIRECTORY ${G_DIRECTORY}
      SOURCES ${CMAKE_CURRENT_BINARY_DIR}/${prefix}_globals/${module}.c)
    list(APPEND targets ${prefix}_${module})
  endforeach()
  set(${prefix}_TARGETS ${targets} PARENT_SCOPE)
endfunction()
