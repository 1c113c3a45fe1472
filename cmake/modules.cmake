# ta_module(NAME DEPS ...): a static library of every .cpp in the calling
# folder; the folder's parent of parent is on the include path, so code
# includes "platform/core/scene.h", "frame/game_manager.h" and so on.
function(ta_module name)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  target_compile_definitions(${name} PUBLIC TA_ASSET_DIR="${TA_ASSET_DIR}")
endfunction()

# ta_test(NAME SOURCES ... LIBS ... [LABELS ...]): one GoogleTest binary,
# each test case discovered into CTest.
function(ta_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE TA_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
                                             TA_BUILD_DIR="${CMAKE_BINARY_DIR}")
  set(props "")
  if(T_LABELS)
    # One label only: the discovery script cannot carry a list. ctest -L/-LE
    # take regular expressions, so "gl-nosan" matches both "gl" and "nosan".
    set(props PROPERTIES LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${props})
endfunction()
