# SPDX-License-Identifier: BSD-3-Clause
# CMAKE_USER_MAKE_RULES_OVERRIDE of the MSVC check (scripts/run-msvc-check.sh): the build
# compiles every translation unit but links nothing, as there are no MSVC import libraries of
# Qt or Windows here; each DLL or executable is stood in for by an empty file. The script links
# FileSystemView.dll, GlobalClass.dll and a host itself, against import libraries it makes.
set(CMAKE_CXX_CREATE_SHARED_LIBRARY "<CMAKE_COMMAND> -E touch <TARGET> <TARGET_IMPLIB>")
set(CMAKE_CXX_CREATE_SHARED_MODULE "<CMAKE_COMMAND> -E touch <TARGET>")
set(CMAKE_CXX_LINK_EXECUTABLE "<CMAKE_COMMAND> -E touch <TARGET>")
