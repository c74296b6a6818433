#pragma once
// The parts of DNS messages (RFC 1035) the forwarder reads and edits. Every read is checked
// against the message's length; names follow compression pointers backwards only.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dns {

constexpr size_t kHeaderSize = 12;
constexpr uint16_t kPlainUdpLimit = 512;
constexpr uint16_t kLargestUdpLimit = 4096;
constexpr uint8_t kNoError = 0;
constexpr uint8_t kServFail = 2;
constexpr uint8_t kNxDomain = 3;

struct Question
{
    std::string name; // wire form, letters in lower case
    uint16_t type = 0;
    uint16_t klass = 0;
    size_t end = 0;   // offset just past the question

    // The cache key: name, type and class.
    std::string key() const;
    bool operator==(const Question &other) const
    {
        return name == other.name && type == other.type && klass == other.klass;
    }
};

struct Query
{
    uint16_t id = 0;
    Question question;
    uint16_t udpLimit = kPlainUdpLimit; // what the asker takes over UDP (EDNS or 512)
};

// A standard query with one question; none for anything else.
std::optional<Query> parseQuery(const uint8_t *data, size_t size);

struct Answer
{
    uint16_t id = 0;
    Question question;
    uint8_t rcode = 0;
    bool truncated = false;
    // How long it may be kept: the smallest answer TTL, or for a name or type that does not
    // exist the SOA's negative TTL (RFC 2308). None when it must not be kept.
    std::optional<uint32_t> cacheSeconds;
};

// A response with one question and well-formed records; none for anything else.
std::optional<Answer> parseAnswer(const uint8_t *data, size_t size);

uint16_t id(const std::vector<uint8_t> &message);
void setId(std::vector<uint8_t> &message, uint16_t id);

// Lowers every record's TTL by seconds (not below 0); OPT pseudo-records keep their fields.
bool ageTtls(std::vector<uint8_t> &message, uint32_t seconds);

// SERVFAIL for a query: its header flags and question, no records.
std::vector<uint8_t> serverFailure(const uint8_t *query, size_t size, const Query &parsed);

// The answer cut to its header and question with TC set: the asker retries over TCP.
std::vector<uint8_t> truncated(const std::vector<uint8_t> &answer, const Question &question);

} // namespace dns
