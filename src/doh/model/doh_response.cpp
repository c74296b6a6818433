#include "doh/model/doh_response.h"

#include "doh/model/doh_enum.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <stdexcept>

namespace {
QString decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw std::runtime_error("malformed UTF-8 in the answer");
    return text;
}

QString normalName(QString name)
{
    name = name.toLower();
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
}
} // namespace

DoHAnswer DoHAnswer::fromJson(const QJsonObject &json, qint64 nowMs)
{
    DoHAnswer answer;
    answer.name = json.value(QLatin1String("name")).toString();
    answer.ttl = json.value(QLatin1String("TTL")).toInt();
    answer.type = json.value(QLatin1String("type")).toInt();
    answer.data = json.value(QLatin1String("data")).toString();
    answer.validUntil = nowMs + qint64(answer.ttl) * 1000;
    return answer;
}

DoHQuestion DoHQuestion::fromJson(const QJsonObject &json)
{
    return {json.value(QLatin1String("name")).toString(), json.value(QLatin1String("type")).toInt()};
}

DoHResponse DoHResponse::fromJson(const QJsonObject &json, qint64 nowMs)
{
    DoHResponse response;
    response.status = json.value(QLatin1String("Status")).toInt();
    response.tc = json.value(QLatin1String("TC")).toBool();
    response.rd = json.value(QLatin1String("RD")).toBool();
    response.ad = json.value(QLatin1String("AD")).toBool();
    response.cd = json.value(QLatin1String("CD")).toBool();
    const QJsonValue question = json.value(QLatin1String("Question"));
    if (question.isObject())
        response.question = DoHQuestion::fromJson(question.toObject());
    else if (question.isArray() && !question.toArray().isEmpty())
        response.question = DoHQuestion::fromJson(question.toArray().last().toObject());
    for (const QJsonValue &answer : json.value(QLatin1String("Answer")).toArray())
        response.answers.append(DoHAnswer::fromJson(answer.toObject(), nowMs));
    return response;
}

QList<DoHAnswer> DoHResponse::addressAnswers(const QByteArray &body, const QString &name, const QUrl &provider,
                                             qint64 nowMs)
{
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(decodeUtf8(body).toUtf8(), &parseError);
    if (!json.isObject())
        throw std::runtime_error("the answer is not a JSON object: " + parseError.errorString().toStdString());

    QList<DoHAnswer> answers = fromJson(json.object(), nowMs).answers;
    if (answers.isEmpty())
        throw std::runtime_error("answers isEmpty");
    // Alias chains: the address records of a CNAME target are also filed under the asked name.
    const int address = int(DohRequestType::A);
    for (qsizetype i = 0; i < answers.size(); ++i) {
        DoHAnswer &answer = answers[i];
        answer.name = normalName(answer.name);
        answer.provider = provider;
        if (answer.name != name && answer.type == address) {
            DoHAnswer alias = answer;
            alias.name = name;
            alias.validUntil = nowMs + qint64(alias.ttl) * 1000;
            answers.append(alias);
        }
    }
    answers.removeIf([&](const DoHAnswer &answer) { return answer.type != address || answer.name != name; });
    if (answers.isEmpty())
        throw std::runtime_error("answers isEmpty");
    return answers;
}
