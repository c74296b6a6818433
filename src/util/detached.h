#pragma once
#include <QCoroTask>
#include <exception>

// Runs a task that nobody awaits. Its failure would otherwise vanish with the task, so it is
// logged under what.
void detached(QCoro::Task<void> task, const char *what);

// The task's completion without its result.
template <class T> QCoro::Task<void> discardResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}

template <class T> void detached(QCoro::Task<T> task, const char *what)
{
    detached(discardResult(std::move(task)), what);
}

// Logs a failure that ends with its task.
void logFailure(const char *what, const std::exception_ptr &failure);

// Runs task to completion on a nested event loop, for the few places outside the event loop
// (start-up and exit in main). Gives the task's failure instead of waiting for ever, as
// QCoro::waitFor does when the task throws.
std::exception_ptr runToCompletion(QCoro::Task<void> task);

template <class T> std::exception_ptr runToCompletion(QCoro::Task<T> task)
{
    return runToCompletion(discardResult(std::move(task)));
}
