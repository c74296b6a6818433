// The packet and SOCKS5 handling of kv-tun2socks, on bytes built here.
#include "packets.h"
#include "reassembly.h"
#include "socks5.h"

#include <QTest>

#include <arpa/inet.h>
#include <cstring>
#include <optional>

using Bytes = std::vector<uint8_t>;
Q_DECLARE_METATYPE(Bytes)

namespace {


uint32_t ip4(const char *text)
{
    uint32_t address = 0;
    inet_pton(AF_INET, text, &address);
    return address;
}

// An IPv4 or IPv6 packet with a TCP or UDP header, correct lengths and no checksums.
Bytes packet(int version, uint8_t protocol, uint8_t tcpFlags = 0, size_t payload = 0)
{
    const size_t ip = version == 4 ? 20 : 40;
    const size_t transport = protocol == packets::kTcp ? 20 : 8;
    Bytes out(ip + transport + payload, 0);
    if (version == 4) {
        out[0] = 0x45;
        out[2] = uint8_t(out.size() >> 8);
        out[3] = uint8_t(out.size());
        out[9] = protocol;
        const uint32_t source = ip4("10.1.87.10"), destination = ip4("198.18.0.80");
        std::memcpy(out.data() + 12, &source, 4);
        std::memcpy(out.data() + 16, &destination, 4);
    } else {
        out[0] = 0x60;
        out[4] = uint8_t((out.size() - 40) >> 8);
        out[5] = uint8_t(out.size() - 40);
        out[6] = protocol;
        inet_pton(AF_INET6, "fd87::10", out.data() + 8);
        inet_pton(AF_INET6, "fd00:80::80", out.data() + 24);
    }
    uint8_t *t = out.data() + ip;
    t[0] = 0xc3;
    t[1] = 0x50; // 50000
    t[3] = 80;
    if (protocol == packets::kTcp) {
        t[4] = 0x01; // sequence 0x01000000
        t[11] = 0x07; // acknowledgement 7
        t[12] = 5 << 4;
        t[13] = tcpFlags;
    } else {
        t[5] = uint8_t(8 + payload);
    }
    return out;
}

// Whether the transport checksum of a packet of ours adds up (IPv4 or IPv6 pseudo header).
bool checksumHolds(const Bytes &bytes)
{
    const auto parsed = packets::parse(bytes.data(), bytes.size());
    if (!parsed)
        return false;
    const size_t addresses = parsed->version == 4 ? 4 : 16;
    const size_t length = parsed->length - parsed->transportOffset;
    uint32_t sum = packets::checksumAdd(0, parsed->source.data(), addresses);
    sum = packets::checksumAdd(sum, parsed->destination.data(), addresses);
    sum += parsed->protocol + uint32_t(length);
    sum = packets::checksumAdd(sum, bytes.data() + parsed->transportOffset, length);
    return packets::checksumFold(sum) == 0;
}

} // namespace

