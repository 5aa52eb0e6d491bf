# Helpers shared by every module of the tree.

# The folder of the tree's root, also when this file is included by another project.
get_filename_component(CORVAN_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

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
  # Once the folder is read, so that every source of the library counts.
  get_property(asked TARGET ${target} PROPERTY CORVAN_UNITY_ASKED)
  if(CORVAN_UNITY_BATCH GREATER 1 AND Python3_EXECUTABLE AND NOT type STREQUAL "INTERFACE_LIBRARY"
     AND NOT asked)
    set_property(TARGET ${target} PROPERTY CORVAN_UNITY_ASKED ON)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL corvan_unity_library [[${target}]])")
  endif()
endfunction()

# _corvan_target_sources(<out> <target>): the target's sources, each with its full path.
function(_corvan_target_sources out target)
  get_target_property(_srcs ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  set(found "")
  foreach(src IN LISTS _srcs)
    if(NOT IS_ABSOLUTE ${src})
      set(src ${_dir}/${src})
    endif()
    list(APPEND found ${src})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# corvan_optimize_under_sanitizers(<target>)
# The mesh kernels' tests (and many others) spend nearly all their time in these libraries'
# own code: in the sanitizer build they are compiled with light optimisation, which runs that
# code about four times faster for under twice its compile time. The tests' own code and the
# rest of the tree stay unoptimised; the sanitizers check the same.
function(corvan_optimize_under_sanitizers target)
  if(CORVAN_SANITIZE)
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

# Screen-test programs some of whose cases still pass only after the cases written before
# them (found with the seeds of tools/run-gtest --shuffle); they run in their written order
# until those cases set up what they need themselves.
set(CORVAN_ORDERED_SCREEN_TESTS shell_x11)

# corvan_tests(<prefix> [FOLDER <folder>] [CASES_PER_SHARD n] [SHUFFLE] LIBS <targets...>)
# All tests/*.cpp of the calling folder (or all *.cpp of FOLDER) make one GoogleTest
# program, <prefix>_tests, registered with CTest by corvan_gtest. Helpers of a test file
# that are not meant for the other files of the folder live in an anonymous namespace.
# SHUFFLE runs its cases in an order of their own every run, as the screen tests always do
# (a program whose cases once leaned on each other keeps them apart that way).
function(corvan_tests prefix)
  if(NOT CORVAN_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "SHUFFLE" "FOLDER;CASES_PER_SHARD" "LIBS" ${ARGN})
  if(NOT T_FOLDER)
    set(T_FOLDER tests)
  endif()
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${T_FOLDER}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  set(name ${prefix}_tests)
  add_executable(${name} ${_srcs})
  set_property(TARGET ${name} PROPERTY CORVAN_TEST_FOLDER ${CMAKE_CURRENT_SOURCE_DIR}/${T_FOLDER})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    CORVAN_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  # The screen tests run in an order of their own every run: a case may not lean on
  # what the case before it left on the screen.
  set(shuffle)
  if(T_SHUFFLE OR (prefix MATCHES "x11" AND NOT prefix IN_LIST CORVAN_ORDERED_SCREEN_TESTS))
    set(shuffle SHUFFLE)
  endif()
  if(T_CASES_PER_SHARD)
    corvan_gtest(${name} WHOLE_SUITES ${shuffle} CASES_PER_SHARD ${T_CASES_PER_SHARD})
  else()
    corvan_gtest(${name} ${shuffle})
  endif()
  # Once the folder is read, so that properties set on single sources afterwards count.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL corvan_unity_tests [[${name}]])")
  cmake_language(EVAL CODE "cmake_language(DEFER CALL corvan_precompile_std [[${name}]] TESTS)")
endfunction()

# Test sources compiled together, a few a compiler run (tools/unity-sources): they repeat
# the same headers and templates, which a run then reads, instantiates and compiles once
# (a batch of 8 costs about a quarter less than two of 4; 16 about 6 % of the whole test
# build less than 8). 0 or 1 compiles each alone.
set(CORVAN_TEST_UNITY_BATCH 16 CACHE STRING "How many test sources one compiler run takes")

# The standard library (and GoogleTest, for a test program) precompiled in the sanitizer
# builds with clang: nearly every source and unity batch reads the same standard headers,
# which took about a third of each compiler run. One precompiled header serves every target
# compiled with the same options (tests with tests, libraries with libraries), as clang
# takes it only under the options it was made with (optimisation, OpenMP, position-
# independent code). Sources with options of their own compile without it. The release and
# fuzz builds compile every source without a precompiled header, so a missing standard
# include still shows there. OFF compiles without.
option(CORVAN_PCH "Precompile the standard headers of each target in the sanitizer builds" ON)
set(CORVAN_PCH_STD <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib>
    <cstring> <deque> <filesystem> <fstream> <functional> <iomanip> <limits> <list> <map> <memory>
    <mutex> <numeric> <optional> <set> <span> <sstream> <stdexcept> <string> <string_view> <thread>
    <tuple> <type_traits> <unordered_map> <unordered_set> <utility> <vector>)

# corvan_precompile_std(<target> [TESTS])
# Marks the target's sources that cannot take the header and queues the target; once the
# whole tree is read, _corvan_share_pch gives it the header of its options.
function(corvan_precompile_std target)
  if(NOT CORVAN_PCH OR NOT (CORVAN_SANITIZE OR CORVAN_SANITIZE_THREAD)
     OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  cmake_parse_arguments(P "TESTS" "" "" ${ARGN})
  _corvan_target_sources(_srcs ${target})
  set(compiled 0)
  foreach(src IN LISTS _srcs)
    if(NOT src MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    get_source_file_property(header_only ${src} HEADER_FILE_ONLY)
    if(header_only)
      continue()
    endif()
    get_source_file_property(options ${src} COMPILE_OPTIONS)
    get_source_file_property(flags ${src} COMPILE_FLAGS)
    if(options OR flags)
      set_source_files_properties(${src} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      continue()
    endif()
    math(EXPR compiled "${compiled} + 1")
  endforeach()
  if(compiled LESS 1)
    return()
  endif()
  if(P_TESTS)
    set(kind TESTS)
  else()
    set(kind LIBRARY)
  endif()
  set_property(TARGET ${target} PROPERTY CORVAN_PCH_KIND ${kind})
  get_property(queued GLOBAL PROPERTY CORVAN_PCH_TARGETS)
  if(NOT queued)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _corvan_share_pch)
  endif()
  set_property(GLOBAL APPEND PROPERTY CORVAN_PCH_TARGETS ${target})
endfunction()

# _corvan_usage(<options> <definitions> <imported> <sure> <items...>): the compile options
# and definitions the linked targets pass on, and the imported targets among them, through
# the whole tree of their links. <sure> is OFF where a link is only known at generate time.
function(_corvan_usage out_options out_definitions out_imported out_sure)
  set(options "")
  set(definitions "")
  set(imported "")
  set(sure ON)
  set(seen "")
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo item)
    if(item MATCHES "^\\$<LINK_ONLY:" OR item MATCHES "^-" OR item STREQUAL "")
      continue()
    endif()
    if(item MATCHES "\\$<")
      set(sure OFF)
      continue()
    endif()
    if(NOT TARGET ${item})
      # A library by file or name: it passes on no options.
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(is_imported ${item} IMPORTED)
    if(is_imported)
      list(APPEND imported ${item})
    endif()
    foreach(prop IN ITEMS INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_DEFINITIONS INTERFACE_LINK_LIBRARIES)
      get_target_property(value ${item} ${prop})
      if(NOT value)
        continue()
      endif()
      if(prop STREQUAL "INTERFACE_COMPILE_OPTIONS")
        list(APPEND options ${value})
      elseif(prop STREQUAL "INTERFACE_COMPILE_DEFINITIONS")
        list(APPEND definitions ${value})
      else()
        list(APPEND todo ${value})
      endif()
    endforeach()
  endwhile()
  set(${out_options} ${options} PARENT_SCOPE)
  set(${out_definitions} ${definitions} PARENT_SCOPE)
  set(${out_imported} ${imported} PARENT_SCOPE)
  set(${out_sure} ${sure} PARENT_SCOPE)
endfunction()

# Deferred to the end of the tree, when every target and link is known: the queued targets
# grouped by everything that reaches their compiler runs but include paths and the tree's
# own macros (CORVAN_*, HVN_*: the standard library and GoogleTest never read them), each
# group reusing the header of one target made with exactly those options. A target whose
# options are only known at generate time keeps a header of its own.
function(_corvan_share_pch)
  get_property(targets GLOBAL PROPERTY CORVAN_PCH_TARGETS)
  set(keys "")
  foreach(target IN LISTS targets)
    get_target_property(kind ${target} CORVAN_PCH_KIND)
    get_target_property(type ${target} TYPE)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links)
      set(links "")
    endif()
    _corvan_usage(options definitions imported sure ${links})
    get_target_property(own_options ${target} COMPILE_OPTIONS)
    get_target_property(own_definitions ${target} COMPILE_DEFINITIONS)
    foreach(list_name IN ITEMS own_options own_definitions)
      if(NOT ${list_name})
        set(${list_name} "")
      endif()
    endforeach()
    list(APPEND options ${own_options})
    list(APPEND definitions ${own_definitions})
    list(FILTER definitions EXCLUDE REGEX "^(CORVAN|HVN)_")
    list(REMOVE_DUPLICATES options)
    list(REMOVE_DUPLICATES definitions)
    list(SORT definitions)
    if(options MATCHES "TARGET_PROPERTY|\\$<CONFIG" OR definitions MATCHES "\\$<")
      set(sure OFF)
    endif()
    set(headers ${CORVAN_PCH_STD})
    if(kind STREQUAL "TESTS")
      list(APPEND headers <gtest/gtest.h>)
    endif()
    list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
    list(TRANSFORM headers APPEND ">")
    if(NOT sure)
      target_precompile_headers(${target} PRIVATE ${headers})
      continue()
    endif()
    if(type STREQUAL "EXECUTABLE")
      set(pic PIE)
    else()
      set(pic PIC)
    endif()
    set(properties "")
    foreach(prop IN ITEMS CXX_STANDARD CXX_EXTENSIONS CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN
                          POSITION_INDEPENDENT_CODE)
      get_target_property(value ${target} ${prop})
      list(APPEND properties "${prop}=${value}")
    endforeach()
    string(SHA1 key "${kind}|${pic}|${properties}|${options}|${definitions}|${imported}")
    string(SUBSTRING ${key} 0 10 key)
    set(owner corvan_pch_${key})
    if(NOT TARGET ${owner})
      set(source ${CMAKE_BINARY_DIR}/pch/${owner}.cpp)
      if(NOT EXISTS ${source})
        file(WRITE ${source} "// The precompiled header of the targets compiled with these options.\nint main() { return 0; }\n")
      endif()
      if(pic STREQUAL "PIE")
        add_executable(${owner} EXCLUDE_FROM_ALL ${source})
      else()
        add_library(${owner} OBJECT EXCLUDE_FROM_ALL ${source})
      endif()
      foreach(property IN LISTS properties)
        string(REPLACE "=" ";" pair ${property})
        list(GET pair 0 prop)
        list(GET pair 1 value)
        set_target_properties(${owner} PROPERTIES ${prop} "${value}")
      endforeach()
      set_property(TARGET ${owner} PROPERTY COMPILE_OPTIONS ${options})
      set_property(TARGET ${owner} PROPERTY COMPILE_DEFINITIONS ${definitions})
      if(imported)
        target_link_libraries(${owner} PRIVATE ${imported})
      endif()
      target_precompile_headers(${owner} PRIVATE ${headers})
    endif()
    set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${owner})
  endforeach()
