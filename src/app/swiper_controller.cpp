#include "app/swiper_controller.h"

int SwiperController::realIndex(int page, int count, bool looping)
{
    if (count <= 0)
        return 0;
    if (!looping)
        return qBound(0, page, count - 1);
    const int r = (page - kVirtualStart) % count;
    return r < 0 ? r + count : r;
}

SwiperController::SwiperController(QObject *parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_interval > 0)
            m_timer.setInterval(m_interval); // after a longer first wait, back to the configured pace
        advance(kDefaultDuration);
    });
}

void SwiperController::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = qMax(0, count);
    reset();
}

void SwiperController::setLoop(bool loop)
{
    if (m_loop == loop)
        return;
    m_loop = loop;
    reset();
}

void SwiperController::setInterval(int ms)
{
    if (m_interval == ms)
        return;
    m_interval = qMax(0, ms);
    reset();
}

void SwiperController::reset()
{
    m_page = looping() ? kVirtualStart : 0;
    emit configChanged();
    emit pageChanged();
    stopAutoPlay();
    if (m_interval > 0 && m_count > 1)
        startTimer(m_interval);
}

void SwiperController::setPage(int page)
{
    if (page == m_page)
        return;
    const int before = index();
    m_page = page;
    emit pageChanged();
    if (index() != before)
        emit indexChanged(index());
    if (onLastPage())
        stopAutoPlay();
}

void SwiperController::startAutoPlay(int interval)
{
    if (!looping())
        return;
    startTimer(interval > 0 ? interval : m_interval);
}

void SwiperController::stopAutoPlay()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    emit autoPlayingChanged();
}

void SwiperController::gotoNext(int duration)
{
    if (m_interval > 0)
        startTimer(m_interval);
    advance(duration);
}

void SwiperController::advance(int duration)
{
    if (m_count == 0)
        return;
    if (onLastPage()) {
        stopAutoPlay();
        return;
    }
    emit moveRequested(m_page + 1, duration);
}

void SwiperController::startTimer(int firstInterval)
{
    if (firstInterval <= 0)
        return;
    const bool was = m_timer.isActive();
    m_timer.start(firstInterval);
    if (!was)
        emit autoPlayingChanged();
}
