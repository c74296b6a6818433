# The installed layout: the client and its proxy folder side by side under lib/kivo (the client
# finds its helpers beside its own executable), a launcher link in bin, the desktop entry and
# the icons in the hicolor theme. QML and assets are compiled into the client.
include(GNUInstallDirs)
set(KIVO_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/kivo)

# Helper programs of the proxy folder as name:capabilities. A file capability cannot travel in
# an install tree or a package, so the package's install script sets them; a helper this
# build does not have is left out.
set(KIVO_HELPERS
  kv-ss-local:
  kv-tun2socks:cap_net_admin+ep
  kv-dns4warder:cap_net_bind_service+ep
  kv-netcfg:cap_net_admin+ep
  sysproxy:)
set(KIVO_HELPER_CAPS "")
foreach(entry IN LISTS KIVO_HELPERS)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 helper)
  list(GET entry 1 caps)
  if(TARGET ${helper})
    install(TARGETS ${helper} RUNTIME DESTINATION ${KIVO_INSTALL_DIR}/proxy)
    if(caps)
      list(APPEND KIVO_HELPER_CAPS "${caps}:${helper}")
    endif()
  endif()
endforeach()

install(TARGETS kivo RUNTIME DESTINATION ${KIVO_INSTALL_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/helpers/kv_dns4warder/dnsconfig DESTINATION ${KIVO_INSTALL_DIR}/proxy)
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK ../${KIVO_INSTALL_DIR}/kivo
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kivo\" SYMBOLIC)
")
install(FILES ${CMAKE_SOURCE_DIR}/data/kivo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/data/icons/kivo-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kivo.png)
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/KivoPackage.cmake)
