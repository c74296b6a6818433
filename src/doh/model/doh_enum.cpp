#include "doh/model/doh_enum.h"

QString dohTypeName(DohRequestType type)
{
    switch (type) {
    case DohRequestType::A: return QStringLiteral("A");
    case DohRequestType::AAAA: return QStringLiteral("AAAA");
    case DohRequestType::CNAME: return QStringLiteral("CNAME");
    case DohRequestType::NS: return QStringLiteral("NS");
    case DohRequestType::TXT: return QStringLiteral("TXT");
    }
    return {};
}

QString dohTypeLogName(DohRequestType type)
{
    return QStringLiteral("DohRequestType.") + dohTypeName(type);
}
