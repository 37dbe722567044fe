#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSocketNotifier>
#include <QTimer>

#include <functional>
#include <memory>

struct xcb_connection_t;

// Waits for the pointer to come into areas of the screen without asking where it is: input-only windows
// over the areas, on a connection of its own, that the X server tells when the pointer enters them. The
// windows stay above other programs' windows while they watch, and go away at the first enter, before any
// click can reach them, so clicks there land where they always did. Main thread; the program sleeps until
// the server has something to say.
class NyroXcbEnterWatch : public QObject {
    Q_OBJECT
public:
    // A connection to the display Qt uses; none when it cannot be opened.
    static std::unique_ptr<NyroXcbEnterWatch> connect();
    ~NyroXcbEnterWatch() override;

    // Covers `areas` (native pixels of the root) and calls `entered` once when the pointer enters one of
    // them, or is found inside one as they appear, or enters or moves over one of `own` (the program's
    // windows, whose events are asked for on this connection too), or, with `anyWindow`, goes from the
    // bare root onto any window at all. False when it cannot watch.
    bool watch(const QList<QRect> &areas, const QList<quint32> &own, std::function<void()> entered,
               bool anyWindow = false);
    // Takes the windows away without calling `entered`.
    void unwatch();
    bool watching() const { return bool(m_entered); }
    // The windows shown now (tests look at them).
    QList<quint32> windows() const { return m_shown; }

private:
    NyroXcbEnterWatch(xcb_connection_t *connection, quint32 root);
    void read();
    void raise();
    void hide();

    xcb_connection_t *m_connection;
    quint32 m_root;
    QSocketNotifier m_notifier;
    // Windows made once and kept, shown as many as there are areas.
    QList<quint32> m_windows;
    QList<quint32> m_shown;
    QList<quint32> m_own;
    bool m_rootSelected = false;
    std::function<void()> m_entered;
    // Another program's window that maps or moves may now lie above ours: raised again, at most a few
    // times a second, so that a program doing the same cannot make a storm of it.
    QTimer m_raise;
};
