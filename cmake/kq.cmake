# Helpers that keep every folder's CMakeLists.txt a few lines long.

# kq_library(NAME [DEPS lib...] [SOURCES_DIR dir])
# One static library per source folder: every .cpp in the folder (not in
# sub-folders, which have their own targets). Target name: kq_<NAME>.
function(kq_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(srcs)
    add_library(kq_${name} STATIC ${srcs})
    target_include_directories(kq_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(kq_${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(kq_${name} INTERFACE)
    target_include_directories(kq_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(kq_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# kq_test(NAME [LOCK RESOURCE] DEPS lib...)
# One GoogleTest program per test folder: every .cpp in the folder.
# Tests run with the folder tests/data as KQ_TEST_DATA and offscreen Qt.
function(kq_test name)
  cmake_parse_arguments(ARG "" "LOCK" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Test code is mostly large hand-built term trees: optimising it costs most
  # of its compile time and buys nothing; the libraries under test stay -O2.
  target_compile_options(test_${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-Og>)
  target_compile_definitions(test_${name} PRIVATE
    KQ_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KQ_BINARY_DIR="${PROJECT_BINARY_DIR}")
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
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(bench_${name} PRIVATE
    KQ_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KQ_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()
