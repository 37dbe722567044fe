#include "app/NyroAppDelegate.h"
#include "app/NyroInstanceCommand.h"

#include "app/NyroStateReport.h"
#include "app/NyroStatusIcon.h"
#include "app/NyroUpdateSupport.h"
#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "panel/NyroPanel.h"
#include "panel/NyroWindowController.h"
#include "platform/NyroPlatform.h"
#include "platform/NyroWindowSystem.h"
#include "ui/NyroGlass.h"
#include "ui/NyroMenus.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QTimer>

NyroAppDelegate::NyroAppDelegate(QObject *parent) : QObject(parent) {}

NyroAppDelegate::~NyroAppDelegate()
{
    // The panel reads the store to its last moment (its hold asks the store's clock as the window
    // closes): it goes first, the store after it, not in the order they were made.
    delete m_windowController;
    m_windowController = nullptr;
    delete m_store;
    m_store = nullptr;
    // The menu has no parent widget; the tray icon only borrows it.
    delete m_statusMenu;
}

void NyroAppDelegate::applicationDidFinishLaunching() { applicationDidFinishLaunching(NyroPlatform::system()); }

void NyroAppDelegate::applicationDidFinishLaunching(NyroPlatform platform)
{
    // A panel utility lives in the tray: closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    NyroMainMenu::ensureEditMenu(m_mainMenu);
    if (!m_statusItem)
        createStatusItem();
    if (!m_updater)
        m_updater = NyroUpdateSupport::makeController(this);
    if (m_updater)
        m_updater->setDefaults(platform.defaults);

    m_store = new NyroStore(std::move(platform), this);
    if (m_updater) {
        connect(m_updater.get(), &NyroUpdateController::checked, this, &NyroAppDelegate::showUpdateResult);
        m_store->checkForUpdates = [updater = QPointer<NyroUpdateController>(m_updater.get())] {
            if (updater)
                updater->checkForUpdates();
        };
    }
    m_store->onLanguageChanged = [self = QPointer<NyroAppDelegate>(this)] {
        if (self) {
            self->loadToolkitTexts();
            self->buildStatusMenu();
        }
    };
    loadToolkitTexts();
    m_windowController = new NyroWindowController(m_store, this);
    // The session manager asks us to save before logout; the quit itself comes after (or as a signal).
    connect(qApp, &QGuiApplication::commitDataRequest, m_store, [store = m_store](QSessionManager &) {
        store->flushPendingWrites();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, m_store, &NyroStore::flushPendingWrites);
    NyroMainMenu::applyEditShortcuts(*m_mainMenu, m_windowController->panel());
    buildStatusMenu();
    // Not every desktop shows a tray: the panel offers the same menu on a right click.
    m_windowController->panel()->menuRequested = [self = QPointer<NyroAppDelegate>(this)](const QPoint &at) {
        if (self && self->m_statusMenu && !self->m_statusMenu->isVisible())
            self->m_statusMenu->popup(at);
    };
}

void NyroAppDelegate::loadToolkitTexts()
{
    // Qt's own texts (a text field's context menu, a message box's buttons) in the panel's language,
    // from Qt's translations where it has one; otherwise they stay English.
    if (!m_toolkitTexts)
        m_toolkitTexts = new QTranslator(this);
    QCoreApplication::removeTranslator(m_toolkitTexts);
    if (m_toolkitTexts->load(NyroLanguage::currentLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_toolkitTexts);
}

void NyroAppDelegate::createStatusItem()
{
    m_statusItem = new QSystemTrayIcon(this);
    m_statusItem->setIcon(NyroStatusIcon::icon());
    m_statusItem->setToolTip(QStringLiteral("Dalmerot Nyro"));
    // A click of any button opens the menu, as the status item does where Nyro came from; trays only
    // show the context menu for a right click on their own.
    connect(m_statusItem, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && m_statusMenu && !m_statusMenu->isVisible())
            m_statusMenu->popup(QCursor::pos());
    });
    m_statusItem->show();
}

void NyroAppDelegate::buildStatusMenu()
{
    if (!m_statusItem)
        return;
    auto *menu = new QMenu;
    const auto title = [](const char *key) { return NyroLanguage::text(QString::fromUtf8(key)); };

    // The keys work while the menu is open, as a menu's keys do; no hint is drawn for them, since
    // outside the open menu nothing on a Linux desktop sends them here and "Ctrl+," would promise more.
    QAction *open = menu->addAction(title("Open NYRO"), this, &NyroAppDelegate::openNyro);
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction *settings = menu->addAction(title("Settings…"), this, &NyroAppDelegate::openSettings);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QAction *update = menu->addAction(title("Check for Updates…"));
    if (m_updater)
        connect(update, &QAction::triggered, m_updater.get(), &NyroUpdateController::checkForUpdates);
    else
        update->setEnabled(false);
    menu->addSeparator();
    QAction *quitAction = menu->addAction(title("Quit Dalmerot Nyro"), this, &NyroAppDelegate::quit);
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    for (QAction *action : menu->actions())
        action->setShortcutVisibleInContextMenu(false);
    dressStatusMenu(menu);
    // The appearance may have changed since the menu was built: dressed anew each time it opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { dressStatusMenu(menu); });

    m_statusItem->setContextMenu(menu);
    delete m_statusMenu;
    m_statusMenu = menu;
}

