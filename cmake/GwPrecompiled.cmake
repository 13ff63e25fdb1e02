# Precompiled headers: the Qt, standard and test framework headers most sources include are
# parsed once per kind of target rather than once per source, which is most of the time a
# fresh build spends. Two sets, because a precompiled header must be built with the flags
# of the sources that use it: the program set (libraries, programs, benchmarks, fuzz
# drivers) and the test set (test programs, built without optimisation or debug
# information, see gw_test). GCC checks each use (-Winvalid-pch, an error here), so a target
# whose flags differ fails loudly rather than building slowly.
# Sources still include what they use: the sets only make it cheaper.

option(GW_PRECOMPILED_HEADERS "Share precompiled headers between the targets" ON)

set(GW_PCH_PROGRAM_HEADERS
    <algorithm> <cstdint> <functional> <map> <memory> <optional> <string> <string_view>
    <vector>
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QObject>
    <QPointer> <QRegularExpression> <QSet> <QString> <QStringList> <QTimer>
    <QTcpServer> <QTcpSocket>
    <QImage> <QPainter>
    <QComboBox> <QDialog> <QLabel> <QLineEdit> <QPushButton> <QWidget>)
set(GW_PCH_TEST_HEADERS ${GW_PCH_PROGRAM_HEADERS}
    <gtest/gtest.h> <gmock/gmock.h> <QApplication> <QCoreApplication> <QTemporaryDir>)

# A set sees the headers of every Qt module the build uses but is compiled with QtCore's
# flags only: the other modules' marks (QT_GUI_LIB, ...) are not read by the headers, and a
# precompiled header built with a mark defined cannot serve a target without it.
function(gw_pch_qt_headers target)
    target_link_libraries(${target} PRIVATE Qt6::Core)
    foreach(module Gui Widgets Network)
        target_include_directories(${target} SYSTEM PRIVATE
            $<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
endfunction()

# The targets that build each set; the others reuse them (REUSE_FROM).
function(gw_add_precompiled_sets)
    if(NOT GW_PRECOMPILED_HEADERS)
        return()
    endif()
    add_library(gw_pch_program OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/anchor.cpp)
    gw_pch_qt_headers(gw_pch_program)
    target_precompile_headers(gw_pch_program PRIVATE ${GW_PCH_PROGRAM_HEADERS})
    if(GW_BUILD_TESTS)
        add_library(gw_pch_test OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/anchor.cpp)
        gw_pch_qt_headers(gw_pch_test)
        target_link_libraries(gw_pch_test PRIVATE GTest::gtest GTest::gmock)
        gw_test_code_options(gw_pch_test)
        target_precompile_headers(gw_pch_test PRIVATE ${GW_PCH_TEST_HEADERS})
    endif()
endfunction()

function(gw_collect_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        gw_collect_targets(${child} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Whether a target compiles with Qt's flags: it links a Qt module itself, or a library of
# the build that passes one on.
function(gw_compiles_with_qt target property out)
    get_target_property(libs ${target} ${property})
    foreach(lib IN LISTS libs)
        if(lib MATCHES "^Qt6::")
            set(${out} ON PARENT_SCOPE)
            return()
        endif()
        if(TARGET ${lib})
            get_target_property(imported ${lib} IMPORTED)
            if(NOT imported)
                gw_compiles_with_qt(${lib} INTERFACE_LINK_LIBRARIES found)
                if(found)
                    set(${out} ON PARENT_SCOPE)
                    return()
                endif()
            endif()
        endif()
    endforeach()
    set(${out} OFF PARENT_SCOPE)
endfunction()

# Gives every C++ target of the build its set; called once, after every folder is added.
# Left out: the sets themselves, targets without C++ sources or without Qt, and targets built with other flags (the component modules
# hide their symbols; a Qt Test program does not see the test framework's definitions).
function(gw_share_precompiled_headers)
    if(NOT GW_PRECOMPILED_HEADERS)
        return()
    endif()
    gw_collect_targets(${CMAKE_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
           OR target MATCHES "^gw_pch_")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
        get_target_property(test_kind ${target} GW_TEST_KIND)
        gw_compiles_with_qt(${target} LINK_LIBRARIES with_qt)
        if(NOT sources MATCHES "\\.cpp(;|$)" OR NOT with_qt OR visibility
           OR test_kind STREQUAL "qt")
            continue()
        endif()
        if(test_kind STREQUAL "gtest")
            target_precompile_headers(${target} REUSE_FROM gw_pch_test)
        else()
            target_precompile_headers(${target} REUSE_FROM gw_pch_program)
        endif()
    endforeach()
endfunction()
