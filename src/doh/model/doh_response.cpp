#include "doh/model/doh_response.h"

#include <QJsonArray>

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
