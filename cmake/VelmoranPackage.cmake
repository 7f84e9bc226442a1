# The Debian package: `make package` (cpack -G DEB) writes
# velmoran_<version>_<arch>.deb with everything that `cmake --install` puts
# in place, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmoran)
set(CPACK_PACKAGE_VENDOR "Velmoran maintainers")
set(CPACK_PACKAGE_CONTACT
    "Velmoran maintainers <maintainers@users.noreply.c-seed-3bfd1dff.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "GOST 28147-89 cipher modes and GOST R 34.11-94 hash")
set(CPACK_PACKAGE_DESCRIPTION
    "libvelmoran (C library and C++ header), the REXX function package\
 KAPRIL for Regina, and the gost94sum command.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
# Run-time dependencies come from the binaries themselves. The ldconfig
# trigger refreshes the loader's cache, through which Regina finds KAPRIL.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
# REXX procedures need an interpreter; the package itself does not.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS regina-rexx)
include(CPack)
