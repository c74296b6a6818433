#pragma once
#include <QByteArray>
#include <QString>

// Node links as the back end hands them out.
namespace NodeLinks {

inline QString b64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A link to server:8443 (origin, aes-256-gcm, plain, password "pw"); duration 0 = no time limit.
inline QString link(qint64 duration = 0, const QByteArray &server = "203.0.113.7")
{
    QByteArray query = "/?obfsparam=&remark=" + b64("node").toLatin1();
    if (duration)
        query += "&duration=" + b64(QByteArray::number(duration)).toLatin1();
    return "ssr://" + b64(server + ":8443:origin:aes-256-gcm:plain:" + b64("pw").toLatin1() + query);
}

} // namespace NodeLinks
