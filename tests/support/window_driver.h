#pragma once
#include <QString>

class QQuickItem;
class QQuickWindow;

// Drives the real main window like a user: finds items by object name, taps them, types into
// the form fields.
class WindowDriver
{
public:
    explicit WindowDriver(QQuickWindow *window) : m_window(window) {}

    // The item of that name on the topmost page (or anywhere, when no page has it).
    QQuickItem *item(const QString &name) const;
    // A shown item of that name anywhere in the window, popups and list delegates included (they
    // are not object children of their views).
    QQuickItem *shown(const QString &name) const;
    // The page on top of the route stack.
    QQuickItem *currentPage() const;
    void tap(QQuickItem *target) const;
    // Replaces the text of the TextInput of that name, key by key.
    void type(const QString &inputName, const QString &text) const;
    // Every dialog popup has gone, its modal shade included (it would take the next tap).
    void waitForDialogsGone() const;
    // The page has finished sliding in.
    static void waitForTransition(QQuickItem *page);
    // The item has stopped moving: layouts that it was just added to have settled.
    static void waitUntilStill(QQuickItem *item);

private:
    QQuickWindow *m_window;
};
