#pragma once
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Paging and auto-play of a carousel. With looping, pages carry a virtual number starting at
// kVirtualStart so that the view can page endlessly both ways; index is the real page.
// The owner keeps a handle to it to start or stop auto-play and to advance a page.
class SwiperController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY configChanged)
    Q_PROPERTY(bool loop READ loop WRITE setLoop NOTIFY configChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY configChanged)
    Q_PROPERTY(bool looping READ looping NOTIFY configChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY configChanged)
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(int index READ index NOTIFY pageChanged)
    Q_PROPERTY(bool autoPlaying READ autoPlaying NOTIFY autoPlayingChanged)
public:
    static constexpr int kVirtualStart = 10000;
    static constexpr int kDefaultDuration = 500;

    // The real page of a page number: non-negative modulo when looping.
    static int realIndex(int page, int count, bool looping);

    explicit SwiperController(QObject *parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    bool loop() const { return m_loop; }
    void setLoop(bool loop);
    int interval() const { return m_interval; }
    void setInterval(int ms);

    bool looping() const { return m_loop && m_count > 1; }
    // Pages the view holds: a wide virtual range when looping.
    int pageCount() const { return looping() ? 2 * kVirtualStart : m_count; }
    int page() const { return m_page; }
    void setPage(int page); // the view reports the page it shows
    int index() const { return indexOf(m_page); }
    Q_INVOKABLE int indexOf(int page) const { return realIndex(page, m_count, looping()); }
    bool autoPlaying() const { return m_timer.isActive(); }

    // Ignored unless looping. The first move comes after interval (0: the configured one),
    // the following ones at the configured interval.
    Q_INVOKABLE void startAutoPlay(int interval = 0);
    Q_INVOKABLE void stopAutoPlay();
    // Restarts auto-play (when configured) and advances one page unless on the last page
    // without looping.
    Q_INVOKABLE void gotoNext(int duration = kDefaultDuration);

signals:
    void configChanged();
    void pageChanged();
    void indexChanged(int index); // the change callback: a new page became current
    void autoPlayingChanged();
    // The view animates to page over duration milliseconds.
    void moveRequested(int page, int duration);

private:
    void reset();
    void advance(int duration);
    void startTimer(int firstInterval);
    bool onLastPage() const { return !looping() && m_page >= m_count - 1; }

    int m_count = 0;
    bool m_loop = false;
    int m_interval = 0;
    int m_page = 0;
    QTimer m_timer;
};
