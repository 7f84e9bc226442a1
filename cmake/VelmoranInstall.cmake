# Install rules: the library, the REXX plug-in, gost94sum, the pkg-config
# file, the CMake package Velmoran (target Velmoran::velmoran) and the
# manual pages. The Debian packages are built from debian/.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VELMORAN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Velmoran)
set(VELMORAN_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS velmoran EXPORT VelmoranTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
)
install(FILES
    ${PROJECT_SOURCE_DIR}/cipher/include/velmoran.h
    ${PROJECT_SOURCE_DIR}/cipher/include/velmoran.hpp
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
)

# A RUNPATH only where the loader would not look by itself: none when the
# library goes into a system directory (/usr/lib/<triplet> in the Debian
# packages), $ORIGIN-relative under any other prefix.
set(velmoran_system_dirs ${CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES}
    ${CMAKE_C_IMPLICIT_LINK_DIRECTORIES})
if("${CMAKE_INSTALL_FULL_LIBDIR}" IN_LIST velmoran_system_dirs)
    set(velmoran_needs_runpath OFF)
else()
    set(velmoran_needs_runpath ON)
endif()

# velmoran_installed_runpath(<target> <destination> [<runpath>...])
# Links an installed module with its installed RUNPATH and, where that
# does not serve in the build tree, the build tree's own $ORIGIN-relative
# entry too, so that installing rewrites nothing: CMake's rewrite needs
# room, which it makes by padding the build tree's RUNPATH with an empty
# entry, and the loader reads an empty entry as the current directory. An
# installed copy that needs no RUNPATH has it removed, which needs no room.
function(velmoran_installed_runpath target destination)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set(built_in ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    else()
        set(built_in ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
    endif()
    file(RELATIVE_PATH to_lib ${built_in} ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
    string(REGEX REPLACE "/$" "" build_entry "$ORIGIN/${to_lib}")
    set(runpath ${ARGN})
    if(NOT build_entry IN_LIST runpath)
        list(APPEND runpath ${build_entry})
    endif()
    set_target_properties(${target} PROPERTIES
        INSTALL_RPATH "${runpath}" BUILD_WITH_INSTALL_RPATH ON)
    if(NOT ARGN)
        install(CODE "file(RPATH_REMOVE FILE
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\")")
    endif()
endfunction()

# KAPRIL is a Regina plug-in. Regina looks for a package first in its
# add-on directory (where its own libregutil.so lives), as lib<NAME>.so with
# the name as the procedure spells it, then along the loader's path. Under
# Regina's own prefix the package goes into that directory; under any other
# prefix into the library directory, where the loader finds it.
if(TARGET kapril)
    get_filename_component(regina_libdir "${REGINA_LIBRARY}" DIRECTORY)
    file(GLOB regina_addons "${regina_libdir}/regina-rexx/*/libregutil.so")
    set(plugin_dir ${CMAKE_INSTALL_LIBDIR})
    if(regina_addons)
        list(GET regina_addons 0 regutil)
        get_filename_component(addon_dir "${regutil}" DIRECTORY)
        file(RELATIVE_PATH addon_dir "${CMAKE_INSTALL_PREFIX}" "${addon_dir}")
        if(NOT addon_dir MATCHES "^\\.\\./")
            set(plugin_dir ${addon_dir})
        endif()
    endif()
    set(VELMORAN_REXX_PLUGIN_DIR ${plugin_dir} CACHE STRING
        "Where libkapril.so is installed, relative to the prefix")
    set(plugin_to_lib)
    if(velmoran_needs_runpath)
        file(RELATIVE_PATH plugin_to_lib
            ${CMAKE_INSTALL_PREFIX}/${VELMORAN_REXX_PLUGIN_DIR}
            ${CMAKE_INSTALL_FULL_LIBDIR})
        string(REGEX REPLACE "/$" "" plugin_to_lib "$ORIGIN/${plugin_to_lib}")
    endif()
    install(TARGETS kapril LIBRARY DESTINATION ${VELMORAN_REXX_PLUGIN_DIR})
    velmoran_installed_runpath(kapril ${VELMORAN_REXX_PLUGIN_DIR}
        ${plugin_to_lib})
    # Procedures load the package as KAPRIL, and Regina's own directory is
    # searched by that exact name.
    install(FILES $<TARGET_FILE_DIR:kapril>/libKAPRIL.so
        DESTINATION ${VELMORAN_REXX_PLUGIN_DIR})
endif()

if(TARGET gost94sum)
    set(bin_to_lib)
    if(velmoran_needs_runpath)
        file(RELATIVE_PATH bin_to_lib
            ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
        set(bin_to_lib "$ORIGIN/${bin_to_lib}")
    endif()
    install(TARGETS gost94sum RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    velmoran_installed_runpath(gost94sum ${CMAKE_INSTALL_BINDIR} ${bin_to_lib})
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

