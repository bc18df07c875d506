# Shared helpers of the build.

# kq_platform_library(NAME SOURCES ... DEPENDS ...)
# A process-wide platform layer: a shared library whose public API is marked KQ_API.
function(kq_platform_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  set_property(GLOBAL APPEND PROPERTY KQ_SHARED_LIBRARIES ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE KQ_BUILDING_PLATFORM)
  # Nothing interposes our symbols: calls within a library may be bound and inlined directly
  # instead of going through the procedure linkage table.
  target_compile_options(${name} PRIVATE -fno-semantic-interposition)
  if(A_DEPENDS)
    target_link_libraries(${name} PUBLIC ${A_DEPENDS})
  endif()
endfunction()

# kq_hidden_library(NAME SOURCES ... DEPENDS ...)
# A static library compiled into each deliverable that links it (hidden visibility, so that
# each deliverable keeps its own module-wide state and exports only its entry points).
function(kq_hidden_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON
                                           CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)
  if(A_DEPENDS)
    target_link_libraries(${name} PUBLIC ${A_DEPENDS})
  endif()
endfunction()

# kq_deliverable(NAME SOURCES ... DEPENDS ...)
# An in-process server: only the four standard entry points leave the shared object.
function(kq_deliverable name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/in_process_server.map -Wl,--no-undefined)
  if(A_DEPENDS)
    target_link_libraries(${name} PRIVATE ${A_DEPENDS})
  endif()
endfunction()

# kq_add_test(NAME SOURCES ... DEPENDS ...)
# One GoogleTest binary; its cases are discovered one by one for ctest.
function(kq_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main kq_test_paths
                                        ${A_DEPENDS})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KQ_SOURCE_DIR=${PROJECT_SOURCE_DIR};KQ_BIN_DIR=${KQ_BIN_DIR}")
endfunction()

# kq_add_server_test(NAME SOURCES ... DEPENDS ...)
# A GoogleTest binary whose cases share one private database server: registered as a single
# ctest test, so the server starts once, and reported as skipped when its cases skip (no
# server installed, no provider built in).
function(kq_add_server_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main kq_test_paths
                                        ${A_DEPENDS})
  target_compile_definitions(${name} PRIVATE $<$<BOOL:${MARIADB_FOUND}>:KQ_HAVE_MARIADB>)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\] [0-9]+ test" TIMEOUT 900)
endfunction()
