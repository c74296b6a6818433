# Development profile: everything points at the stand-in back end on loopback.
# A release build supplies its own file with the same variables.
# Every API client talks TLS + HTTP/2, so the base URLs name the back end's TLS port.
set(KIVO_API_BASE_URLS "https://127.0.0.1:18443 https://127.0.0.2:18443 https://localhost:18443")
set(KIVO_SECURE_URI "http://secure.kivo.test/62685ae7ee20e19aabb16e5dffe2c6739a630461")
# DNS-over-HTTPS resolvers (JSON flavour): four overseas, then two mainland ones. They are the
# back end's DoH port, whose certificate the test CA signed.
set(KIVO_DOH_OVERSEAS_URLS "https://127.0.0.1:18453/dns-query https://127.0.0.1:18453/dns-query https://127.0.0.1:18453/dns-query https://127.0.0.1:18453/dns-query")
set(KIVO_DOH_CHINA_URLS "https://127.0.0.1:18453/resolve https://127.0.0.1:18453/resolve")
# A CA the DoH client trusts besides the system's roots; a release profile leaves it empty.
set(KIVO_DOH_EXTRA_CA_FILE "${CMAKE_SOURCE_DIR}/testing/certs/test_ca.crt")
set(KIVO_SETTINGS_AES_KEY "kivo-dev-settings-key-0123456789")
set(KIVO_CACHE_AES_KEY "kivo-dev-cache-key-0123456789abc")
set(KIVO_CHANNEL "1")
# The network test's own targets, used when the remote configuration does not name all three:
# a host to ping, a domestic and an international download. Here: the back end's plain port.
set(KIVO_NETTEST_PING_HOST "127.0.0.1")
set(KIVO_NETTEST_DOMESTIC_URL "http://127.0.0.1:18080/__down?bytes=4194304")
set(KIVO_NETTEST_INTL_URL "http://127.0.0.1:18080/__down?bytes=20971520")
# The key that signs the installers the update check downloads: the stand-in's test key
# (testing/certs/update_signing.key). A release profile sets its own and its Windows publisher.
set(KIVO_UPDATE_PUBKEY "UXAQBjDdsriMyQrJlJUyq8s8W7tasmTdmBR0bqO2eAg=")
set(KIVO_UPDATE_PUBLISHER "")
# The network diagnosis's test website (a major mainland website in a release build): here the
# back end's test page on its plain port.
set(KIVO_DIAGNOSE_URL "http://127.0.0.1:18080/__status?code=200")
set(KIVO_DEBUG_LOG ON)
