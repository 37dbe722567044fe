#pragma once

#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A real Wayland desktop for one test: sway started headless with its XWayland, and for GNOME's
// behaviour mutter nested inside that sway with an XWayland of its own; or KDE's KWin, headless with its
// XWayland (its pointer and keys through its fake-input protocol, no pictures). Nyro and other X11 programs run
// as clients of the compositor's XWayland; the pointer moves through sway's virtual pointer (our
// nyro_wl_pointer), keys come from wtype, pictures from grim. Everything started here is stopped when
// the session goes, whatever state it is in.
//
// sway refuses to run as root, which CI is: the compositors then run as the unprivileged user nobody,
// in a runtime folder of its own, and let root's clients into their X servers.
class CompositorSession {
public:
    enum Kind { Sway, Mutter, KWin };
    static constexpr QSize swayOutput{1512, 982};

    // `swayConfig`: more lines for sway's configuration (a bar, say).
    explicit CompositorSession(Kind kind, const QString &swayConfig = {});
    ~CompositorSession();
    CompositorSession(const CompositorSession &) = delete;
    CompositorSession &operator=(const CompositorSession &) = delete;

    Kind kind() const { return m_kind; }
    static QString name(Kind kind)
    {
        return kind == Sway ? QStringLiteral("sway") : kind == Mutter ? QStringLiteral("mutter") : QStringLiteral("kwin");
    }
    // Where a test's screenshots under this compositor go: a folder named after it.
    QString screenshots() const { return QStringLiteral(NYRO_BINARY_DIR "/screenshots/desktop/") + name(kind()); }
    // The rows of a test run under each compositor, as the int column "kind".
    static void addKindRows()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("sway") << int(Sway);
        QTest::newRow("mutter") << int(Mutter);
    }

    // Starts the compositors; false with `error` holding what they said when one of them does not come up.
    bool start(QString *error);
    // The logs of the compositors so far, for a failing test's output.
    QString logs() const;

    // The X screen Nyro sees, in its own coordinates.
    QRect xScreen() const { return m_xScreen; }
    // The environment of an X11 client of the compositor's XWayland.
    QProcessEnvironment x11Environment() const;
    // sway's Wayland socket as a full path, for clients with a runtime folder of their own.
    QString waylandSocket() const { return m_runtimeDir + QLatin1Char('/') + m_swayWayland; }
    // The environment of another native Wayland client, a Qt program on Qt's Wayland platform.
    QProcessEnvironment waylandClientEnvironment() const;
    // The Wayland socket of the compositor the clients' windows live on: mutter's own when it runs.
    QString clientWaylandSocket() const
    {
        return m_kind == Mutter ? m_runtimeDir + QStringLiteral("/mutter-0") : waylandSocket();
    }

    // Moves the real pointer to a point of the X screen; in steps, as a hand would, when `steps` > 1.
    bool movePointer(QPoint to, int steps = 1);
    // Moves there, then presses and releases the left button (or the right one).
    bool click(QPoint at, Qt::MouseButton button = Qt::LeftButton);
    // Presses or releases the left button where the pointer is, for a drag moved between the two.
    bool press();
    bool release();
    // Types text, or presses one named key (keysym names: Escape, Return, ...): through wtype on sway; on
    // mutter into its XWayland, since mutter nested in sway's XWayland loses some of wtype's keys.
    bool type(const QString &text);
    bool key(const QString &name);
    // The whole compositor output as a PNG file (sway and mutter).
    bool screenshot(const QString &path);
    // Runs an X11 program on the XWayland and returns its exit code (-1 when it did not end in time).
    int runX11(const QString &program, const QStringList &arguments, QByteArray *out = nullptr);
    // The name of the X11 window that has the keyboard on the XWayland; empty when none has.
    QString focusedX11WindowName();
    // Starts another X11 program ("other program", low on the screen, clear of the panel) and clicks it,
    // so that it has the keyboard; false when it did not get it.
    bool focusOtherProgram(QProcess &other);

    // sway only: a monitor plugged in right of the ones there, of the same size, as `swaymsg create_output`
    // gives a headless sway; returns its name, empty when sway refused. (sway 1.7 cannot take a headless
    // one away again: disabled, it stays in XWayland's screen.)
    QString addOutput();
    // sway only: the names of its monitors, left to right.
    QStringList outputNames();
    // sway only: a command to sway (`swaymsg ARGUMENTS`); its exit code.
    int swaymsg(const QStringList &arguments, QByteArray *out = nullptr);

    // sway only, before start(): every monitor at this scale, keeping the logical layout (so points stay
    // the same) with that many more pixels: a picture of the desktop is `scale` times as big.
    void setOutputScale(double scale) { m_scale = scale; }
    double outputScale() const { return m_scale; }
    // sway only, before start(): monitors that can be unplugged again. A headless sway cannot take one
    // away, so sway runs inside another headless sway, each of its monitors a window there (named WL-1,
    // WL-2, ...); closing that window unplugs the monitor.
    void setUnpluggableOutputs(bool unpluggable) { m_unpluggable = unpluggable; }
    // Unplugs a monitor added by addOutput(); false when sway did not let it go.
    bool unplugOutput(const QString &name);

