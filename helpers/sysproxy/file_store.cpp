#include "file_store.h"
#include "utf8.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

void appendCodeUnit(std::string &out, unsigned unit)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", unit);
    out += escape;
}

// A JSON string with everything outside printable ASCII escaped.
std::string jsonString(const std::string &text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x80) {
            appendCodeUnit(out, c);
        } else {
            // UTF-8 to code point; a stray byte stands for itself.
            const int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
            unsigned point = extra ? c & (0x3f >> extra) : c;
            for (int k = 0; k < extra && i + 1 < text.size(); ++k)
                point = point << 6 | (static_cast<unsigned char>(text[++i]) & 0x3f);
            if (point >= 0x10000) {
                point -= 0x10000;
                appendCodeUnit(out, 0xd800 + (point >> 10));
                appendCodeUnit(out, 0xdc00 + (point & 0x3ff));
            } else {
                appendCodeUnit(out, point);
            }
        }
    }
    return out + "\"";
}

// Just enough JSON for one flat object: strings, numbers and skipped values of other kinds.
class JsonReader
{
public:
    explicit JsonReader(const std::string &text) : m_text(text) {}

    bool object(ProxyState &state)
    {
        if (!take('{'))
            return false;
        if (take('}'))
            return atEnd();
        do {
            std::string key;
            if (!string(key) || !take(':'))
                return false;
            if (key == "flag") {
                if (!integer(state.flag))
                    return false;
            } else if (std::string *field = key == "server" ? &state.server
                                            : key == "bypass" ? &state.bypass
                                            : key == "pac"    ? &state.pac
                                                              : nullptr) {
                if (!string(*field))
                    return false;
            } else if (!skipValue(0)) {
                return false;
            }
        } while (take(','));
        return take('}') && atEnd();
    }

private:
    void space()
    {
        while (m_at < m_text.size() && std::strchr(" \t\r\n", m_text[m_at]))
            ++m_at;
    }
    bool take(char c)
    {
        space();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool atEnd()
    {
        space();
        return m_at == m_text.size();
    }
    bool hex4(unsigned &value)
    {
        if (m_at + 4 > m_text.size())
            return false;
        char *end = nullptr;
        const std::string digits = m_text.substr(m_at, 4);
        value = unsigned(std::strtoul(digits.c_str(), &end, 16));
        m_at += 4;
        return end == digits.c_str() + 4;
    }
    bool string(std::string &out)
    {
        if (!take('"'))
            return false;
        out.clear();
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size())
                return false;
            const char e = m_text[m_at++];
            switch (e) {
            case '"': case '\\': case '/': out += e; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned point;
                if (!hex4(point))
                    return false;
                unsigned low;
                if (point >= 0xd800 && point < 0xdc00 && m_text.compare(m_at, 2, "\\u") == 0) {
                    m_at += 2;
                    if (!hex4(low))
                        return false;
                    point = 0x10000 + ((point - 0xd800) << 10) + (low - 0xdc00);
                }
                appendUtf8(out, point);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }
    bool integer(int &value)
    {
        space();
        const char *start = m_text.c_str() + m_at;
        char *end = nullptr;
        const long number = std::strtol(start, &end, 10);
        if (end == start || *end == '.' || *end == 'e' || *end == 'E')
            return false;
        m_at += size_t(end - start);
        value = int(number);
        return true;
    }
    bool skipValue(int depth)
    {
        space();
        if (depth > 32 || m_at >= m_text.size())
            return false;
        const char c = m_text[m_at];
        std::string ignored;
        if (c == '"')
            return string(ignored);
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++m_at;
            if (take(close))
                return true;
            do {
                if (c == '{' && (!string(ignored) || !take(':')))
                    return false;
                if (!skipValue(depth + 1))
                    return false;
            } while (take(','));
            return take(close);
        }
        const size_t end = m_text.find_first_of(",}] \t\r\n", m_at);
        const std::string word = m_text.substr(m_at, end == std::string::npos ? std::string::npos : end - m_at);
        m_at += word.size();
        return !word.empty();
    }

    const std::string &m_text;
    size_t m_at = 0;
};

} // namespace

FileStore::FileStore()
{
    m_directory = environment("XDG_RUNTIME_DIR");
    if (m_directory.empty())
        m_directory = environment("XDG_CONFIG_HOME");
    if (m_directory.empty())
        m_directory = environment("HOME") + "/.config";
    m_path = m_directory + "/kivo-sysproxy.json";
}

std::string FileStore::toJson(const ProxyState &state)
{
    return "{\"flag\": " + std::to_string(state.flag) + ", \"server\": " + jsonString(state.server) +
           ", \"bypass\": " + jsonString(state.bypass) + ", \"pac\": " + jsonString(state.pac) + "}";
}

bool FileStore::fromJson(const std::string &text, ProxyState &state)
{
    ProxyState read;
    if (!JsonReader(text).object(read))
        return false;
    state = read;
    return true;
}

ProxyState FileStore::read()
{
    std::ifstream file(m_path);
    std::stringstream text;
    text << file.rdbuf();
    ProxyState state;
    if (!file || !fromJson(text.str(), state))
        return {};
    return state;
}

void FileStore::write(const ProxyState &state)
{
    // The parents as "mkdir -p" makes them.
    for (size_t slash = m_directory.find('/', 1); ; slash = m_directory.find('/', slash + 1)) {
        const std::string part = m_directory.substr(0, slash);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            throw std::runtime_error(part + ": " + std::strerror(errno));
        if (slash == std::string::npos)
            break;
    }
    std::string temporary = m_directory + "/.kivo-sysproxy.XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw std::runtime_error(m_directory + ": " + std::strerror(errno));
    const std::string text = toJson(state);
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    if (!written || std::rename(temporary.c_str(), m_path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw std::runtime_error(m_path + ": " + std::strerror(error));
    }
}
