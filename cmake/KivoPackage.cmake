# The Debian package, made by CPack from the install rules (scripts/package builds a Release one).
# Shared libraries become dependencies through dpkg-shlibdeps; what the client loads or runs at
# run time (QML modules, platform plugins, the font, ss-local, ip) is
# declared here. Nothing is bundled.
set(KIVO_PACKAGE_MAINTAINER "Kivo developers <packages@kivo.invalid>" CACHE STRING
    "Maintainer field of the Debian package")
set(KIVO_PACKAGE_PREFIX /usr)
set(KIVO_PACKAGE_VERSION ${PROJECT_VERSION}-${KIVO_BUILD_NUMBER})
set(KIVO_PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/kivo)
set(KIVO_SHADOWSOCKS_MARK /run/kivo-brought-shadowsocks-libev)

set(depends
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-shapes
  qml6-module-qt5compat-graphicaleffects qt6-qpa-plugins
  fonts-noto-cjk shadowsocks-libev python3 iproute2)

# File capabilities do not travel in a package. Without them the transparent mode cannot connect
# but the rest of the client works, so a failure does not fail the installation.
set(KIVO_POSTINST_CAPS "")
foreach(entry IN LISTS KIVO_HELPER_CAPS)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 caps)
  list(GET entry 1 helper)
  set(path ${KIVO_PACKAGE_PREFIX}/${KIVO_INSTALL_DIR}/proxy/${helper})
  string(APPEND KIVO_POSTINST_CAPS
    "  setcap ${caps} ${path} || echo \"kivo: could not give ${path} ${caps}\" >&2\n")
endforeach()
if(KIVO_HELPER_CAPS)
  list(APPEND depends libcap2-bin)
endif()
list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

set(scripts_dir ${CMAKE_BINARY_DIR}/debian)
foreach(script preinst postinst postrm)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/${script}.in ${scripts_dir}/${script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
endforeach()

# Debian wants a changelog beside the copyright file and the manual page compressed, without a
# time stamp in the compressed files.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${scripts_dir}/changelog.Debian
  "kivo (${KIVO_PACKAGE_VERSION}) stable; urgency=medium\n\n"
  "  * Kivo ${PROJECT_VERSION}, build ${KIVO_BUILD_NUMBER}.\n\n"
  " -- ${KIVO_PACKAGE_MAINTAINER}  ${changelog_date}\n")
execute_process(COMMAND gzip -9nf ${scripts_dir}/changelog.Debian COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND gzip -9n OUTPUT_FILE ${scripts_dir}/kivo.1.gz INPUT_FILE ${CMAKE_SOURCE_DIR}/data/kivo.1
                COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright ${scripts_dir}/changelog.Debian.gz
        DESTINATION ${KIVO_PACKAGE_DOC_DIR})
install(FILES ${scripts_dir}/kivo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivo)
set(CPACK_PACKAGE_VENDOR Kivo)
set(CPACK_PACKAGE_CONTACT "${KIVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "VPN client with a Traditional Chinese interface")
set(CPACK_PACKAGE_DESCRIPTION
  "Kivo is a desktop VPN client with a Traditional Chinese (Hong Kong) interface.\n"
  "It connects through the service's nodes in global or smart (rule-based) mode,\n"
  "sets the desktop's proxy while connected and offers a local HTTP and SOCKS5\n"
  "proxy to other programs.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${KIVO_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KIVO_BUILD_NUMBER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${scripts_dir}/preinst ${scripts_dir}/postinst ${scripts_dir}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
