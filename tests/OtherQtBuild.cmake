# SPDX-License-Identifier: BSD-3-Clause
# Tests between this build and FILESYSTEMVIEW_OTHER_QT_BUILD_DIR, a built tree of the other Qt
# major: both installed side by side in one prefix, and one favorites file shared between them.
load_cache(${FILESYSTEMVIEW_OTHER_QT_BUILD_DIR} READ_WITH_PREFIX OTHER_ FILESYSTEMVIEW_QT_MAJOR_VERSION)
if(NOT OTHER_FILESYSTEMVIEW_QT_MAJOR_VERSION OR OTHER_FILESYSTEMVIEW_QT_MAJOR_VERSION EQUAL QT_VERSION_MAJOR)
    message(FATAL_ERROR "FILESYSTEMVIEW_OTHER_QT_BUILD_DIR must be a build tree of this project for "
                        "Qt ${FILESYSTEMVIEW_OTHER_QT_MAJOR}: ${FILESYSTEMVIEW_OTHER_QT_BUILD_DIR}")
endif()

# Both tests run what the other tree has built, so building this tree brings that one up to date.
add_custom_target(OtherQtBuild ALL
    # Its own make, not a child of this one's job server.
    COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS
            ${CMAKE_COMMAND} --build ${FILESYSTEMVIEW_OTHER_QT_BUILD_DIR}
    COMMENT "Bringing the Qt ${FILESYSTEMVIEW_OTHER_QT_MAJOR} build up to date"
    VERBATIM)

string(REPLACE ";" "," OTHER_PACKAGE_NAMES "${FILESYSTEMVIEW_PACKAGE_NAMES_${FILESYSTEMVIEW_OTHER_QT_MAJOR}}")
add_test(NAME package_side_by_side
    COMMAND ${CMAKE_COMMAND} ${PACKAGE_TEST_ARGS}
        -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package-side-by-side
        -DOTHER_BUILD_DIR=${FILESYSTEMVIEW_OTHER_QT_BUILD_DIR}
        -DOTHER_PACKAGES=${OTHER_PACKAGE_NAMES}
        -DOTHER_QT_MAJOR=${FILESYSTEMVIEW_OTHER_QT_MAJOR}
        -P ${CMAKE_CURRENT_SOURCE_DIR}/package/RunPackageTest.cmake)
set_tests_properties(package_side_by_side PROPERTIES TIMEOUT 900 LABELS slow)

fsv_add_test(tst_favorites_across_builds SHARED_LIBRARY tst_favorites_across_builds.cpp)
target_compile_definitions(tst_favorites_across_builds PRIVATE
    FAVORITES_EXCHANGE="$<TARGET_FILE:fsv_favorites_exchange>"
    OTHER_FAVORITES_EXCHANGE="${FILESYSTEMVIEW_OTHER_QT_BUILD_DIR}/tests/fsv_favorites_exchange"
    OTHER_QT_MAJOR=${FILESYSTEMVIEW_OTHER_QT_MAJOR})
add_dependencies(tst_favorites_across_builds fsv_favorites_exchange)
