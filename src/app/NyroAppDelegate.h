#pragma once

#include "app/NyroMainMenu.h"

#include <QObject>
#include <QTranslator>
#include <QPointer>
#include <QUrl>
#include <memory>
#include <optional>

class NyroStore;
class NyroUpdateController;
class NyroWindowController;
#include <QMenu>
class QSystemTrayIcon;
struct NyroPlatform;

// Starts Nyro: the tray icon and its menu, the optional updater, the store and the panel.
class NyroAppDelegate : public QObject {
    Q_OBJECT
public:
    explicit NyroAppDelegate(QObject *parent = nullptr);
    ~NyroAppDelegate() override;

    // The start-up sequence. Tests pass their own platform; the program uses the system's.
    void applicationDidFinishLaunching();
    void applicationDidFinishLaunching(NyroPlatform platform);

    void openNyro();
    void openSettings();
    void quit();
    // The session ends (a signal, or the session manager's logout): what is pending is written and the
    // event loop ends with status 0. The panel (and with it the camera) and the runtime files go as
    // main() unwinds.
    void sessionWillEnd();

    // A command from a later launch: "open", "settings", "shelf […]", "state" or "quit".
    QByteArray handleInstanceCommand(const QByteArray &command);

    NyroStore *store() const { return m_store; }
    NyroWindowController *windowController() const { return m_windowController; }
    NyroUpdateController *updaterController() const { return m_updater.get(); }
    QSystemTrayIcon *statusItem() const { return m_statusItem; }
    QMenu *statusMenu() const { return m_statusMenu; }
    const std::optional<NyroMenu> &mainMenu() const { return m_mainMenu; }

    void buildStatusMenu();
    void dressStatusMenu(QMenu *menu);
    // What a check for updates found, told in a small window of its own.
    void showUpdateResult(const QString &sentence, const QUrl &downloadPage);
    QWidget *updateMessage() const { return m_updateMessage; }

private:
    void createStatusItem();
    void loadToolkitTexts();

    std::optional<NyroMenu> m_mainMenu;
    QSystemTrayIcon *m_statusItem = nullptr;
    QPointer<QMenu> m_statusMenu;
    QPointer<QWidget> m_updateMessage;
    std::unique_ptr<NyroUpdateController> m_updater;
    NyroStore *m_store = nullptr;
    NyroWindowController *m_windowController = nullptr;
    QTranslator *m_toolkitTexts = nullptr;
};