endfunction()

# corvan_unity_tests(<target>)
# Replaces the target's test sources by unity sources of CORVAN_TEST_UNITY_BATCH each; a
# source with options of its own, or one that tools/unity-sources cannot join, is compiled
# alone. Only the sources of the program's own folder are joined: a helper source that
# several programs share (platform/tests/x11/XServer.cpp) keeps its single compile.
function(corvan_unity_tests target)
  if(CORVAN_TEST_UNITY_BATCH LESS 2)
    return()
  endif()
  get_target_property(_srcs ${target} SOURCES)
  get_target_property(folder ${target} CORVAN_TEST_FOLDER)
  set(own "")
  foreach(src IN LISTS _srcs)
    get_filename_component(dir ${src} DIRECTORY)
    if(dir STREQUAL folder AND src MATCHES "\\.cpp$")
      list(APPEND own ${src})
    endif()
  endforeach()
  set(_srcs ${own})
  if(NOT _srcs)
    return()
  endif()
  execute_process(COMMAND ${Python3_EXECUTABLE} ${CORVAN_SOURCE_ROOT}/tools/unity-sources --alone ${_srcs}
                  OUTPUT_VARIABLE alone OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" alone "${alone}")
  set(group "")
  set(batches 0)
  foreach(src IN LISTS _srcs)
    get_source_file_property(options ${src} COMPILE_OPTIONS)
    get_source_file_property(definitions ${src} COMPILE_DEFINITIONS)
    get_source_file_property(flags ${src} COMPILE_FLAGS)
    if(src IN_LIST alone OR options OR definitions OR flags)
      continue()
    endif()
    list(APPEND group ${src})
    list(LENGTH group n)
    if(n EQUAL CORVAN_TEST_UNITY_BATCH)
      _corvan_unity_batch(${target} ${batches} ${group})
      math(EXPR batches "${batches} + 1")
      set(group "")
    endif()
  endforeach()
  list(LENGTH group n)
  if(n GREATER 1)
    _corvan_unity_batch(${target} ${batches} ${group})
  endif()
endfunction()

function(_corvan_unity_batch target index)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity_${index}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${Python3_EXECUTABLE} ${CORVAN_SOURCE_ROOT}/tools/unity-sources ${out} ${ARGN}
    DEPENDS ${ARGN} ${CORVAN_SOURCE_ROOT}/tools/unity-sources
    COMMENT "Joining ${target} sources ${index}"
    VERBATIM)
  set_source_files_properties(${ARGN} PROPERTIES HEADER_FILE_ONLY ON)
  # GCC warns of a class in a named namespace with a base in an anonymous one only where
  # the class stands in an included file, as every joined source now does.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties(${out} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  endif()
  target_sources(${target} PRIVATE ${out})
