#include "models/json_fields.h"

#include <cmath>

namespace {
// 2^63: the first double outside qint64.
constexpr double kInt64Limit = 9223372036854775808.0;

bool fitsInt64(double d)
{
    return std::isfinite(d) && d >= -kInt64Limit && d < kInt64Limit;
}

[[noreturn]] void fail(QStringView key, QStringView expected)
{
    throw ModelTypeError(QStringLiteral("key \"%1\": expected %2").arg(key, expected));
}

QJsonValue present(const QJsonObject &object, QStringView key, QStringView expected)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        throw ModelTypeError(QStringLiteral("missing key \"%1\"").arg(key));
    if (value.isNull())
        fail(key, expected);
    return value;
}
} // namespace

std::optional<qint64> JsonFields::toInt(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!fitsInt64(d) || std::trunc(d) != d)
        return std::nullopt;
    return qint64(d);
}

QJsonObject JsonFields::toObject(const QJsonValue &value, QStringView what)
{
    if (!value.isObject())
        throw ModelTypeError(QStringLiteral("%1: expected an object").arg(what));
    return value.toObject();
}

QJsonArray JsonFields::toArray(const QJsonValue &value, QStringView what)
{
    if (!value.isArray())
        throw ModelTypeError(QStringLiteral("%1: expected a list").arg(what));
    return value.toArray();
}

qint64 JsonFields::requireInt(const QJsonObject &object, QStringView key)
{
    if (const auto n = toInt(present(object, key, u"an integer")))
        return *n;
    fail(key, u"an integer");
}

qint64 JsonFields::requireTruncatedInt(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = present(object, key, u"a number");
    const double d = value.toDouble();
    if (!value.isDouble() || !fitsInt64(std::trunc(d)))
        fail(key, u"a number within 64 bits");
    return qint64(std::trunc(d));
}

QString JsonFields::requireString(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = present(object, key, u"a text");
    if (!value.isString())
        fail(key, u"a text");
    return value.toString();
}

QJsonArray JsonFields::requireArray(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = present(object, key, u"a list");
    if (!value.isArray())
        fail(key, u"a list");
    return value.toArray();
}

qint64 JsonFields::optionalInt(const QJsonObject &object, QStringView key, qint64 fallback)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (const auto n = toInt(value))
        return *n;
    fail(key, u"an integer or null");
}

std::optional<QString> JsonFields::optionalString(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        fail(key, u"a text or null");
    return value.toString();
}

std::optional<bool> JsonFields::optionalBool(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isBool())
        fail(key, u"a boolean or null");
    return value.toBool();
}