private:
    bool startSway(QString *error);
    bool startMutter(QString *error);
    bool startKWin(QString *error);
    bool pointerCommands(const QStringList &commands);
    bool readPointerAnswer(const QByteArray &expected);
    int runTool(const QString &program, const QStringList &arguments, QByteArray *out = nullptr);
    bool followLayout(int outputs);
    QProcessEnvironment waylandEnvironment() const;
    void stop(QProcess &process);
    void asCompositorUser(QProcess &process, const QString &program, const QStringList &arguments);
    bool startHost(QString *error);
    int swaymsgIn(const QString &runtimeDir, const QStringList &arguments, QByteArray *out = nullptr);
    QString outputName(int index) const;
    QSize outputPixels() const { return (QSizeF(swayOutput) * m_scale).toSize(); }

    Kind m_kind;
    QString m_swayConfig;
    QString m_runtimeDir;
    QString m_swayWayland;
    QString m_swayX;
    QString m_display;
    QString m_xauthority;
    QRect m_xScreen;
    QPoint m_xOrigin; // where the X screen lies in sway's layout
    QPoint m_lastPointer{-1, -1};
    QProcess m_sway;
    QProcess m_mutter;
    QProcess m_kwin;
    QProcess m_pointer;
    QProcess m_keyboard;
    double m_scale = 1;
    bool m_unpluggable = false;
    QString m_hostDir; // the outer sway's runtime folder, with unpluggable monitors
    QProcess m_host;
};

// One real Nyro in a compositor's Wayland session, with a home of its own; `nyro --state` reads it. It is
// given the Wayland socket and the XWayland display and chooses its platform itself: a native Wayland
// client on sway, XWayland on mutter; as an X11 client on sway, XWayland is asked for.
class NyroOnCompositor {
public:
    enum Client { X11, Wayland };
    explicit NyroOnCompositor(CompositorSession &session, Client client = X11);
    ~NyroOnCompositor();

    bool start(QString *error, const QStringList &arguments = {});
    // One more environment variable for Nyro and the commands run beside it.
    void setVariable(const QString &name, const QString &value) { m_variables.insert(name, value); }
    // Empty when Nyro does not answer (said in the test's output unless `quiet`).
    QJsonObject state(bool quiet = false);
    // Runs `nyro ARGUMENTS` beside the running one; its exit code.
    int run(const QStringList &arguments);
    QString presentation(); // "collapsed", "preview" or "expanded"
    // Clicks a tab's link in the open preview until that tab is selected, as a person clicks again when
    // the first click fell on the opening's fade or beside the still growing window: on a starved machine
    // that outlasts any fixed pause.
    bool openTabFromPreview(QPoint link, const QString &tab);
    // Into the note as a person goes: rests at the notch until the preview shows, opens Notes from it and
    // clicks into the editor.
    bool clickIntoNote(QPoint notch, QPoint notesLink, QPoint noteEditor);
    // What Nyro printed so far.
    QString output() const;
    QProcessEnvironment environment() const;
    QString settingsPath() const;
    // Writes the settings file Nyro will start with (before start()).
    bool writeSettings(const QByteArray &json);

private:
    CompositorSession &m_session;
    Client m_client;
    QProcessEnvironment m_variables;
    QTemporaryDir m_dir;
    QProcess m_nyro;
};
