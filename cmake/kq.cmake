# Helpers that keep every folder's CMakeLists.txt a few lines long.

# Precompiled headers (cmake/pch/): the headers most files of a group parse,
# compiled once for the group by a host target kq_pch_<group> and reused by
# every target of the group, which must share the host's compile flags. A
# header in a group's list comes from its targets' own layer or below, so
# the precompiled header hides no upward include; KQ_PCH=OFF builds without
# them (each file then stands on its own includes).
option(KQ_PCH "Precompile the headers most files share" ON)

# Unity build (option KQ_UNITY): the files of a target are compiled in
# batches of KQ_UNITY_BATCH, each batch one translation unit that includes
# its files in turn, so the headers and templates they share are compiled
# once per batch instead of once per file. A target whose files are heavy
# gets a smaller batch in KQ_UNITY_BATCHES (no batch should take over about
# 15 s); a file that is heavy on its own is kept out of the batches with the
# source property SKIP_UNITY_BUILD_INCLUSION. The
# files of a batch share one scope: names in anonymous namespaces and
# static ones must differ between the files of a folder, and a file-scope
# `using namespace` reaches the files after it. KQ_UNITY=OFF builds file by
# file (each file then stands on its own).
option(KQ_UNITY "Compile each target's files in batches" ON)
set(KQ_UNITY_BATCH 8 CACHE STRING "Files per batch of the unity build")
# The targets whose files are heavy, with their batch size (measured: a
# batch of the default size took 14-27 s), and the folders that compile in
# one batch of about 5-12 s (each further batch costs its own share of the
# headers). A target not listed takes KQ_UNITY_BATCH.
set(KQ_UNITY_BATCHES
  kq_syntax=3 kq_terms=5 kq_parser=5 kq_dialogue=5 kq_reactions=10 kq_programs=6 kq_shell=4
  kq_lexicon=9 kq_writer=13 kq_inference=13 kq_graphics=14
  kqtool=2
  test_terms=3 test_dialogue=3 test_parser=5 test_records=4 test_kb=5
  test_writer=6 test_inference=7 test_graphics=6)

