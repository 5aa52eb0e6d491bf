# Helpers shared by every module of the tree.

# corvan_tests(<prefix> LIBS <targets...>)
# All tests/*.cpp of the calling folder make one GoogleTest program, <prefix>_tests, whose
# cases are registered with CTest one by one. Helpers of a test file that are not meant for
# the other files of the folder live in an anonymous namespace.
function(corvan_tests prefix)
  if(NOT CORVAN_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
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
    PROPERTIES ENVIRONMENT "CORVAN_REGISTRY_DIR=${CMAKE_BINARY_DIR}/test-registry;CORVAN_CONFIG_DIR=${CMAKE_BINARY_DIR}/test-config")
endfunction()

# corvan_shared_library(<name> <export-define> LIBS <targets...>)
# A deliverable shared library built from every *.cpp of the calling folder.
function(corvan_shared_library name export_define)
  cmake_parse_arguments(L "" "" "LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    # A module whose first sources are still to come.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_LIBS})
    return()
  endif()
  add_library(${name} SHARED ${_srcs})
  target_compile_definitions(${name} PRIVATE ${export_define})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/libs ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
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
