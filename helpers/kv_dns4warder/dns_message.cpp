#include "dns_message.h"

#include <algorithm>
#include <cstring>

namespace dns {

namespace {

constexpr uint16_t kTypeSoa = 6;
constexpr uint16_t kTypeOpt = 41;
constexpr size_t kMaxName = 255;
constexpr int kMaxPointers = 64;

uint16_t get16(const uint8_t *p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

uint32_t get32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void put32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Reads the name at offset; answers the offset after it in the message (pointers end a name),
// or none. With out, the name is written in lower-case wire form. A name reads only bytes before
// it, so cutting a message after its question keeps the question's name whole.
std::optional<size_t> readName(const uint8_t *data, size_t size, size_t offset, std::string *out)
{
    size_t at = offset;
    size_t limit = size; // after a pointer, the name may use only bytes before that pointer
    std::optional<size_t> after;
    size_t length = 0;
    for (int pointers = 0;;) {
        if (at >= limit)
            return std::nullopt;
        const uint8_t label = data[at];
        if ((label & 0xc0) == 0xc0) {
            if (at + 1 >= limit || ++pointers > kMaxPointers)
                return std::nullopt;
            const size_t target = size_t(label & 0x3f) << 8 | data[at + 1];
            if (!after)
                after = at + 2;
            // Only backwards (no loops), and never into the header, which the forwarder edits.
            if (target >= at || target < kHeaderSize)
                return std::nullopt;
            limit = at;
            at = target;
            continue;
        }
        if (label & 0xc0)
            return std::nullopt; // the reserved label types
        length += size_t(label) + 1;
        if (length > kMaxName || at + 1 + label > limit)
            return std::nullopt;
        if (out) {
            out->push_back(char(label));
            for (size_t i = 0; i < label; ++i) {
                const char c = char(data[at + 1 + i]);
                out->push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
            }
        }
        if (label == 0)
            return after ? *after : at + 1;
        at += 1 + label;
    }
}

std::optional<Question> readQuestion(const uint8_t *data, size_t size)
{
    if (size < kHeaderSize || get16(data + 4) != 1)
        return std::nullopt;
    Question question;
    const auto end = readName(data, size, kHeaderSize, &question.name);
    if (!end || *end + 4 > size)
        return std::nullopt;
    question.type = get16(data + *end);
    question.klass = get16(data + *end + 2);
    question.end = *end + 4;
    return question;
}

struct Record
{
    uint16_t type = 0;
    size_t ttlOffset = 0;
    size_t dataOffset = 0;
    uint16_t dataLength = 0;
    int section = 0; // 0 answer, 1 authority, 2 additional
};

// Every record after the question; none when one does not fit.
std::optional<std::vector<Record>> readRecords(const uint8_t *data, size_t size, size_t offset)
{
    std::vector<Record> records;
    const uint16_t counts[3] = {get16(data + 6), get16(data + 8), get16(data + 10)};
    for (int section = 0; section < 3; ++section) {
        for (uint16_t i = 0; i < counts[section]; ++i) {
            const auto end = readName(data, size, offset, nullptr);
            if (!end || *end + 10 > size)
                return std::nullopt;
            Record record;
            record.type = get16(data + *end);
            record.ttlOffset = *end + 4;
            record.dataLength = get16(data + *end + 8);
            record.dataOffset = *end + 10;
            record.section = section;
            if (record.dataOffset + record.dataLength > size)
                return std::nullopt;
            offset = record.dataOffset + record.dataLength;
            records.push_back(record);
        }
    }
    return records;
}

// RFC 2308: the smaller of the SOA record's own TTL and its MINIMUM field.
std::optional<uint32_t> negativeTtl(const uint8_t *data, size_t size, const std::vector<Record> &records)
{
    for (const Record &record : records) {
        if (record.section != 1 || record.type != kTypeSoa)
            continue;
        // MNAME and RNAME, then five 32-bit fields, MINIMUM last.
        auto at = readName(data, size, record.dataOffset, nullptr);
        if (at)
            at = readName(data, size, *at, nullptr);
        if (!at || *at + 20 > record.dataOffset + record.dataLength)
            return std::nullopt;
        return std::min(get32(data + record.ttlOffset), get32(data + *at + 16));
    }
    return std::nullopt;
}

} // namespace

std::string Question::key() const
{
    std::string out = name;
    out.push_back(char(type >> 8));
    out.push_back(char(type));
    out.push_back(char(klass >> 8));
    out.push_back(char(klass));
    return out;
}

std::optional<Query> parseQuery(const uint8_t *data, size_t size)
{
    if (size < kHeaderSize)
        return std::nullopt;
    const uint8_t flags = data[2];
    const uint8_t opcode = (flags >> 3) & 0x0f;
    if ((flags & 0x80) || opcode != 0 || get16(data + 6) != 0 || get16(data + 8) != 0)
        return std::nullopt; // a response, or not a standard query
    auto question = readQuestion(data, size);
    if (!question)
        return std::nullopt;
    Query query;
    query.id = get16(data);
    query.question = std::move(*question);
    const auto records = readRecords(data, size, query.question.end);
    if (!records)
        return std::nullopt;
    for (const Record &record : *records) {
        if (record.type == kTypeOpt) { // its class field is the asker's UDP payload size
            const uint16_t advertised = get16(data + record.ttlOffset - 2);
            query.udpLimit = std::clamp(advertised, kPlainUdpLimit, kLargestUdpLimit);
        }
    }
    return query;
}

std::optional<Answer> parseAnswer(const uint8_t *data, size_t size)
{
    if (size < kHeaderSize || !(data[2] & 0x80))
        return std::nullopt;
    auto question = readQuestion(data, size);
    if (!question)
        return std::nullopt;
    const auto records = readRecords(data, size, question->end);
    if (!records)
        return std::nullopt;
    Answer answer;
    answer.id = get16(data);
    answer.question = std::move(*question);
    answer.rcode = data[3] & 0x0f;
    answer.truncated = (data[2] & 0x02) != 0;
    if (answer.truncated || (answer.rcode != kNoError && answer.rcode != kNxDomain))
        return answer;
    std::optional<uint32_t> smallest;
    for (const Record &record : *records) {
        if (record.section == 0)
            smallest = std::min(smallest.value_or(UINT32_MAX), get32(data + record.ttlOffset));
    }
    if (answer.rcode == kNxDomain || !smallest)
        smallest = negativeTtl(data, size, *records);
    if (smallest && *smallest > 0 && *smallest < 0x80000000u) // RFC 2181 8: the top bit means 0
        answer.cacheSeconds = smallest;
    return answer;
}

uint16_t id(const std::vector<uint8_t> &message)
{
    return message.size() >= 2 ? get16(message.data()) : 0;
}

void setId(std::vector<uint8_t> &message, uint16_t id)
{
    if (message.size() >= 2) {
        message[0] = uint8_t(id >> 8);
        message[1] = uint8_t(id);
    }
}

bool ageTtls(std::vector<uint8_t> &message, uint32_t seconds)
{
    const auto question = readQuestion(message.data(), message.size());
    if (!question)
        return false;
    const auto records = readRecords(message.data(), message.size(), question->end);
    if (!records)
        return false;
    for (const Record &record : *records) {
        if (record.type == kTypeOpt)
            continue;
        const uint32_t ttl = get32(message.data() + record.ttlOffset);
        put32(message.data() + record.ttlOffset, ttl > seconds ? ttl - seconds : 0);
    }
    return true;
}

std::vector<uint8_t> serverFailure(const uint8_t *query, size_t size, const Query &parsed)
{
    std::vector<uint8_t> out(query, query + std::min(size, parsed.question.end));
    out[2] = uint8_t(0x80 | (query[2] & 0x79)); // QR, keep opcode and RD; clear AA and TC
    out[3] = uint8_t(0x80 | kServFail);          // RA
    std::memset(out.data() + 6, 0, 6);
    return out;
}

std::vector<uint8_t> truncated(const std::vector<uint8_t> &answer, const Question &question)
{
    std::vector<uint8_t> out(answer.begin(), answer.begin() + std::ptrdiff_t(question.end));
    out[2] |= 0x02;
    std::memset(out.data() + 6, 0, 6);
    return out;
}

} // namespace dns
