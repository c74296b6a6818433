# The installed layout: the client and its proxy folder side by side under lib/kivo (the client
# finds its helpers beside its own executable), a launcher link in bin, the desktop entry and
# the icons in the hicolor theme. QML and assets are compiled into the client.
include(GNUInstallDirs)
set(KIVO_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/kivo)

install(TARGETS kivo RUNTIME DESTINATION ${KIVO_INSTALL_DIR})
install(TARGETS kv-ss-local RUNTIME DESTINATION ${KIVO_INSTALL_DIR}/proxy)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/helpers/sysproxy/sysproxy DESTINATION ${KIVO_INSTALL_DIR}/proxy)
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
