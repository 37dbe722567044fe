/*
 * Maps a tab to a newly built view widget and hands that view the store and the parent. Nothing is
 * cached, so each call gives another object, and the caller has to drop the view it replaces.
 */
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

namespace NyroTabViews {

QWidget *make(NyroTab tab, NyroStore *store, QWidget *parent)
{
    // There is no default label, so a compiler that checks enum switches can warn when a tab is
    // added without a view.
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
    }
    // Reached only with a value outside the enum's listed tabs. The macro tells the compiler this
    // cannot happen, so callers must not count on a null result.
    Q_UNREACHABLE();
    return nullptr;
}

} // namespace NyroTabViews
