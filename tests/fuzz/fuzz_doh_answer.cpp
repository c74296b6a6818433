// A resolver's reply body, any bytes: the reader returns only A answers filed under the name
// asked for, or throws its one error type; the answer cache keeps and returns them.
#include "doh/model/doh_enum.h"
#include "doh/model/doh_response.h"
#include "doh/src/cache.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace {
const QString kNames[] = {QStringLiteral("api.kivo.test"), QStringLiteral("example.com"), QString()};
const QUrl kProvider(QStringLiteral("https://127.0.0.1:18443/dns-query"));
constexpr qint64 kNow = 1700000000000;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the name asked for.
    const QString &name = kNames[data[0] % std::size(kNames)];
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QList<DoHAnswer> answers;
    try {
        answers = DoHResponse::addressAnswers(body, name, kProvider, kNow);
    } catch (const std::runtime_error &) {
        return 0;
    }
    if (answers.isEmpty())
        std::abort();
    for (const DoHAnswer &answer : answers) {
        if (answer.type != int(DohRequestType::A) || answer.name != name || answer.provider != kProvider ||
            answer.validUntil != kNow + qint64(answer.ttl) * 1000)
            std::abort();
    }
    DohAnswerCache cache;
    cache.update(answers);
    // Answers with a negative TTL are already stale; the others are all still there.
    const QList<DoHAnswer> kept = cache.take(int(DohRequestType::A), name, kNow);
    const auto valid = std::count_if(answers.begin(), answers.end(), [](const DoHAnswer &a) { return a.ttl >= 0; });
    if (kept.size() != valid)
        std::abort();
    return 0;
}