class TestTunPackets : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("payload");
        QTest::newRow("IPv4 TCP") << packet(4, packets::kTcp, packets::kSyn, 5) << true << 5;
        QTest::newRow("IPv4 UDP") << packet(4, packets::kUdp, 0, 9) << true << 9;
        QTest::newRow("IPv6 TCP") << packet(6, packets::kTcp, packets::kSyn) << true << 0;
        Bytes extended = packet(6, packets::kUdp, 0, 3);
        extended.insert(extended.begin() + 40, {packets::kUdp, 0, 0, 0, 0, 0, 0, 0}); // hop-by-hop options
        extended[6] = 0;
        extended[5] += 8;
        QTest::newRow("IPv6 extension header") << extended << true << 3;
        Bytes cut = packet(4, packets::kTcp);
        cut.resize(30);
        QTest::newRow("IPv4 cut short") << cut << false << 0;
        Bytes header = packet(4, packets::kUdp);
        header[0] = 0x44; // IHL 16 bytes
        QTest::newRow("IPv4 header too short") << header << false << 0;
        Bytes longer = packet(4, packets::kUdp);
        longer[3] += 1;
        QTest::newRow("IPv4 length beyond the bytes") << longer << false << 0;
        Bytes udp = packet(4, packets::kUdp, 0, 4);
        udp[20 + 5] = 40;
        QTest::newRow("UDP length beyond the packet") << udp << false << 0;
        Bytes offset = packet(4, packets::kTcp);
        offset[20 + 12] = 15 << 4;
        QTest::newRow("TCP data offset beyond the packet") << offset << false << 0;
        QTest::newRow("version 5") << Bytes{0x50, 0, 0, 0} << false << 0;
        QTest::newRow("empty") << Bytes{} << false << 0;
    }
    void parse()
    {
        QFETCH(Bytes, bytes);
        QFETCH(bool, valid);
        QFETCH(int, payload);
        const auto parsed = packets::parse(bytes.data(), bytes.size());
        QCOMPARE(parsed.has_value(), valid);
        if (parsed) {
            QCOMPARE(parsed->sourcePort, uint16_t(50000));
            QCOMPARE(parsed->destinationPort, uint16_t(80));
            QCOMPARE(int(parsed->payloadLength), payload);
            QCOMPARE(parsed->payloadOffset + parsed->payloadLength, parsed->length);
        }
    }

    // RFC 9293 3.10.7.1: a SYN is answered RST|ACK acknowledging it, a segment with ACK by
    // a RST at its acknowledgement number, a RST by nothing.
    void tcpReset_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("payload");
        QTest::addColumn<int>("answerFlags");
        QTest::addColumn<uint32_t>("sequence");
        QTest::addColumn<uint32_t>("acknowledgement");
        QTest::newRow("IPv4 SYN") << 4 << int(packets::kSyn) << 0 << int(packets::kRst | packets::kAck) << 0u << 0x01000001u;
        QTest::newRow("IPv6 SYN") << 6 << int(packets::kSyn) << 0 << int(packets::kRst | packets::kAck) << 0u << 0x01000001u;
        QTest::newRow("data with ACK") << 4 << int(packets::kAck) << 10 << int(packets::kRst) << 7u << 0u;
        QTest::newRow("FIN without ACK") << 6 << int(packets::kFin) << 3 << int(packets::kRst | packets::kAck) << 0u << 0x01000004u;
        QTest::newRow("RST") << 4 << int(packets::kRst) << 0 << 0 << 0u << 0u;
    }
    void tcpReset()
    {
        QFETCH(int, version);
        QFETCH(int, flags);
        QFETCH(int, payload);
        QFETCH(int, answerFlags);
        QFETCH(uint32_t, sequence);
        QFETCH(uint32_t, acknowledgement);
        const Bytes segment = packet(version, packets::kTcp, uint8_t(flags), size_t(payload));
        const auto incoming = packets::parse(segment.data(), segment.size());
        const Bytes answer = packets::tcpReset(*incoming);
        if (answerFlags == 0) {
            QVERIFY(answer.empty());
            return;
        }
        const auto reset = packets::parse(answer.data(), answer.size());
        QVERIFY(reset);
        QCOMPARE(reset->source, incoming->destination);
        QCOMPARE(reset->destination, incoming->source);
        QCOMPARE(reset->sourcePort, incoming->destinationPort);
        QCOMPARE(reset->destinationPort, incoming->sourcePort);
        QCOMPARE(int(reset->tcpFlags), answerFlags);
        QCOMPARE(reset->sequence, sequence);
        QCOMPARE(reset->acknowledgement, acknowledgement);
        QVERIFY(checksumHolds(answer));
        if (version == 4)
            QCOMPARE(packets::checksumFold(packets::checksumAdd(0, answer.data(), 20)), uint16_t(0));
    }

    void icmp6Unreachable()
    {
        const Bytes datagram = packet(6, packets::kUdp, 0, 2000 - 48);
        const auto parsed = packets::parse(datagram.data(), datagram.size());
        const Bytes answer = packets::icmp6Unreachable(*parsed, datagram.data());
        const auto error = packets::parse(answer.data(), answer.size());
        QVERIFY(error);
        QCOMPARE(error->protocol, packets::kIcmp6);
        QCOMPARE(int(answer[40]), 1); // destination unreachable
        QCOMPARE(int(answer[41]), 1); // administratively prohibited
        QCOMPARE(answer.size(), size_t(1280)); // the quote is cut to the minimum MTU
        QCOMPARE(error->source, parsed->destination);
        QVERIFY(checksumHolds(answer));

        Bytes toMulticast = datagram;
        toMulticast[24] = 0xff;
        QVERIFY(packets::icmp6Unreachable(*packets::parse(toMulticast.data(), toMulticast.size()), toMulticast.data()).empty());
        Bytes icmpError = packet(6, packets::kUdp, 0, 0);
        icmpError[6] = packets::kIcmp6;
        icmpError[40] = 1; // itself an error: never answered
        QVERIFY(packets::icmp6Unreachable(*packets::parse(icmpError.data(), icmpError.size()), icmpError.data()).empty());
    }

    // A long reply is written as fragments; fragments that come in are put together, in any
    // order, and a datagram with a piece missing never comes out.
    void fragmentsRoundTrip_data()
    {
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<bool>("whole");
        QTest::newRow("in order") << QList<int>{0, 1, 2, 3, 4, 5} << true;
        QTest::newRow("reversed") << QList<int>{5, 4, 3, 2, 1, 0} << true;
        QTest::newRow("with a repeat") << QList<int>{0, 2, 2, 1, 3, 5, 4} << true;
        QTest::newRow("one missing") << QList<int>{0, 1, 2, 4, 5} << false;
    }
    void fragmentsRoundTrip()
    {
        QFETCH(QList<int>, order);
        QFETCH(bool, whole);
        Bytes payload(8000);
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = uint8_t(i * 7);
        const Bytes datagram =
            packets::udp4(ip4("198.18.0.80"), 7007, ip4("10.1.87.10"), 50000, payload.data(), payload.size());
        QVERIFY(checksumHolds(datagram));
        const auto pieces = packets::fragments4(datagram, 1500);
        QCOMPARE(pieces.size(), size_t(6));
        Reassembly reassembly;
        std::optional<Bytes> result;
        for (int index : order) {
            const Bytes &piece = pieces[size_t(index)];
            QVERIFY(piece.size() <= 1500);
            const auto parsed = packets::parse(piece.data(), piece.size());
            QVERIFY(parsed && parsed->fragment);
            QVERIFY(!result);
            result = reassembly.add(*parsed, piece.data(), 0);
        }
        QCOMPARE(result.has_value(), whole);
        if (whole) {
            QCOMPARE(*result, datagram);
            QCOMPARE(reassembly.size(), size_t(0));
        } else {
            reassembly.expire(Reassembly::kTimeoutMs + 1);
            QCOMPARE(reassembly.size(), size_t(0));
        }
    }

    void reassemblyIsBounded()
    {
        Reassembly reassembly;
        Bytes first = packets::fragments4(packets::udp4(1, 1, 2, 2, Bytes(3000).data(), 3000), 1500).front();
        for (int id = 0; id < 1000; ++id) {
            first[4] = uint8_t(id >> 8);
            first[5] = uint8_t(id);
            reassembly.add(*packets::parse(first.data(), first.size()), first.data(), 0);
        }
        QCOMPARE(reassembly.size(), Reassembly::kMaxDatagrams);
    }

    void socksReply_data()
    {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("port");
        QTest::newRow("IPv4") << Bytes{5, 0, 0, 1, 127, 0, 0, 1, 0x04, 0x38} << int(socks5::Progress::Done) << 10 << 1080;
        QTest::newRow("IPv4 with data after it") << Bytes{5, 0, 0, 1, 0, 0, 0, 0, 0, 0, 'H', 'T'}
                                                 << int(socks5::Progress::Done) << 10 << 0;
        QTest::newRow("domain") << Bytes{5, 0, 0, 3, 2, 'a', 'b', 0, 53} << int(socks5::Progress::Done) << 9 << 53;
        QTest::newRow("IPv6 half there") << Bytes{5, 0, 0, 4, 0, 0, 0, 0} << int(socks5::Progress::NeedMore) << 0 << 0;
        QTest::newRow("refused") << Bytes{5, 5, 0, 1, 0, 0, 0, 0, 0, 0} << int(socks5::Progress::Failed) << 0 << 0;
        QTest::newRow("version 4") << Bytes{4, 0, 0, 1, 0, 0, 0, 0, 0, 0} << int(socks5::Progress::Failed) << 0 << 0;
        QTest::newRow("address type 2") << Bytes{5, 0, 0, 2, 0, 0, 0, 0, 0, 0} << int(socks5::Progress::Failed) << 0 << 0;
    }
    void socksReply()
    {
        QFETCH(Bytes, bytes);
        QFETCH(int, progress);
        QFETCH(int, length);
        QFETCH(int, port);
        socks5::Reply reply;
        QCOMPARE(int(socks5::reply(bytes.data(), bytes.size(), reply)), progress);
        if (progress == int(socks5::Progress::Done)) {
            QCOMPARE(int(reply.length), length);
            QCOMPARE(int(reply.port), port);
        }
    }

    void socksUdpHeader()
    {
        uint8_t datagram[14];
        socks5::udpHeader(datagram, ip4("198.18.0.80"), 7007);
        std::memcpy(datagram + 10, "ping", 4);
        socks5::UdpDatagram parsed;
        QVERIFY(socks5::parseUdp(datagram, sizeof datagram, parsed));
        QCOMPARE(parsed.address, ip4("198.18.0.80"));
        QCOMPARE(int(parsed.port), 7007);
        QCOMPARE(int(parsed.payloadOffset), 10);
        datagram[2] = 1; // a fragment: dropped
        QVERIFY(!socks5::parseUdp(datagram, sizeof datagram, parsed));
        datagram[2] = 0;
        datagram[3] = 4; // an IPv6 source cannot be answered as IPv4
        QVERIFY(!socks5::parseUdp(datagram, sizeof datagram, parsed));
    }
};

QTEST_APPLESS_MAIN(TestTunPackets)
#include "tst_tun_packets.moc"
