# SPDX-License-Identifier: BSD-3-Clause
# FILESYSTEMVIEW_QT_MAJOR_VERSION: the Qt major to build against, 5 (the default) or 6. Chosen
# explicitly, since find_package(QT NAMES Qt6 Qt5) takes Qt 6 whenever both are installed.
# Sets QT_VERSION_MAJOR, the least Qt version, and the names that keep the two builds apart
# in one prefix: the Qt 5 build keeps the plain ones, the Qt 6 build's carry the Qt major.
set(FILESYSTEMVIEW_QT_MAJOR_VERSION 5 CACHE STRING "The Qt major version to build against: 5 or 6")
set_property(CACHE FILESYSTEMVIEW_QT_MAJOR_VERSION PROPERTY STRINGS 5 6)

if(FILESYSTEMVIEW_QT_MAJOR_VERSION STREQUAL "5")
    set(FILESYSTEMVIEW_QT_MIN_VERSION 5.15)
    set(FILESYSTEMVIEW_PACKAGE FileSystemView)
    set(FILESYSTEMVIEW_LIBRARY_SUFFIX "")
    set(FILESYSTEMVIEW_OTHER_QT_MAJOR 6)
    set(FILESYSTEMVIEW_OTHER_PACKAGE FileSystemView-Qt6)
elseif(FILESYSTEMVIEW_QT_MAJOR_VERSION STREQUAL "6")
    set(FILESYSTEMVIEW_QT_MIN_VERSION 6.2)
    set(FILESYSTEMVIEW_PACKAGE FileSystemView-Qt6)
    set(FILESYSTEMVIEW_LIBRARY_SUFFIX -qt6)
    set(FILESYSTEMVIEW_OTHER_QT_MAJOR 5)
    set(FILESYSTEMVIEW_OTHER_PACKAGE FileSystemView)
else()
    message(FATAL_ERROR "FILESYSTEMVIEW_QT_MAJOR_VERSION must be 5 or 6, not '${FILESYSTEMVIEW_QT_MAJOR_VERSION}'")
endif()

# The names each build's package is found by, the first one its own.
set(FILESYSTEMVIEW_PACKAGE_NAMES_5 FileSystemView FileSystemView-Qt5)
set(FILESYSTEMVIEW_PACKAGE_NAMES_6 FileSystemView-Qt6)

# Sets QT_VERSION_MAJOR, which the version-neutral targets Qt${QT_VERSION_MAJOR}::... use.
find_package(QT NAMES Qt${FILESYSTEMVIEW_QT_MAJOR_VERSION} ${FILESYSTEMVIEW_QT_MIN_VERSION} REQUIRED COMPONENTS Core)
# Headers and translations install under include/<package>/ and share/<package>/.
set(FILESYSTEMVIEW_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/${FILESYSTEMVIEW_PACKAGE})
set(FILESYSTEMVIEW_INSTALL_TRANSLATIONS_DIR ${CMAKE_INSTALL_DATADIR}/${FILESYSTEMVIEW_PACKAGE}/translations)
