# Shared helpers for the Quillon targets.

function(quillon_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(QUILLON_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# quillon_library(NAME DIR [RECURSE] LINKS ...): a static library of every
# .cpp/.h in DIR (one folder level, or the whole tree with RECURSE).
function(quillon_library name dir)
  cmake_parse_arguments(ARG "RECURSE" "" "LINKS;EXCLUDE" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui ${dir}/*.qrc)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui ${dir}/*.qrc)
  endif()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT sources)
    set(sources ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  target_compile_definitions(${name} PUBLIC
    QUILLON_VERSION="${PROJECT_VERSION}"
    QUILLON_BUILD_NUMBER="${QUILLON_BUILD_NUMBER}"
    QT_NO_KEYWORDS)
  quillon_warnings(${name})
endfunction()

# quillon_test(NAME DIR [GUI] LINKS ...): one GoogleTest binary of every .cpp in DIR.
function(quillon_test name dir)
  cmake_parse_arguments(ARG "GUI" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} quillon_testsupport GTest::gtest GTest::gmock Qt6::Test)
  target_compile_definitions(${name} PRIVATE
    QUILLON_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUILLON_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The test main points the media reader at the helper the build made.
  add_dependencies(${name} quillon-mediainfo-helper)
  target_compile_definitions(${name} PRIVATE
    QUILLON_MEDIAINFO_HELPER="$<TARGET_FILE:quillon-mediainfo-helper>")
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
    target_compile_definitions(${name} PRIVATE QUILLON_TEST_GUI=1)
  endif()
  quillon_warnings(${name})
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=UTC")
endfunction()
