# Helpers shared by every module of the tree.

# corvan_publish(<target> <prefix> [FOLDER <dir>])
# Makes the module folder (default: the calling folder) includable as "<prefix>/..." for
# <target> and whatever links it, and for nothing else: <build>/include/<target>/<prefix> is
# a symbolic link to the folder, and <build>/include/<target> the target's include root.
# A target may publish several prefixes; tools/layers.txt says who may use which.
function(corvan_publish target prefix)
  cmake_parse_arguments(P "" "FOLDER" "" ${ARGN})
  if(NOT P_FOLDER)
    set(P_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  get_filename_component(P_FOLDER ${P_FOLDER} ABSOLUTE)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  set(link ${root}/${prefix})
  # A folder on the way that is still a link of an older layout would put the new link
  # into the source tree: replace it by a real folder.
  string(REPLACE "/" ";" parts ${prefix})
  list(POP_BACK parts)
  set(path ${root})
  foreach(part IN LISTS parts)
    set(path ${path}/${part})
    if(IS_SYMLINK ${path})
      file(REMOVE ${path})
    endif()
  endforeach()
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} old)
    if(NOT old STREQUAL P_FOLDER)
      file(REMOVE ${link})
    endif()
  elseif(EXISTS ${link})
    # A real folder left by an older layout; it holds only links, which are removed, not followed.
    file(REMOVE_RECURSE ${link})
  endif()
  if(NOT IS_SYMLINK ${link})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${P_FOLDER} ${link} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# corvan_tests(<prefix> [FOLDER <folder>] LIBS <targets...>)
# All tests/*.cpp of the calling folder (or all *.cpp of FOLDER) make one GoogleTest
# program, <prefix>_tests, whose cases are registered with CTest one by one. Helpers of a
# test file that are not meant for the other files of the folder live in an anonymous
# namespace.
function(corvan_tests prefix)
  if(NOT CORVAN_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "FOLDER" "LIBS" ${ARGN})
  if(NOT T_FOLDER)
    set(T_FOLDER tests)
  endif()
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${T_FOLDER}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  set(name ${prefix}_tests)
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    CORVAN_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_TIMEOUT 120
    # A test that waits forever (a lost process slot, a deadlock) fails instead of stalling the run.
    PROPERTIES TIMEOUT 600 ENVIRONMENT "CORVAN_REGISTRY_DIR=${CMAKE_BINARY_DIR}/test-registry;CORVAN_CONFIG_DIR=${CMAKE_BINARY_DIR}/test-config")
endfunction()

# corvan_shared_library(<name> <export-define> [FOLDERS <sub-folders...>] LIBS <targets...>)
# A deliverable shared library built from every *.cpp of the calling folder and of the
# sub-folders named, published under the folder's name ("libs/common" as "common/...").
function(corvan_shared_library name export_define)
  cmake_parse_arguments(L "" "" "FOLDERS;LIBS" ${ARGN})
  get_filename_component(prefix ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(_globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(folder IN LISTS L_FOLDERS)
    list(APPEND _globs ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  endforeach()
  file(GLOB _srcs CONFIGURE_DEPENDS ${_globs})
  if(NOT _srcs)
    # A module whose first sources are still to come.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_LIBS})
    corvan_publish(${name} ${prefix})
    return()
  endif()
  add_library(${name} SHARED ${_srcs})
  target_compile_definitions(${name} PRIVATE ${export_define})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  corvan_publish(${name} ${prefix})
endfunction()

# corvan_resources(<target> <source>)
# Compiles a UTF-8 resource source (and the files it names, listed in DEPENDS) into a C++
# source that registers the resources when <target>'s module loads.
function(corvan_resources target source)
  cmake_parse_arguments(R "" "" "DEPENDS" ${ARGN})
  get_filename_component(stem ${source} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_resources.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:corvan_rescomp> ${source} -o ${out}
    DEPENDS corvan_rescomp ${source} ${R_DEPENDS}
    COMMENT "Compiling resources ${stem}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
