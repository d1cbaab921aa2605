# Every library and test executable takes its sources from its folder by glob,
# so adding a file never means editing a list someone else is also editing.

# vesk_glob(<var> <dir> [EXCLUDE <regex>...]): C++ sources and headers below <dir>.
function(vesk_glob var dir)
    cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
        ${dir}/*.cpp ${dir}/*.h ${dir}/*.hpp)
    foreach(rx IN LISTS ARG_EXCLUDE)
        list(FILTER found EXCLUDE REGEX "${rx}")
    endforeach()
    set(${var} ${found} PARENT_SCOPE)
endfunction()

# vesk_glob_qml(<var> <dir>): QML files below <dir>, relative to the current list dir.
# A file that starts with "pragma Singleton" is registered as a singleton type.
function(vesk_glob_qml var dir)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
        ${dir}/*.qml ${dir}/*.js)
    foreach(f IN LISTS found)
        file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${f} head LIMIT_COUNT 5)
        if(head MATCHES "pragma Singleton")
            set_source_files_properties(${f} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
        endif()
    endforeach()
    set(${var} ${found} PARENT_SCOPE)
endfunction()

# vesk_gtest(<name> <dir> LIBS ... [GUI] [SERIAL]): one GoogleTest executable per folder.
# Its tests run with VESK_TEST_ENVIRONMENT (one NAME=value) set, when the caller sets it.
# GUI executables create a QGuiApplication, so they are listed at test time
# (under Xvfb), not at build time. SERIAL tests run with nothing beside them:
# they start the real program and read its window's pixels, which a machine
# loaded by the rest of the suite makes too slow to follow.
function(vesk_gtest name dir)
    cmake_parse_arguments(ARG "GUI;SERIAL" "" "LIBS;EXCLUDE" ${ARGN})
    set(serial)
    if(ARG_SERIAL)
        set(serial RUN_SERIAL TRUE)
    endif()
    vesk_glob(srcs ${dir} EXCLUDE ${ARG_EXCLUDE})
    if(NOT srcs)
        return()
    endif()
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock
        $<$<TARGET_EXISTS:Qt6::Test>:Qt6::Test>)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        VESK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        VESK_BINARY_DIR="${CMAKE_BINARY_DIR}"
        VESK_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
    set(environment)
    if(VESK_TEST_ENVIRONMENT)
        set(environment ENVIRONMENT "${VESK_TEST_ENVIRONMENT}")
    endif()
    # Each test carries its executable's name as a label, so a build of a few executables runs
    # just theirs (ctest -L '^test_store$'). One label only: the discovered tests' properties are
    # written out as one flat list, so a second label would pair off the properties after it
    # (RUN_SERIAL among them) with the wrong values.
    if(ARG_GUI)
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
            PROPERTIES TIMEOUT 300 LABELS ${name} ${serial} ${environment})
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS ${name} ${serial} ${environment})
    endif()
endfunction()
