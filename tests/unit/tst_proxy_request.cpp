// Reading local proxy requests: protocol choice, targets, header collection and rewrite.
#include "proxy/server/http_header.h"
#include "proxy/server/proxy_request.h"

#include <QTest>

Q_DECLARE_METATYPE(RequestKind)
Q_DECLARE_METATYPE(std::optional<ProxyTarget>)

class TstProxyRequest : public QObject
{
    Q_OBJECT
private slots:
    void kind_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<RequestKind>("kind");
        QTest::newRow("socks5 no auth") << QByteArray("\x05\x01\x00", 3) << RequestKind::socks5;
        QTest::newRow("socks5 no auth or gssapi") << QByteArray("\x05\x02\x00\x01", 4) << RequestKind::socks5;
        QTest::newRow("socks5 no auth or password") << QByteArray("\x05\x02\x00\x02", 4) << RequestKind::socks5;
        QTest::newRow("socks5 three methods") << QByteArray("\x05\x03\x00\x01\x02", 5) << RequestKind::unknown;
        QTest::newRow("socks5 password only") << QByteArray("\x05\x01\x02", 3) << RequestKind::unknown;
        QTest::newRow("socks5 greeting with request glued") << QByteArray("\x05\x01\x00\x05", 4) << RequestKind::unknown;
        QTest::newRow("connect") << QByteArray("CONNECT a:443 HTTP/1.1\r\n") << RequestKind::https;
        QTest::newRow("get") << QByteArray("GET http://a/ HTTP/1.1\r\n") << RequestKind::http;
        QTest::newRow("patch") << QByteArray("PATCH http://a/ HTTP/1.1\r\n") << RequestKind::http;
        QTest::newRow("lower case") << QByteArray("get http://a/ HTTP/1.1\r\n") << RequestKind::unknown;
        QTest::newRow("tls hello") << QByteArray("\x16\x03\x01\x02\x00\x01", 6) << RequestKind::unknown;
        QTest::newRow("empty") << QByteArray() << RequestKind::unknown;
    }
    void kind()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(RequestKind, kind);
        QCOMPARE(requestKind(chunk), kind);
    }

    void connectTarget_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<std::optional<ProxyTarget>>("target");
        const std::optional<ProxyTarget> none;
        QTest::newRow("host and port") << QByteArray("CONNECT example.com:443 HTTP/1.1\r\n")
                                       << std::optional(ProxyTarget {"example.com", 443});
        QTest::newRow("ipv4") << QByteArray("CONNECT 1.2.3.4:8443 HTTP/1.1\r\n")
                              << std::optional(ProxyTarget {"1.2.3.4", 8443});
        QTest::newRow("bracketed ipv6") << QByteArray("CONNECT [::1]:443 HTTP/1.1\r\n") << none;
        QTest::newRow("no port") << QByteArray("CONNECT example.com HTTP/1.1\r\n") << none;
        QTest::newRow("port not decimal") << QByteArray("CONNECT example.com:https HTTP/1.1\r\n") << none;
        QTest::newRow("port out of range") << QByteArray("CONNECT example.com:70000 HTTP/1.1\r\n") << none;
        QTest::newRow("empty host") << QByteArray("CONNECT :443 HTTP/1.1\r\n") << none;
        QTest::newRow("no space after target") << QByteArray("CONNECT example.com:443") << none;
    }
    void connectTarget()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(std::optional<ProxyTarget>, target);
        QCOMPARE(::connectTarget(chunk), target);
    }

    void httpTarget_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<std::optional<ProxyTarget>>("target");
        const std::optional<ProxyTarget> none;
        QTest::newRow("default port") << QByteArray("GET http://h/p?q=1 HTTP/1.1\r\n\r\n")
                                      << std::optional(ProxyTarget {"h", 80});
        QTest::newRow("explicit port") << QByteArray("GET http://h:8080/ HTTP/1.1\r\n")
                                       << std::optional(ProxyTarget {"h", 8080});
        QTest::newRow("https scheme") << QByteArray("GET https://h/ HTTP/1.1\r\n")
                                      << std::optional(ProxyTarget {"h", 443});
        QTest::newRow("unescaped braces, bar and caret") << QByteArray("GET http://h/a|b?q={x}^y HTTP/1.1\r\n")
                                                        << std::optional(ProxyTarget {"h", 80});
        QTest::newRow("international name as sent") << QByteArray("GET http://xn--bcher-kva.de/ HTTP/1.1\r\n")
                                                     << std::optional(ProxyTarget {"xn--bcher-kva.de", 80});
        QTest::newRow("international name in unicode") << QByteArray("GET http://b\xc3\xbc" "cher.de/ HTTP/1.1\r\n")
                                                       << std::optional(ProxyTarget {"xn--bcher-kva.de", 80});
        QTest::newRow("origin form is no proxy request") << QByteArray("GET /p HTTP/1.1\r\n") << none;
        QTest::newRow("unknown scheme without port") << QByteArray("GET gopher://h/ HTTP/1.1\r\n") << none;
        QTest::newRow("malformed utf-8 in request line") << QByteArray("GET http://h/\xff HTTP/1.1\r\n") << none;
        QTest::newRow("binary body after the header")
            << QByteArray("POST http://h/up HTTP/1.1\r\nContent-Length: 2\r\n\r\n\xff\xfe")
            << std::optional(ProxyTarget {"h", 80});
    }
    void httpTarget()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(std::optional<ProxyTarget>, target);
        QCOMPARE(::httpTarget(chunk), target);
    }

    void rewrite_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("rewritten");
        QTest::newRow("proxy-connection keep-alive")
            << QByteArray("GET http://h/p?q=1 HTTP/1.1\r\nHost: h\r\nProxy-Connection: keep-alive\r\n\r\n")
            << QByteArray("GET /p?q=1 HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
        QTest::newRow("no connection header")
            << QByteArray("GET http://h/ HTTP/1.1\r\nHost: h\r\nAccept: */*\r\n\r\n")
            << QByteArray("GET / HTTP/1.1\r\nHost: h\r\nAccept: */*\r\nConnection: close\r\n\r\n");
        QTest::newRow("connection in any case")
            << QByteArray("GET http://h/a HTTP/1.1\r\nconnection: Keep-Alive\r\n\r\n")
            << QByteArray("GET /a HTTP/1.1\r\nConnection: close\r\n\r\n");
        QTest::newRow("empty path") << QByteArray("HEAD http://h:81 HTTP/1.0\r\n\r\n")
                                    << QByteArray("HEAD / HTTP/1.0\r\nConnection: close\r\n\r\n");
        QTest::newRow("empty query and fragment") << QByteArray("GET http://h/p?#frag HTTP/1.1\r\n\r\n")
                                                  << QByteArray("GET /p HTTP/1.1\r\nConnection: close\r\n\r\n");
        QTest::newRow("query without path") << QByteArray("GET http://h?x=%20y HTTP/1.1\r\n\r\n")
                                            << QByteArray("GET /?x=%20y HTTP/1.1\r\nConnection: close\r\n\r\n");
        QTest::newRow("non-utf-8 header bytes kept")
            << QByteArray("GET http://h/ HTTP/1.1\r\nX-Name: \xe9t\xe9\r\n\r\n")
            << QByteArray("GET / HTTP/1.1\r\nX-Name: \xe9t\xe9\r\nConnection: close\r\n\r\n");
    }
    void rewrite()
    {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, rewritten);
        QCOMPARE(rewriteHttpHeader(header), rewritten);
    }

    void headerSplitOverReads()
    {
        HeaderBuffer buffer;
        QCOMPARE(buffer.append("GET http://h/ HTTP/1.1\r\nHost: h\r\n\r"), HeaderBuffer::Status::incomplete);
        QCOMPARE(buffer.append("\nbody"), HeaderBuffer::Status::complete);
        QCOMPARE(buffer.header(), QByteArray("GET http://h/ HTTP/1.1\r\nHost: h\r\n\r\n"));
        QCOMPARE(buffer.rest(), QByteArray("body"));
    }

    void headerCap_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<HeaderBuffer::Status>("status");
        const qsizetype cap = HeaderBuffer::kMaxHeaderSize;
        QTest::newRow("blank line at the cap") << QByteArray(cap - 4, 'a') << HeaderBuffer::Status::complete;
        QTest::newRow("blank line past the cap") << QByteArray(cap - 3, 'a') << HeaderBuffer::Status::tooLarge;
    }
    void headerCap()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(HeaderBuffer::Status, status);
        HeaderBuffer buffer;
        QCOMPARE(buffer.append(prefix + "\r\n\r\n"), status);
    }

    void headerWithoutBlankLineRefusedAtCap()
    {
        HeaderBuffer buffer;
        const QByteArray piece(4096, 'x');
        HeaderBuffer::Status status = HeaderBuffer::Status::incomplete;
        qsizetype fed = 0;
        while (status == HeaderBuffer::Status::incomplete && fed < 1024 * 1024) {
            status = buffer.append(piece);
            fed += piece.size();
        }
        QCOMPARE(status, HeaderBuffer::Status::tooLarge);
        QVERIFY(fed <= HeaderBuffer::kMaxHeaderSize + piece.size());
    }
};

QTEST_GUILESS_MAIN(TstProxyRequest)
#include "tst_proxy_request.moc"
