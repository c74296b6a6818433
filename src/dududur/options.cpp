#include "dududur/options.h"

#include <QSet>

namespace {
QSet<QString> asSet(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}
} // namespace

bool DududurOptions::operator==(const DududurOptions &other) const
{
    return asSet(baseUrls) == asSet(other.baseUrls) && secureUri == other.secureUri && options == other.options
           && testOptions == other.testOptions && duration == other.duration;
}

size_t qHash(const DududurOptions &options, size_t seed)
{
    return qHashMulti(seed, asSet(options.baseUrls), options.secureUri, options.options.get(), options.testOptions.get(),
                      qint64(options.duration.count()));
}
