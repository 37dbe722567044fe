#include "shell/NyroTabViews.h"

#include "calendar/NyroCalendarView.h"
#include "clipboard/NyroClipboardView.h"
#include "downloads/NyroDownloadsView.h"
#include "focus/NyroFocusView.h"
#include "media/NyroMusicView.h"
#include "mirror/NyroMirrorView.h"
#include "notes/NyroNotesView.h"
#include "notes/NyroTasksView.h"
#include "settings/NyroSettingsView.h"
#include "shelf/NyroShelfView.h"
#include "ui/NyroSectionHeading.h"

#include <QVBoxLayout>

namespace NyroTabViews {

QString headingTitle(NyroTab tab)
{
    switch (tab) {
    case NyroTab::media: return QStringLiteral("Music");
    case NyroTab::shelf: return QStringLiteral("File Shelf");
    case NyroTab::clipboard: return QStringLiteral("Clipboard");
    case NyroTab::notes: return QStringLiteral("Quick Notes");
    case NyroTab::tasks: return QStringLiteral("To-dos");
    case NyroTab::focus: return QStringLiteral("Focus Timer");
    case NyroTab::calendar: return QStringLiteral("Calendar");
    case NyroTab::downloads: return QStringLiteral("Downloads");
    case NyroTab::mirror: return QStringLiteral("Mirror");
    case NyroTab::settings: return QStringLiteral("Settings");
    }
    return {};
}

QString headingSubtitle(NyroTab tab)
{
    switch (tab) {
    case NyroTab::media: return {};
    case NyroTab::shelf: return QStringLiteral("Keep files close. Drag them here or back to Finder.");
    case NyroTab::clipboard: return QStringLiteral("A private, in-memory list of copied text.");
    case NyroTab::notes: return QStringLiteral("Type an idea. It's saved automatically on this Mac.");
    case NyroTab::tasks: return QStringLiteral("A calm place for the things you need to finish.");
    case NyroTab::focus: return QStringLiteral("Give your attention to one thing.");
    case NyroTab::calendar: return QStringLiteral("Plan your day at a glance.");
    case NyroTab::downloads: return QStringLiteral("Recent files from your Downloads folder.");
    case NyroTab::mirror: return QStringLiteral("A quick preview before your next call.");
    case NyroTab::settings: return QStringLiteral("Personalize your DALMEROT NYRO experience.");
    }
    return {};
}

QWidget *make(NyroTab tab, NyroStore *store, QWidget *parent)
{
    switch (tab) {
    case NyroTab::media: return new NyroMusicView(store, parent);
    case NyroTab::shelf: return new NyroShelfView(store, parent);
    case NyroTab::clipboard: return new NyroClipboardView(store, parent);
    case NyroTab::notes: return new NyroNotesView(store, parent);
    case NyroTab::tasks: return new NyroTasksView(store, parent);
    case NyroTab::downloads: return new NyroDownloadsView(store, parent);
    case NyroTab::focus: return new NyroFocusView(store, parent);
    case NyroTab::calendar: return new NyroCalendarView(store, parent);
    case NyroTab::mirror: return new NyroMirrorView(store, parent);
    case NyroTab::settings: return new NyroSettingsView(store, parent);
    default: break;
    }
    // Tabs whose views are still to come show their heading alone.
    auto *view = new QWidget(parent);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new NyroSectionHeading(headingTitle(tab), headingSubtitle(tab), view));
    column->addStretch(1);
    return view;
}

} // namespace NyroTabViews