void NyroAppDelegate::dressStatusMenu(QMenu *menu)
{
    const bool light = m_store && m_store->isLight();
    NyroMenus::dress(menu, light, NyroLanguage::isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
}

void NyroAppDelegate::showUpdateResult(const QString &sentence, const QUrl &downloadPage)
{
    // One small window of its own, not tied to the panel, which may close under it at any moment.
    delete m_updateMessage;
    auto *box = new QMessageBox(QMessageBox::Information, NyroLanguage::text(QStringLiteral("Software Update")), sentence,
                                QMessageBox::Close);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (downloadPage.isValid()) {
        QPushButton *open = box->addButton(NyroLanguage::text(QStringLiteral("Open Download Page")), QMessageBox::AcceptRole);
        connect(open, &QPushButton::clicked, box, [downloadPage] { QDesktopServices::openUrl(downloadPage); });
    }
    m_updateMessage = box;
    box->show();
}

void NyroAppDelegate::openNyro()
{
    if (m_windowController)
        m_windowController->open();
}

void NyroAppDelegate::openSettings()
{
    if (m_windowController)
        m_windowController->showSettings();
}

void NyroAppDelegate::quit() { QApplication::quit(); }

void NyroAppDelegate::sessionWillEnd()
{
    if (m_store) {
        m_store->dismissPanel();
        m_store->flushPendingWrites();
    }
    // The panel, and the Mirror tab's camera with it, go as main() unwinds after the loop.
    QApplication::exit(0);
}

QByteArray NyroAppDelegate::handleInstanceCommand(const QByteArray &command)
{
    const NyroInstanceCommand parsed = NyroInstanceCommand::parse(command);
    switch (parsed.kind) {
    case NyroInstanceCommand::Kind::open:
        openNyro();
        return "ok\n";
    case NyroInstanceCommand::Kind::settings:
        openSettings();
        return "ok\n";
    case NyroInstanceCommand::Kind::shelf:
        if (!m_store)
            break;
        m_store->addFiles(parsed.paths);
        if (m_windowController)
            m_windowController->open(NyroTab::shelf);
        else
            m_store->showTab(NyroTab::shelf);
        return "ok\n";
    case NyroInstanceCommand::Kind::quit:
        // After the answer has gone out.
        QTimer::singleShot(0, this, &NyroAppDelegate::quit);
        return "ok\n";
    case NyroInstanceCommand::Kind::malformedShelf:
        if (!m_store)
            break;
        return "bad shelf command\n";
    case NyroInstanceCommand::Kind::state:
        if (!m_store)
            break;
    {
        QJsonObject report = NyroStateReport::json(*m_store);
        // Where the panel's window is, as the desktop shows it: hidden for a full-screen window, below a bar.
        if (m_windowController) {
            const NyroPanel *panel = m_windowController->panel();
            // The open menu or list, by its class ("QMenu"); empty when none is.
            const QWidget *open = QApplication::activePopupWidget();
            const QString popup = open ? QString::fromLatin1(open->metaObject()->className()) : QString();
            // The window of Nyro's that has the keyboard, by its class (a dialog's "QFileDialog"; the
            // panel's "NyroPanel"); empty when none has.
            const QWidget *active = QApplication::activeWindow();
            const QString keyboardWindow = active ? QString::fromLatin1(active->metaObject()->className()) : QString();
            report.insert(QStringLiteral("window"),
                          QJsonObject{{QStringLiteral("shown"), panel->isVisible()},
                                      {QStringLiteral("platform"), QGuiApplication::platformName()},
                                      {QStringLiteral("path"), NyroWindowSystem::isLayerSurface() ? QStringLiteral("native Wayland")
                                                               : NyroWindowSystem::isXWayland()   ? QStringLiteral("XWayland")
                                                                                                  : QStringLiteral("X11")},
                                      {QStringLiteral("keyboard"), panel->isActiveWindow()},
                                      {QStringLiteral("popup"), popup},
                                      {QStringLiteral("keyboardWindow"), keyboardWindow},
                                      {QStringLiteral("x"), panel->x()},
                                      {QStringLiteral("y"), panel->y()},
                                      {QStringLiteral("width"), panel->width()},
                                      {QStringLiteral("height"), panel->height()},
                                      {QStringLiteral("scale"), panel->devicePixelRatioF()},
                                      // Collapsed and quiet, the hover check sleeps until the pointer comes.
                                      {QStringLiteral("hoverResting"), m_windowController->resting()},
                                      // Whether the compositor blurs what lies behind the glass.
                                      {QStringLiteral("blurBehind"), NyroGlass::behindIsBlurred()}});
        }
        return QJsonDocument(report).toJson(QJsonDocument::Compact) + '\n';
    }
    case NyroInstanceCommand::Kind::unknown:
        break;
    }
    return "unknown command\n";
}
