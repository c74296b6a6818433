#include "app/image_urls.h"

namespace {
ImageUrls::Wrapper &wrapper()
{
    static ImageUrls::Wrapper w;
    return w;
}
} // namespace

void ImageUrls::setWrapper(Wrapper w)
{
    wrapper() = std::move(w);
}

QCoro::Task<QString> ImageUrls::resolve(QString url)
{
    if (url.isEmpty() || !wrapper())
        co_return url;
    const QString local = co_await wrapper()(url);
    co_return local.isEmpty() ? url : local;
}

QCoro::QmlTask ImageUrls::wrap(const QString &url)
{
    return resolve(url);
}
