#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

// A remote result that lacks a key its model needs, or holds a value of the wrong kind.
// It is neither a JrpcError nor a network error, so the guards pass it on.
class ModelTypeError : public std::runtime_error
{
public:
    explicit ModelTypeError(const QString &what) : std::runtime_error(what.toStdString()) {}
};

// Strict readers of decoded JSON: every failure is a ModelTypeError, never a silent default,
// unless the reader is an optional one (a missing key or null gives the fallback).
namespace JsonFields {

// An integral JSON number that fits 64 bits; none for anything else (fractions, huge values, text).
std::optional<qint64> toInt(const QJsonValue &value);

QJsonObject toObject(const QJsonValue &value, QStringView what);
QJsonArray toArray(const QJsonValue &value, QStringView what);

qint64 requireInt(const QJsonObject &object, QStringView key);
// Any JSON number; a fraction is dropped. Fails for values outside 64 bits.
qint64 requireTruncatedInt(const QJsonObject &object, QStringView key);
QString requireString(const QJsonObject &object, QStringView key);
QJsonArray requireArray(const QJsonObject &object, QStringView key);

qint64 optionalInt(const QJsonObject &object, QStringView key, qint64 fallback);
std::optional<QString> optionalString(const QJsonObject &object, QStringView key);
std::optional<bool> optionalBool(const QJsonObject &object, QStringView key);

// Converts every element of a JSON list, in order.
template <class Convert> auto mapArray(const QJsonArray &array, Convert convert)
{
    QList<decltype(convert(QJsonValue()))> out;
    out.reserve(array.size());
    for (const QJsonValue &element : array)
        out.append(convert(element));
    return out;
}

} // namespace JsonFields