# kq_unity(TARGET [BATCH]): TARGET builds in batches of BATCH files
# (KQ_UNITY_BATCH when not given).
function(kq_unity target)
  if(NOT KQ_UNITY)
    return()
  endif()
  set(batch ${KQ_UNITY_BATCH})
  foreach(entry ${KQ_UNITY_BATCHES})
    if(entry MATCHES "^${target}=([0-9]+)$")
      set(batch ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(ARGC GREATER 1 AND ARGV1)
    set(batch ${ARGV1})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
endfunction()

# kq_pch_host(GROUP HEADER [LIBS lib...] [TEST]): the host target of GROUP.
function(kq_pch_host group header)
  cmake_parse_arguments(ARG "TEST" "" "LIBS" ${ARGN})
  set(src ${PROJECT_BINARY_DIR}/pch/${group}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// Compiles the precompiled header of the group ${group}.\n")
  endif()
  add_library(kq_pch_${group} OBJECT ${src})
  set_target_properties(kq_pch_${group} PROPERTIES AUTOMOC OFF)
  target_include_directories(kq_pch_${group} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(kq_pch_${group} PRIVATE ${ARG_LIBS})
  if(ARG_TEST)
    kq_test_flags(kq_pch_${group})
  endif()
  target_precompile_headers(kq_pch_${group} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${header})
  # A precompiled header holds the absolute paths of the headers it read: a
  # ccache with base_dir set must not hand one checkout's header to another
  # (its files would then be included twice).
  if(KQ_CCACHE AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_target_properties(kq_pch_${group} PROPERTIES CXX_COMPILER_LAUNCHER
      "env;CCACHE_BASEDIR=;CCACHE_SLOPPINESS=pch_defines,time_macros;${KQ_CCACHE}")
  endif()
endfunction()

# kq_links_qt(OUT dep...): OUT is ON when one of the dependencies is Qt or a
# library over it.
function(kq_links_qt out)
  set(qt OFF)
  foreach(d ${ARGN})
    if(d MATCHES "^Qt6::|_qt$|^kq_record_ui$")
      set(qt ON)
    endif()
  endforeach()
  set(${out} ${qt} PARENT_SCOPE)
endfunction()

# moc runs only over the targets that link Qt themselves (the core has no
# Q_OBJECT); elsewhere it would add an empty file and a step to each target.
function(kq_automoc target)
  kq_links_qt(qt ${ARGN})
  if(NOT qt)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  endif()
endfunction()

# The flags every test program (and its precompiled header) is built with.
function(kq_test_flags target)
  # Test code is mostly large hand-built term trees: optimising it costs most
  # of its compile time and buys nothing; the libraries under test stay -O2.
  # Line tables (-g1) are enough for a failing test's backtrace; the full
  # variable locations cost half of the rest (the debug preset keeps -g).
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-Og -g1>)
  target_compile_definitions(${target} PRIVATE
    KQ_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KQ_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()

# The group of the library kq_NAME, or "" for none: the Qt libraries and the
# layers below syntax build without a precompiled header (core.h holds
# syntax's headers and lower ones only).
function(kq_library_pch_group name out)
  set(group)
  if(KQ_PCH AND NOT name MATCHES "(^platform_|^context$|^state$|_qt$|^record_ui$|^app$)")
    set(group core)
  endif()
  set(${out} ${group} PARENT_SCOPE)
endfunction()

# kq_library(NAME [DEPS lib...] [DIR dir] [UNITY_BATCH n])
# One static library per source folder: every .cpp in the folder (not in
# sub-folders, which have their own targets). Target name: kq_<NAME>.
function(kq_library name)
  cmake_parse_arguments(ARG "" "DIR;UNITY_BATCH" "DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(srcs)
    add_library(kq_${name} STATIC ${srcs})
    kq_automoc(kq_${name} ${ARG_DEPS})
    kq_unity(kq_${name} ${ARG_UNITY_BATCH})
    target_include_directories(kq_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(kq_${name} PUBLIC ${ARG_DEPS})
    kq_library_pch_group(${name} group)
    if(group)
      target_precompile_headers(kq_${name} REUSE_FROM kq_pch_${group})
    endif()
  else()
    add_library(kq_${name} INTERFACE)
    target_include_directories(kq_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(kq_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# kq_test(NAME [LOCK RESOURCE] [UNITY_BATCH n] DEPS lib...)
# One GoogleTest program per test folder: every .cpp in the folder.
# Tests run with the folder tests/data as KQ_TEST_DATA and offscreen Qt.
function(kq_test name)
  cmake_parse_arguments(ARG "" "LOCK;UNITY_BATCH" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  kq_automoc(test_${name} ${ARG_DEPS})
  kq_unity(test_${name} ${ARG_UNITY_BATCH})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  kq_test_flags(test_${name})
  # The Qt programs share their own header (Qt's flags differ); the platform
  # tests see GoogleTest and the standard library only.
  if(KQ_PCH)
    if("Qt6::Test" IN_LIST ARG_DEPS)
      target_precompile_headers(test_${name} REUSE_FROM kq_pch_tests_qt)
    elseif(name MATCHES "^platform_")
      target_precompile_headers(test_${name} REUSE_FROM kq_pch_tests_base)
    else()
      target_precompile_headers(test_${name} REUSE_FROM kq_pch_tests)
    endif()
  endif()
  # LOCK names a resource the program's tests hold while they run (the
  # default data folder, whose files a running copy opens exclusively).
  set(lock)
  if(ARG_LOCK)
    set(lock RESOURCE_LOCK ${ARG_LOCK})
  endif()
  # Under the leak checker, the system libraries' own leaks are not reported.
  set(lsan)
  if(CMAKE_CXX_FLAGS MATCHES "sanitize=address")
    set(lsan ENVIRONMENT_MODIFICATION
        "LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
  endif()
  gtest_discover_tests(test_${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${lock} ${lsan}
    DISCOVERY_TIMEOUT 60)
endfunction()

# kq_bench(NAME DEPS lib...): one Google Benchmark program from bench/NAME.cpp
# or the folder bench/NAME/.
function(kq_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${name})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  else()
    set(srcs ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  endif()
  add_executable(bench_${name} ${srcs})
  kq_automoc(bench_${name} ${ARG_DEPS})
  kq_unity(bench_${name})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} kq_bench_main benchmark::benchmark)
  target_compile_definitions(bench_${name} PRIVATE
    KQ_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KQ_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The programs without Qt share the libraries' flags and header (the two
  # definitions above appear in none of its headers).
  kq_links_qt(qt ${ARG_DEPS})
  if(KQ_PCH AND NOT qt)
    target_precompile_headers(bench_${name} REUSE_FROM kq_pch_core)
  endif()
endfunction()

if(KQ_PCH)
  kq_pch_host(core core.h)
  if(KQ_BUILD_TESTS)
    kq_pch_host(tests_base tests_base.h TEST LIBS GTest::gtest GTest::gmock)
    kq_pch_host(tests tests.h TEST LIBS GTest::gtest GTest::gmock)
    if(KQ_WITH_QT)
      # Qt6::Test defines a macro per target, which would void a shared header.
      kq_pch_host(tests_qt tests_qt.h TEST LIBS GTest::gtest GTest::gmock Qt6::Widgets)
    endif()
  endif()
endif()
