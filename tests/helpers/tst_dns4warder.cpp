// kv-dns4warder: its message handling and cache over answers in the shapes servers send, and
// the program itself on loopback between a client and scripted upstream servers.
#include "config.h"
#include "dns_cache.h"
#include "dns_message.h"

#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <memory>

using Bytes = std::vector<uint8_t>;
Q_DECLARE_METATYPE(Bytes)

namespace {

const QString kProxyDir = QStringLiteral(KIVO_PROXY_DIR);

void add16(Bytes &out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void add32(Bytes &out, uint32_t v)
{
    add16(out, uint16_t(v >> 16));
    add16(out, uint16_t(v));
}

void addName(Bytes &out, const char *dotted)
{
    for (const QByteArray &label : QByteArray(dotted).split('.')) {
        out.push_back(uint8_t(label.size()));
        out.insert(out.end(), label.begin(), label.end());
    }
    out.push_back(0);
}

struct Record
{
    uint16_t type;
    uint32_t ttl;
    Bytes data;
    bool compressedName = true; // a pointer to the question's name, as servers write it
};

// A message: header, the question, then answer, authority and additional records.
Bytes message(uint16_t id, uint16_t flags, const char *name, uint16_t type, const std::vector<Record> &answers = {},
              const std::vector<Record> &authority = {}, const std::vector<Record> &additional = {})
{
    Bytes out;
    add16(out, id);
    add16(out, flags);
    add16(out, 1);
    add16(out, uint16_t(answers.size()));
    add16(out, uint16_t(authority.size()));
    add16(out, uint16_t(additional.size()));
    addName(out, name);
    add16(out, type);
    add16(out, 1);
    for (const auto *section : {&answers, &authority, &additional}) {
        for (const Record &record : *section) {
            if (record.type == 41) {
                out.push_back(0); // OPT: root name, class = payload size
                add16(out, 41);
                add16(out, 1232);
            } else {
                if (record.compressedName)
                    add16(out, 0xc00c);
                else
                    addName(out, name);
                add16(out, record.type);
                add16(out, 1);
            }
            add32(out, record.ttl);
            add16(out, uint16_t(record.data.size()));
            out.insert(out.end(), record.data.begin(), record.data.end());
        }
    }
    return out;
}

Record a(uint32_t ttl, uint8_t last = 80)
{
    return {1, ttl, {198, 18, 0, last}};
}

// SOA with its MINIMUM field (names compressed to the question's).
Record soa(uint32_t ttl, uint32_t minimum)
{
    Bytes data{0xc0, 0x0c, 0xc0, 0x0c};
    for (uint32_t field : {1u, 7200u, 900u, 86400u, minimum})
        add32(data, field);
    return {6, ttl, data};
}

Record opt()
{
    return {41, 0x00008000, {}}; // DO bit in the TTL field
}

Bytes query(uint16_t id, const char *name, uint16_t type = 1, bool edns = false)
{
    return message(id, 0x0100, name, type, {}, {}, edns ? std::vector<Record>{opt()} : std::vector<Record>{});
}

uint32_t ttlAt(const Bytes &bytes, size_t recordIndex)
{
    // Records after a question of "origin.test" A: the first at 12 + 13 + 4, each A 16 bytes.
    const size_t at = 12 + 13 + 4 + recordIndex * 16 + 6;
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}


QByteArray qbytes(const Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

Bytes bytesOf(const QByteArray &bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

// An upstream DNS server over TCP that answers from a script.
class Upstream : public QObject
{
public:
    enum class Mode { Answer, Close, Silent, Garbage };
    Mode mode = Mode::Answer;
    Bytes answer;              // sent with the query's id
    QList<Bytes> queries;      // as received

    Upstream()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        while (buffer.size() >= 2) {
            const int length = uint8_t(buffer[0]) << 8 | uint8_t(buffer[1]);
            if (buffer.size() < 2 + length)
                return;
            const Bytes asked = bytesOf(buffer.mid(2, length));
            buffer.remove(0, 2 + length);
            queries.append(asked);
            if (mode == Mode::Close) {
                socket->abort();
                return;
            }
            Bytes reply = mode == Mode::Garbage ? Bytes{asked[0], asked[1], 0x81, 0x80, 0, 1} : answer;
            if (mode == Mode::Silent)
                continue;
            reply[0] = asked[0];
            reply[1] = asked[1];
            socket->write(QByteArray(1, char(reply.size() >> 8)) + QByteArray(1, char(reply.size())) + qbytes(reply));
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

quint16 freeUdpAndTcpPort()
{
    for (;;) {
        QTcpServer tcp;
        tcp.listen(QHostAddress::LocalHost);
        QUdpSocket udp;
        if (udp.bind(QHostAddress::LocalHost, tcp.serverPort()))
            return tcp.serverPort();
    }
}

// kv-dns4warder with its own configuration, ended with the test.
struct Forwarder
{
    QTemporaryDir dir;
    QProcess process;
    quint16 port = freeUdpAndTcpPort();

    explicit Forwarder(const QList<quint16> &upstreams, int timeoutMs = 300)
    {
        QString config = QStringLiteral("# a test\nlisten 127.0.0.1:%1\n").arg(port);
        for (quint16 upstream : upstreams)
            config += QStringLiteral("upstream 127.0.0.1:%1\n").arg(upstream);
        config += QStringLiteral("timeout-ms %1\ncache 16\n").arg(timeoutMs);
        QFile file(dir.filePath("dnsconfig"));
        file.open(QIODevice::WriteOnly);
        file.write(config.toUtf8());
        file.close();
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(kProxyDir + "/kv-dns4warder", {"-f", file.fileName()});
        process.waitForStarted();
    }
    ~Forwarder()
    {
        process.terminate();
        process.waitForFinished(3000);
    }
    bool ready()
    {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(100);
    }
    // The answer to a query over UDP, or empty after waitMs.
    Bytes askUdp(const Bytes &asked, int waitMs = 3000)
    {
        QUdpSocket socket;
        socket.writeDatagram(qbytes(asked), QHostAddress::LocalHost, port);
        QElapsedTimer timer;
        timer.start();
        while (!socket.hasPendingDatagrams() && timer.elapsed() < waitMs)
            QTest::qWait(10); // lets the scripted upstream answer meanwhile
        return socket.hasPendingDatagrams() ? bytesOf(socket.receiveDatagram().data()) : Bytes();
    }
    Bytes askTcp(const Bytes &asked)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(1000);
        socket.write(QByteArray(1, char(asked.size() >> 8)) + QByteArray(1, char(asked.size())) + qbytes(asked));
        QByteArray received;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 3000) {
            QTest::qWait(10);
            received += socket.readAll();
            if (received.size() >= 2 && received.size() >= 2 + (uint8_t(received[0]) << 8 | uint8_t(received[1])))
                return bytesOf(received.mid(2));
        }
        return {};
    }
};

int rcode(const Bytes &answer)
{
    return answer.size() >= 4 ? answer[3] & 0x0f : -1;
}

} // namespace

class TestDns4warder : public QObject
{
    Q_OBJECT

private slots:
    // How long an answer may be kept: the smallest answer TTL, or the SOA's negative TTL.
    void cacheSeconds_data()
    {
        QTest::addColumn<Bytes>("answer");
        QTest::addColumn<int>("seconds"); // -1: not kept
        QTest::newRow("two addresses") << message(1, 0x8180, "origin.test", 1, {a(300), a(60, 81)}) << 60;
        QTest::newRow("names not compressed") << message(1, 0x8180, "origin.test", 1, {{1, 120, {1, 2, 3, 4}, false}})
                                              << 120;
        QTest::newRow("with OPT") << message(1, 0x8180, "origin.test", 1, {a(300)}, {}, {opt()}) << 300;
        QTest::newRow("NXDOMAIN, SOA minimum below its TTL") << message(1, 0x8183, "nothing.test", 1, {}, {soa(900, 300)})
                                                             << 300;
        QTest::newRow("no data, SOA TTL below its minimum") << message(1, 0x8180, "origin.test", 28, {}, {soa(60, 3600)})
                                                            << 60;
        QTest::newRow("NXDOMAIN without SOA") << message(1, 0x8183, "nothing.test", 1) << -1;
        QTest::newRow("SERVFAIL") << message(1, 0x8182, "origin.test", 1) << -1;
        QTest::newRow("REFUSED") << message(1, 0x8185, "origin.test", 1, {a(300)}) << -1;
        QTest::newRow("TTL 0") << message(1, 0x8180, "origin.test", 1, {a(0)}) << -1;
        QTest::newRow("truncated") << message(1, 0x8380, "origin.test", 1, {a(300)}) << -1;
        QTest::newRow("top bit of the TTL") << message(1, 0x8180, "origin.test", 1, {a(0x80000001u)}) << -1;
    }
    void cacheSeconds()
    {
        QFETCH(Bytes, answer);
        QFETCH(int, seconds);
        const auto parsed = dns::parseAnswer(answer.data(), answer.size());
        QVERIFY(parsed);
        QCOMPARE(parsed->cacheSeconds ? int(*parsed->cacheSeconds) : -1, seconds);
    }

    void malformed_data()
    {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<bool>("asQuery");
        Bytes good = message(1, 0x8180, "origin.test", 1, {a(300)});
        Bytes cut = good;
        cut.pop_back();
        QTest::newRow("record cut short") << cut << false;
        Bytes loop = good;
        loop[29] = 0xc0;
        loop[30] = 29; // the answer's name points at itself
        QTest::newRow("pointer loop") << loop << false;
        Bytes forward = good;
        forward[12] = 0xc0;
        forward[13] = 40; // the question's name points forwards
        QTest::newRow("forward pointer") << forward << false;
        Bytes header = good;
        header[12] = 0xc0;
        header[13] = 2; // the question's name points into the header
        QTest::newRow("pointer into the header") << header << false;
        Bytes counts = good;
        counts[7] = 5; // five answers announced, one there
        QTest::newRow("too many records") << counts << false;
        QTest::newRow("query as an answer") << query(1, "origin.test") << false;
        QTest::newRow("answer as a query") << good << true;
        Bytes two = query(1, "origin.test");
        two[5] = 2;
        QTest::newRow("two questions") << two << true;
        Bytes label = query(1, "origin.test");
        label[12] = 0x80; // a reserved label type
        QTest::newRow("reserved label") << label << true;
        QTest::newRow("header only") << Bytes(12, 0) << true;
        QTest::newRow("name longer than 255") << query(1, QByteArray(130, 'a').append(".").append(QByteArray(130, 'b')).constData())
                                              << true;
    }
    void malformed()
    {
        QFETCH(Bytes, bytes);
        QFETCH(bool, asQuery);
        if (asQuery)
            QVERIFY(!dns::parseQuery(bytes.data(), bytes.size()));
        else
            QVERIFY(!dns::parseAnswer(bytes.data(), bytes.size()));
    }

    void queryLimitAndKey()
    {
        const Bytes plain = query(7, "Origin.TEST");
        const auto parsed = dns::parseQuery(plain.data(), plain.size());
        QVERIFY(parsed);
        QCOMPARE(parsed->id, uint16_t(7));
        QCOMPARE(parsed->udpLimit, uint16_t(512));
        const Bytes lower = query(8, "origin.test");
        QCOMPARE(parsed->question.key(), dns::parseQuery(lower.data(), lower.size())->question.key());
        const Bytes withEdns = query(9, "origin.test", 1, true);
        QCOMPARE(dns::parseQuery(withEdns.data(), withEdns.size())->udpLimit, uint16_t(1232));
        const Bytes aaaa = query(10, "origin.test", 28);
        QVERIFY(dns::parseQuery(aaaa.data(), aaaa.size())->question.key() != parsed->question.key());
    }

    // Served copies age; an entry goes at its TTL, at an hour at most, and the least recently
    // used goes first when the cache is full.
    void cacheAges()
    {
        DnsCache cache(2);
        const Bytes answer = message(1, 0x8180, "origin.test", 1, {a(300), a(60, 81)}, {}, {opt()});
        const auto parsed = dns::parseAnswer(answer.data(), answer.size());
        cache.put(*parsed, answer, 0);
        const std::string key = parsed->question.key();
        const auto later = cache.get(key, 30500);
        QVERIFY(later);
        QCOMPARE(ttlAt(*later, 0), 270u);
        QCOMPARE(ttlAt(*later, 1), 30u);
        QCOMPARE((*later)[later->size() - 4], uint8_t(0x80)); // OPT: its flags are no TTL
        QVERIFY(!cache.get(key, 60000));
        QCOMPARE(cache.size(), size_t(0));

        const Bytes day = message(1, 0x8180, "origin.test", 1, {a(86400)});
        const auto dayParsed = dns::parseAnswer(day.data(), day.size());
        cache.put(*dayParsed, day, 0);
        QVERIFY(cache.get(key, 3599999));
        QVERIFY(!cache.get(key, 3600000));

        const Bytes other1 = message(1, 0x8180, "one.test", 1, {a(300)});
        const Bytes other2 = message(1, 0x8180, "two.test", 1, {a(300)});
        const Bytes other3 = message(1, 0x8180, "three.test", 1, {a(300)});
        const auto p1 = dns::parseAnswer(other1.data(), other1.size());
        const auto p2 = dns::parseAnswer(other2.data(), other2.size());
        const auto p3 = dns::parseAnswer(other3.data(), other3.size());
        cache.put(*p1, other1, 0);
        cache.put(*p2, other2, 0);
        QVERIFY(cache.get(p1->question.key(), 1)); // one.test used last
        cache.put(*p3, other3, 2);
        QCOMPARE(cache.size(), size_t(2));
        QVERIFY(cache.get(p1->question.key(), 3));
        QVERIFY(!cache.get(p2->question.key(), 3));
    }

    void replies()
    {
        const Bytes asked = query(0x4242, "origin.test", 1, true);
        const auto parsed = dns::parseQuery(asked.data(), asked.size());
        const Bytes failure = dns::serverFailure(asked.data(), asked.size(), *parsed);
        const auto failed = dns::parseAnswer(failure.data(), failure.size());
        QVERIFY(failed);
        QCOMPARE(failed->id, uint16_t(0x4242));
        QCOMPARE(int(failed->rcode), 2);
        QVERIFY(failed->question == parsed->question);
        QCOMPARE(failure.size(), parsed->question.end);

        std::vector<Record> many;
        for (int i = 0; i < 40; ++i)
            many.push_back(a(300, uint8_t(i)));
        const Bytes big = message(0x4242, 0x8180, "origin.test", 1, many);
        const auto bigParsed = dns::parseAnswer(big.data(), big.size());
        const Bytes cut = dns::truncated(big, bigParsed->question);
        const auto cutParsed = dns::parseAnswer(cut.data(), cut.size());
        QVERIFY(cutParsed && cutParsed->truncated);
        QCOMPARE(cut.size(), bigParsed->question.end);
    }

    void config_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("shipped") << QString() << true;
        QTest::newRow("no upstream") << "listen 127.0.0.1:53\n" << false;
        QTest::newRow("no listen") << "upstream 8.8.8.8:53\n" << false;
        QTest::newRow("host name") << "listen 127.0.0.1:53\nupstream dns.google:53\n" << false;
        QTest::newRow("IPv6") << "listen 127.0.0.1:53\nupstream [::1]:53\n" << false;
        QTest::newRow("port 70000") << "listen 127.0.0.1:70000\nupstream 8.8.8.8:53\n" << false;
        QTest::newRow("unknown key") << "listen 127.0.0.1:53\nupstream 8.8.8.8:53\nretries 3\n" << false;
        QTest::newRow("two values") << "listen 127.0.0.1:53 127.0.0.2:53\nupstream 8.8.8.8:53\n" << false;
        QTest::newRow("timeout 0") << "listen 127.0.0.1:53\nupstream 8.8.8.8:53\ntimeout-ms 0\n" << false;
    }
    void config()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        std::string error;
        const auto parsed = text.isEmpty() ? loadDnsConfig((kProxyDir + "/dnsconfig").toStdString(), error)
                                           : parseDnsConfig(text.toStdString(), error);
        QCOMPARE(parsed.has_value(), valid);
        QCOMPARE(error.empty(), valid);
        if (text.isEmpty()) {
            QCOMPARE(parsed->upstreams.size(), size_t(2));
            QCOMPARE(parsed->timeoutMs, 2000u);
            QCOMPARE(parsed->cacheEntries, size_t(2048));
        }
    }

    // The program between a client and scripted upstreams.
    void forwarding_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("deadFirst"); // a first upstream that refuses connections
        QTest::addColumn<int>("expectedRcode");
        QTest::newRow("answered") << int(Upstream::Mode::Answer) << false << 0;
        QTest::newRow("first refuses, second answers") << int(Upstream::Mode::Answer) << true << 0;
        QTest::newRow("upstream closes") << int(Upstream::Mode::Close) << false << 2;
        QTest::newRow("upstream silent") << int(Upstream::Mode::Silent) << false << 2;
        QTest::newRow("malformed answer") << int(Upstream::Mode::Garbage) << false << 2;
    }
    void forwarding()
    {
        QFETCH(int, mode);
        QFETCH(bool, deadFirst);
        QFETCH(int, expectedRcode);
        Upstream upstream;
        upstream.mode = Upstream::Mode(mode);
        upstream.answer = message(0, 0x8180, "origin.test", 1, {a(300)});
        QList<quint16> upstreams{upstream.port()};
        if (deadFirst)
            upstreams.prepend(freeUdpAndTcpPort());
        Forwarder forwarder(upstreams);
        QTRY_VERIFY(forwarder.ready());

        const Bytes answer = forwarder.askUdp(query(0x1234, "origin.test"));
        QCOMPARE(rcode(answer), expectedRcode);
        QCOMPARE(dns::id(answer), uint16_t(0x1234));
        QVERIFY(!upstream.queries.isEmpty());
        if (expectedRcode != 0)
            return;
        QCOMPARE(answer.size(), upstream.answer.size());
        QVERIFY(std::equal(answer.begin() + 2, answer.end(), upstream.answer.begin() + 2));
        // Asked again, in other letters: from the cache, in the asker's spelling.
        const Bytes again = forwarder.askUdp(query(0x5678, "ORIGIN.test"));
        QCOMPARE(dns::id(again), uint16_t(0x5678));
        QCOMPARE(upstream.queries.size(), 1);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(again.data()) + 13, 6), QByteArray("ORIGIN"));
    }

    // Over UDP an answer longer than the asker takes comes cut, with TC; over TCP it is whole.
    void truncation()
    {
        Upstream upstream;
        std::vector<Record> many;
        for (int i = 0; i < 40; ++i)
            many.push_back(a(300, uint8_t(i)));
        upstream.answer = message(0, 0x8180, "origin.test", 1, many);
        Forwarder forwarder({upstream.port()});
        QTRY_VERIFY(forwarder.ready());
        const Bytes cut = forwarder.askUdp(query(1, "origin.test"));
        QVERIFY(cut.size() >= 4);
        QVERIFY(cut[2] & 0x02);
        QCOMPARE(cut.size(), size_t(12 + 13 + 4));
        const Bytes whole = forwarder.askTcp(query(2, "origin.test"));
        QCOMPARE(whole.size(), upstream.answer.size());
        QCOMPARE(dns::id(whole), uint16_t(2));
        const Bytes roomy = forwarder.askUdp(query(3, "origin.test", 1, true)); // EDNS: 1232 bytes
        QCOMPARE(roomy.size(), upstream.answer.size());
    }

    // A malformed query gets no answer; the one after it does.
    void malformedQueryDropped()
    {
        Upstream upstream;
        upstream.answer = message(0, 0x8180, "origin.test", 1, {a(300)});
        Forwarder forwarder({upstream.port()});
        QTRY_VERIFY(forwarder.ready());
        QUdpSocket socket;
        Bytes broken = query(1, "origin.test");
        broken[5] = 0; // no question
        socket.writeDatagram(qbytes(broken), QHostAddress::LocalHost, forwarder.port);
        socket.writeDatagram(qbytes(query(2, "origin.test")), QHostAddress::LocalHost, forwarder.port);
        QTRY_VERIFY(socket.hasPendingDatagrams());
        QCOMPARE(dns::id(bytesOf(socket.receiveDatagram().data())), uint16_t(2));
        QVERIFY(upstream.queries.size() == 1);
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::newRow("none") << QStringList() << 2;
        QTest::newRow("other flag") << QStringList{"-c", "x"} << 2;
        QTest::newRow("missing file") << QStringList{"-f", "/nonexistent/dnsconfig"} << 2;
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QProcess process;
        process.start(kProxyDir + "/kv-dns4warder", arguments);
        QVERIFY(process.waitForFinished(3000));
        QCOMPARE(process.exitCode(), status);
        QVERIFY(process.readAllStandardError().startsWith("usage:") || !arguments.isEmpty());
    }

    void endsBySignalWith143()
    {
        Upstream upstream;
        Forwarder forwarder({upstream.port()});
        QTRY_VERIFY(forwarder.ready());
        forwarder.process.terminate();
        QVERIFY(forwarder.process.waitForFinished(3000));
        QCOMPARE(forwarder.process.exitCode(), 143);
    }
};

QTEST_GUILESS_MAIN(TestDns4warder)
#include "tst_dns4warder.moc"
