#include "window_driver.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

QQuickItem *WindowDriver::currentPage() const
{
    auto *stack = m_window->findChild<QQuickItem *>(QStringLiteral("routeStack"));
    return stack ? qvariant_cast<QQuickItem *>(stack->property("currentItem")) : nullptr;
}

QQuickItem *WindowDriver::item(const QString &name) const
{
    if (QQuickItem *top = currentPage()) {
        if (top->objectName() == name)
            return top;
        if (auto *found = top->findChild<QQuickItem *>(name))
            return found;
    }
    return m_window->findChild<QQuickItem *>(name);
}

namespace {
QQuickItem *shownIn(QQuickItem *item, const QString &name)
{
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = shownIn(child, name))
            return found;
    }
    return nullptr;
}
} // namespace

QQuickItem *WindowDriver::shown(const QString &name) const
{
    QQuickItem *root = m_window->contentItem();
    while (root->parentItem())
        root = root->parentItem();
    return shownIn(root, name);
}

void WindowDriver::tap(QQuickItem *target) const
{
    QVERIFY(target);
    const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre);
}

void WindowDriver::type(const QString &inputName, const QString &text) const
{
    QQuickItem *input = item(inputName);
    QVERIFY(input);
    auto *field = input->findChild<QQuickItem *>(QStringLiteral("field"));
    QVERIFY(field);
    field->setProperty("text", QString());
    field->forceActiveFocus();
    for (const QChar c : text)
        QTest::keyClick(m_window, c.toLatin1());
    QCOMPARE(field->property("text").toString(), text);
}

void WindowDriver::waitForDialogsGone() const
{
    auto *host = m_window->findChild<QObject *>(QStringLiteral("dialogHost"));
    QVERIFY(host);
    QTRY_VERIFY(std::none_of(host->children().cbegin(), host->children().cend(),
                             [](const QObject *child) { return child->inherits("QQuickPopup"); }));
}

void WindowDriver::waitForTransition(QQuickItem *page)
{
    QVERIFY(page);
    QTRY_COMPARE(page->opacity(), 1.0);
    QTRY_COMPARE(page->x(), 0.0);
    QTest::qWait(100);
}

void WindowDriver::waitUntilStill(QQuickItem *item)
{
    QVERIFY(item);
    QRectF last;
    QTRY_VERIFY([&] {
        const QRectF now = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return std::exchange(last, now) == now;
    }());
}
