# Helpers shared by every folder's CMakeLists.txt.

# Adds each immediate subdirectory of the current source directory that has a
# CMakeLists.txt, so a new folder joins the build without touching its parent.
function(gw_add_subdirectories)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
           AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# The version mark of the deliverables: the project's major.minor, written once into a
# source that every program and library placed in the installation tree links.
set(GW_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
set(GW_VERSION_MINOR ${PROJECT_VERSION_MINOR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/fileversion.c.in ${CMAKE_BINARY_DIR}/gw_fileversion.c @ONLY)

# Places a target's binary in a component directory of the installation tree
# (build/root/<component>) and installs it to the same place under the prefix; it
# carries the version mark.
function(gw_place_in_root target component)
    target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/gw_fileversion.c)
    set_source_files_properties(${CMAKE_BINARY_DIR}/gw_fileversion.c TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    set_target_properties(${target} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${GW_ROOT}/${component}
        LIBRARY_OUTPUT_DIRECTORY ${GW_ROOT}/${component}
        INSTALL_RPATH "$ORIGIN:$ORIGIN/../console"
        BUILD_RPATH "$ORIGIN:$ORIGIN/../console:${GW_ROOT}/console")
    install(TARGETS ${target}
            RUNTIME DESTINATION ${component}
            LIBRARY DESTINATION ${component})
endfunction()

# Copies a data file into the installation tree at configure time and installs it.
function(gw_root_file source component)
    get_filename_component(name ${source} NAME)
    configure_file(${source} ${GW_ROOT}/${component}/${name} COPYONLY)
    install(FILES ${source} DESTINATION ${component})
endfunction()

# A test program's own code is compiled without optimisation or debug information in an
# optimised build: it is most of what a fresh build compiles, and neither would be used
# (the code under test keeps its flags; the sanitizer build debugs the tests).
function(gw_test_code_options target)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0 -g0>)
endfunction()

# A test executable run by CTest. GUI tests run on the offscreen platform.
# Usage: gw_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [QT] [MAIN core|widgets] [OWN_MAIN])
#   QT: a Qt Test program (QTEST_MAIN) rather than a GoogleTest one.
#   MAIN core: GoogleTest with a QCoreApplication; MAIN gui: with a QGuiApplication and the
#   pinned font registered; MAIN widgets: with a QApplication, the console's application
#   name and the pinned font as default (tests/support/*testmain.cpp).
#   OWN_MAIN: a GoogleTest program with a main() of its own.
function(gw_test name)
    cmake_parse_arguments(T "QT;OWN_MAIN" "MAIN" "SOURCES;LIBS;DEPENDS" ${ARGN})
    if(T_MAIN)
        list(APPEND T_SOURCES ${CMAKE_SOURCE_DIR}/tests/support/${T_MAIN}testmain.cpp)
        set(T_OWN_MAIN ON)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS})
    gw_test_code_options(${name})
    if(T_QT)
        set_target_properties(${name} PROPERTIES GW_TEST_KIND qt)
        target_link_libraries(${name} PRIVATE Qt6::Test)
    else()
        set_target_properties(${name} PROPERTIES GW_TEST_KIND gtest)
        target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
        if(NOT T_OWN_MAIN)
            target_link_libraries(${name} PRIVATE GTest::gtest_main)
        elseif(T_MAIN STREQUAL "widgets")
            target_link_libraries(${name} PRIVATE Qt6::Widgets)
        elseif(T_MAIN STREQUAL "gui")
            target_link_libraries(${name} PRIVATE Qt6::Gui)
        endif()
    endif()
    target_compile_definitions(${name} PRIVATE
        GW_ROOT_DIR="${GW_ROOT}"
        GW_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
    set_target_properties(${name} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        BUILD_RPATH "${GW_ROOT}/console")
    if(T_DEPENDS)
        add_dependencies(${name} ${T_DEPENDS})
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GW_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp"
        TIMEOUT 300)
endfunction()

# A Google Benchmark program run by `make bench`.
function(gw_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
        BUILD_RPATH "${GW_ROOT}/console")
    set_property(GLOBAL APPEND PROPERTY GW_BENCHMARKS ${name})
endfunction()

# A fuzz target: a file defining LLVMFuzzerTestOneInput.
# Usage: gw_fuzz(name SOURCES a.cpp LIBS lib1 CORPUS dir-or-files [MUTATIONS n] [DEPENDS t])
#   With GW_FUZZ (clang) it is a libFuzzer program, run by `make fuzz`. Otherwise it is
#   linked with a replay driver that feeds it the corpus and a fixed set of mutations of
#   it, and runs as a test (under the sanitizers in a SANITIZE build).
function(gw_fuzz name)
    cmake_parse_arguments(F "" "MUTATIONS" "SOURCES;LIBS;DEPENDS;CORPUS" ${ARGN})
    if(GW_FUZZ)
        add_executable(${name} ${F_SOURCES})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    else()
        add_executable(${name} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fuzz/replaymain.cpp)
        if(NOT F_MUTATIONS)
            set(F_MUTATIONS 300)
        endif()
        add_test(NAME ${name} COMMAND ${name} -mutations=${F_MUTATIONS} ${F_CORPUS})
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GW_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp"
            TIMEOUT 300)
    endif()
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_compile_definitions(${name} PRIVATE GW_ROOT_DIR="${GW_ROOT}")
    set_target_properties(${name} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests BUILD_RPATH "${GW_ROOT}/console")
    # What builds the seeds (DEPENDS) is left out of a fuzzing build: it may need the
    # component modules, which the fuzzing instrumentation does not link.
    if(F_DEPENDS AND NOT GW_FUZZ)
        add_dependencies(${name} ${F_DEPENDS})
    endif()
endfunction()
