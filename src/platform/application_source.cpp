#include "platform/application_source.h"

#ifdef Q_OS_WIN
namespace {
class NoApplications : public ApplicationSource
{
public:
    QList<ProxyApp> applications() const override { return {}; }
};
} // namespace
#else
#include "platform/desktop_entries.h"
#endif

std::unique_ptr<ApplicationSource> ApplicationSource::host()
{
#ifdef Q_OS_WIN
    return std::make_unique<NoApplications>();
#else
    return std::make_unique<DesktopEntries>();
#endif
}