endfunction()

# The program's own libraries compiled a batch of sources a compiler run (a unity build) in
# the sanitizer builds: their sources repeat the platform's and the kernel's headers, which a
# run then reads once. tools/unity-sources puts sources that give a file-local helper the same
# name into different batches. The release and fuzz builds compile every source alone, and
# the test build compiles every header alone (corvan_header_check), so that a missing
# include still shows. 0 or 1 compiles each source alone.
if(CORVAN_SANITIZE OR CORVAN_SANITIZE_THREAD)
  set(_unity_default 8)
else()
  set(_unity_default 0)
endif()
set(CORVAN_UNITY_BATCH ${_unity_default} CACHE STRING "How many library sources one compiler run takes")

# corvan_unity_library(<target>)
# Called at the end of the library's folder (corvan_publish asks for it): the target's own
# sources, but those with options of their own and generated ones, are compiled in batches.
# The batches are made at build time, so that an edit that gives two sources of a batch the
# same file-local name moves one of them; a few spare batches leave room for that.
function(corvan_unity_library target)
  _corvan_target_sources(_srcs ${target})
  set(joined "")
  foreach(src IN LISTS _srcs)
    if(NOT src MATCHES "\\.cpp$" OR NOT src MATCHES "^${CORVAN_SOURCE_ROOT}/")
      continue()
    endif()
    get_source_file_property(generated ${src} GENERATED)
    get_source_file_property(options ${src} COMPILE_OPTIONS)
    get_source_file_property(definitions ${src} COMPILE_DEFINITIONS)
    get_source_file_property(flags ${src} COMPILE_FLAGS)
    if(generated OR options OR definitions OR flags)
      continue()
    endif()
    list(APPEND joined ${src})
  endforeach()
  list(LENGTH joined n)
  if(n LESS 2)
    return()
  endif()
  set(prefix ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${CORVAN_SOURCE_ROOT}/tools/unity-sources --library ${prefix}
                          0 ${CORVAN_UNITY_BATCH} ${joined}
                  OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  math(EXPR count "${count} + ${count} / 4 + 1")
  set(outputs "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    list(APPEND outputs ${prefix}_${i}.cpp)
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${Python3_EXECUTABLE} ${CORVAN_SOURCE_ROOT}/tools/unity-sources --library ${prefix}
            ${count} ${CORVAN_UNITY_BATCH} ${joined}
    DEPENDS ${joined} ${CORVAN_SOURCE_ROOT}/tools/unity-sources
    COMMENT "Joining ${target} sources"
    VERBATIM)
  set_source_files_properties(${joined} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${outputs})
  corvan_precompile_std(${target})
  corvan_header_check(${target} ${joined})
endfunction()

# corvan_header_check(<target> <sources...>)
# Every header beside the sources is compiled alone, in a source of its own, with the
# library's include paths and definitions (without the sanitizers' code): a header that
# leans on a header of the tree its includer included before fails here, also where the
# unity batches of the sources hide it. The standard library comes precompiled (most of the
# cost of a check otherwise), so a missing standard header shows in the builds that compile
# each source alone (release, fuzz). All of them build with the target corvan_header_check.
set(CORVAN_HEADER_CHECK_STD <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <cstdio>
    <cstdlib> <cstring> <deque> <functional> <list> <map> <memory> <mutex> <optional> <set>
    <span> <string> <string_view> <type_traits> <unordered_map> <utility> <vector>)
function(_corvan_header_check_std)
  if(TARGET corvan_header_check_std)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/header-check/std.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// The standard library the header checks share, precompiled.\n")
  endif()
  add_library(corvan_header_check_std OBJECT ${source})
  target_compile_options(corvan_header_check_std PRIVATE -fno-sanitize=all -g0)
  if(TARGET OpenMP::OpenMP_CXX)
    target_link_libraries(corvan_header_check_std PRIVATE OpenMP::OpenMP_CXX)
  endif()
  target_precompile_headers(corvan_header_check_std PRIVATE ${CORVAN_HEADER_CHECK_STD})
endfunction()

function(corvan_header_check target)
  if(NOT CORVAN_TESTS)
    return()
  endif()
  set(folders "")
  foreach(src IN LISTS ARGN)
    get_filename_component(folder ${src} DIRECTORY)
    list(APPEND folders ${folder})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(headers "")
  foreach(folder IN LISTS folders)
    file(GLOB found CONFIGURE_DEPENDS ${folder}/*.h)
    list(APPEND headers ${found})
  endforeach()
  if(NOT headers)
    return()
  endif()
  set(checks "")
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH name ${CORVAN_SOURCE_ROOT} ${header})
    string(MAKE_C_IDENTIFIER ${name} id)
    set(check ${CMAKE_CURRENT_BINARY_DIR}/header-check/${id}.cpp)
    set(text "#include \"${header}\"\n")
    if(EXISTS ${check})
      file(READ ${check} old)
    else()
      set(old "")
    endif()
    if(NOT old STREQUAL text)
      file(WRITE ${check} ${text})
    endif()
    list(APPEND checks ${check})
  endforeach()
  set(name ${target}_header_check)
  add_library(${name} OBJECT ${checks})
  target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  # Unoptimised whatever the library is compiled with: the precompiled standard library is.
  target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS> -fno-sanitize=all -g0 -O0)
  target_link_libraries(${name} PRIVATE ${target})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # One precompiled standard library for every check: clang takes it under definitions
    # of the command line it was not made with, but not under another OpenMP setting, so
    # every check parses with OpenMP on.
    _corvan_header_check_std()
    if(TARGET OpenMP::OpenMP_CXX)
      target_link_libraries(${name} PRIVATE OpenMP::OpenMP_CXX)
    endif()
    target_precompile_headers(${name} REUSE_FROM corvan_header_check_std)
  else()
    target_precompile_headers(${name} PRIVATE ${CORVAN_HEADER_CHECK_STD})
  endif()
  if(NOT TARGET corvan_header_check)
    add_custom_target(corvan_header_check ALL)
  endif()
  add_dependencies(corvan_header_check ${name})
endfunction()

# Cases of a test program per CTest test: a larger program is split into shards that
# CTest runs side by side.
set(CORVAN_TEST_SHARD_CASES 60 CACHE STRING "About how many test cases one CTest test runs")

# corvan_gtest(<target> [CASES_PER_SHARD n] [WHOLE_SUITES] [SHUFFLE] [TIMEOUT s])
# Registers a GoogleTest program with CTest through tools/run-gtest: one process per
# program, or per shard of a larger one (by the number of cases its sources declare), each
# failing case named in the output and in Testing/failed-cases.txt. CASES_PER_SHARD 1 makes
# every case its own test (cases that each hold a whole program run side by side);
# WHOLE_SUITES keeps each suite's cases together in one shard; SHUFFLE runs the cases of each
# process in a random order, its seed printed (CORVAN_TEST_SEED gives one).
function(corvan_gtest target)
  cmake_parse_arguments(G "WHOLE_SUITES;SHUFFLE" "CASES_PER_SHARD;TIMEOUT" "" ${ARGN})
  set(split)
  if(G_WHOLE_SUITES)
    set(split --whole-suites)
  endif()
  if(G_SHUFFLE)
    list(APPEND split --shuffle)
  endif()
  set(per_shard ${CORVAN_TEST_SHARD_CASES})
  if(G_CASES_PER_SHARD)
    set(per_shard ${G_CASES_PER_SHARD})
  endif()
  set(timeout 3600)
  if(G_TIMEOUT)
    set(timeout ${G_TIMEOUT})
  endif()
  _corvan_target_sources(_srcs ${target})
  set(cases 0)
  foreach(src IN LISTS _srcs)
    if(src MATCHES "\\.cpp$" AND EXISTS ${src})
      file(STRINGS ${src} _lines REGEX "^[ \t]*(TYPED_)?TEST(_F|_P)?[ \t]*\\(")
      list(LENGTH _lines n)
      math(EXPR cases "${cases} + ${n}")
      # A case added to a program of one case a test is a test of its own only once the
      # cases are counted again: the sources' edits configure anew (other programs'
      # shards merely grow, which costs no configure run on every edit).
      if(G_CASES_PER_SHARD)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
      endif()
    endif()
  endforeach()
  math(EXPR shards "(${cases} + ${per_shard} - 1) / ${per_shard}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    if(shards EQUAL 1)
      set(test ${target})
    else()
      math(EXPR shown "${i} + 1")
      set(test ${target}/${shown}of${shards})
    endif()
    string(REPLACE "/" "_" log ${test})
    add_test(NAME ${test}
      COMMAND ${Python3_EXECUTABLE} ${CORVAN_SOURCE_ROOT}/tools/run-gtest --shard ${i}/${shards} ${split}
              --log ${CMAKE_BINARY_DIR}/Testing/gtest/${log}.log
              --report ${CMAKE_BINARY_DIR}/Testing/failed-cases.txt
              $<TARGET_FILE:${target}>
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    # A case that waits forever (a lost process slot, a deadlock) is ended by the runner
    # after 600 s; the limit here only catches the runner itself.
    math(EXPR cost "(${cases} + ${shards} - 1) / ${shards}")
    set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout} COST ${cost}
      ENVIRONMENT "CORVAN_REGISTRY_DIR=${CMAKE_BINARY_DIR}/test-registry;CORVAN_CONFIG_DIR=${CMAKE_BINARY_DIR}/test-config")
  endforeach()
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

# corvan_resources(<target> <source> [ASSETS <dir>] [DEPENDS <files>...])
# Compiles a UTF-8 resource source (and the files it names, listed in DEPENDS) into a C++
# source that registers the resources when <target>'s module loads. Files are found in the
# ASSETS folder (pictures composed at build time) before the source's own folder.
function(corvan_resources target source)
  cmake_parse_arguments(R "" "ASSETS" "DEPENDS" ${ARGN})
  get_filename_component(stem ${source} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_resources.cpp)
  set(_assets_arg)
  if(R_ASSETS)
    set(_assets_arg --assets ${R_ASSETS})
  endif()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:corvan_rescomp> ${_assets_arg} ${source} -o ${out}
    DEPENDS corvan_rescomp ${source} ${R_DEPENDS}
    COMMENT "Compiling resources ${stem}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
