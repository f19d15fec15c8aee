# Debian packages, made by `cpack -G DEB` in a Release tree configured with the prefix /usr
# (scripts/package does both):
#   varnesk          the programs, plugins, language library, install folder, desktop entry,
#                    icons, file types, manual pages and the D-Bus interface;
#   libvelquist1     Velquist's shared library, which other programs may link too;
#   libvelquist-dev  its headers, CMake package and Qt Designer plugin.
# Velquist is a library with a public soname, headers and a CMake package of its own, so it
# gets the usual library and -dev packages: installing Varnesk does not bring the headers,
# and a program built against Velquist needs only libvelquist1 at run time.
# Library dependencies are computed by dpkg-shlibdeps from the binaries; only the
# dependencies between these packages, and the -dev package's build needs, are named here.
set(CPACK_PACKAGE_NAME varnesk)
set(CPACK_PACKAGE_VENDOR "Dornwick")
set(CPACK_PACKAGE_CONTACT "Dornwick Varnesk developers <varnesk@dornwick.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL varnesk velquist velquist-dev)
set(CPACK_COMPONENT_VARNESK_DEPENDS velquist)
set(CPACK_COMPONENT_VELQUIST-DEV_DEPENDS velquist)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Designer plugin links libvelquist.so.1, which lies in another package's tree while the
# packages are made: dpkg-shlibdeps finds it in the build tree (the package dependency on
# libvelquist1 is the component dependency above).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})

set(CPACK_DEBIAN_VARNESK_PACKAGE_NAME varnesk)
set(CPACK_DEBIAN_VARNESK_PACKAGE_SECTION electronics)
# A description's first line is the package's summary.
set(CPACK_DEBIAN_VARNESK_DESCRIPTION
  "software oscilloscope and chart recorder for industrial drives
Varnesk records drive parameters as scope traces over Modbus TCP, Modbus RTU or
simulated drives, and saves, prints and exports the recordings. The package
holds the program with its menu entry, the headless tool varnesk-tool and the
drive simulator varnesk-drivesim.")

set(CPACK_DEBIAN_VELQUIST_PACKAGE_NAME libvelquist1)
set(CPACK_DEBIAN_VELQUIST_PACKAGE_SECTION libs)
# A shlibs file lets dpkg-shlibdeps of other programs' packages name libvelquist1 (the only
# library with a soname); CPack then adds the usual ldconfig calls to that package, its only
# maintainer scripts.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_VELQUIST_DESCRIPTION
  "Velquist decimal entry box for Qt 6 (library)
DecText, a one-line box that edits a fixed-point decimal number, with
optional spin buttons.")

set(CPACK_DEBIAN_VELQUIST-DEV_PACKAGE_NAME libvelquist-dev)
set(CPACK_DEBIAN_VELQUIST-DEV_PACKAGE_SECTION libdevel)
# Building against the CMake package needs Qt's own development files.
set(CPACK_DEBIAN_VELQUIST-DEV_PACKAGE_DEPENDS qt6-base-dev)
set(CPACK_DEBIAN_VELQUIST-DEV_DESCRIPTION
  "Velquist decimal entry box for Qt 6 (development files)
Headers, the CMake package (find_package(Velquist)) and the Qt Designer plugin
of the DecText box.")

include(CPack)
