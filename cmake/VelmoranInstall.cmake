# Install rules, the pkg-config file, the CMake package Velmoran (target
# Velmoran::velmoran) and the Debian package that `make package` builds.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VELMORAN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Velmoran)
set(VELMORAN_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS velmoran EXPORT VelmoranTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
)
install(FILES
    ${PROJECT_SOURCE_DIR}/cipher/velmoran.h
    ${PROJECT_SOURCE_DIR}/cipher/velmoran.hpp
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
)

# Regina finds the package through the loader, so it goes beside the
# library it needs; $ORIGIN lets it find that library in any prefix.
if(TARGET kapril)
    set_target_properties(kapril PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS kapril LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

if(TARGET gost94sum)
    file(RELATIVE_PATH bin_to_lib
        ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
    set_target_properties(gost94sum PROPERTIES
        INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
    install(TARGETS gost94sum RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The pkg-config file finds its prefix from its own place, so it stays
# right under `cmake --install --prefix` and inside the Debian package.
file(RELATIVE_PATH VELMORAN_PC_TO_PREFIX
    ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" VELMORAN_PC_TO_PREFIX "${VELMORAN_PC_TO_PREFIX}")
foreach(kind LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
        set(VELMORAN_PC_${kind} "${CMAKE_INSTALL_${kind}}")
    else()
        set(VELMORAN_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
    endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/velmoran.pc.in
    ${PROJECT_BINARY_DIR}/velmoran.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/velmoran.pc
    DESTINATION ${VELMORAN_PKGCONFIG_DIR})

install(EXPORT VelmoranTargets
    NAMESPACE Velmoran::
    DESTINATION ${VELMORAN_CMAKE_DIR}
)
configure_package_config_file(
    ${CMAKE_CURRENT_LIST_DIR}/VelmoranConfig.cmake.in
    ${PROJECT_BINARY_DIR}/VelmoranConfig.cmake
    INSTALL_DESTINATION ${VELMORAN_CMAKE_DIR}
)
write_basic_package_version_file(
    ${PROJECT_BINARY_DIR}/VelmoranConfigVersion.cmake
    COMPATIBILITY SameMajorVersion
)
install(FILES
    ${PROJECT_BINARY_DIR}/VelmoranConfig.cmake
    ${PROJECT_BINARY_DIR}/VelmoranConfigVersion.cmake
    DESTINATION ${VELMORAN_CMAKE_DIR}
)

include(${CMAKE_CURRENT_LIST_DIR}/VelmoranPackage.cmake)
