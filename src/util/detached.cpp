#include "util/detached.h"

#include "util/logger.h"

#include <QEventLoop>

namespace {
QCoro::Task<void> runLogged(QCoro::Task<void> task, const char *what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        logFailure(what, std::current_exception());
    }
}
} // namespace

void logFailure(const char *what, const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        qCWarning(lcApp) << what << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcApp) << what << "failed";
    }
}

void detached(QCoro::Task<void> task, const char *what)
{
    runLogged(std::move(task), what);
}

std::exception_ptr runToCompletion(QCoro::Task<void> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr failure;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    runner();
    if (!done)
        loop.exec();
    return failure;
}
