# Adds every .cpp file directly in the calling folder and in the listed
# subfolders to TARGET, each folder globbed once; files named after EXCLUDE
# (in the calling folder) belong to another target. Folders hold one job
# each, so globbing by folder keeps the build files out of the way when files
# are added.
function(qmv_sources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCLUDE")
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(name IN LISTS arg_EXCLUDE)
    list(REMOVE_ITEM found ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  endforeach()
  foreach(sub IN LISTS arg_UNPARSED_ARGUMENTS)
    file(GLOB in_sub CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    list(APPEND found ${in_sub})
  endforeach()
  target_sources(${target} PRIVATE ${found})
endfunction()

# One GoogleTest program per test folder: every *_test.cpp below FOLDER.
function(qmv_test_program name folder)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  add_executable(${name} ${tests})
  target_link_libraries(${name} PRIVATE ${ARGN} qmv_test_support GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE QMV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QMV_BIN_DIR="${QMV_BIN_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
