#pragma once

#include "core/NyroRecords.h"

#include <QLocale>
#include <QWidget>

class NyroEmptyState;
class NyroStore;
class NyroSurfaceButton;
class NyroTextLabel;
class QScrollArea;
class QTimer;
class QVBoxLayout;

// The Downloads tab: the heading with Refresh and "Open Downloads", then the newest files of the
// folder, each a button that opens it, or a line saying there are none. The times are relative
// ("3 min ago") and move on by themselves while the tab is shown.
//
//     +-------------------------------------------------------------+
//     | [icon]  report.pdf                      IN PROGRESS     [↗]  |   padding 9, spacing 11
//     |  27     2 min ago                                            |   radius 10, rows 6 apart
//     +-------------------------------------------------------------+
class NyroDownloadsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 10;
    static constexpr int rowSpacing = 6;
    static constexpr double rowRadius = 10;
    static constexpr int rowPadding = 9;
    static constexpr int rowContentSpacing = 11;
    static constexpr int iconSize = 27;
    static constexpr int textSpacing = 3;
    // Often enough that a minute never shows late by more than a moment.
    static constexpr int timesRefreshMs = 10000;

    explicit NyroDownloadsView(NyroStore *store, QWidget *parent = nullptr);

    struct Row {
        NyroDownload download;
        NyroSurfaceButton *button = nullptr;
        NyroTextLabel *name = nullptr;
        NyroTextLabel *time = nullptr;
        NyroTextLabel *partial = nullptr;
    };
    const QList<Row> &rows() const { return m_rows; }
    bool showsNoFiles() const;
    // What the tab says when it lists nothing: no files, or no folder.
    QString noFilesText() const;
    QTimer *timesTimer() const { return m_timesTimer; }

    // "Just now", "5 min ago", "3 hr ago", "Yesterday", "4 days ago", then the date; translated.
    static QString relativeTime(const QDateTime &date, const QDateTime &now);
    // "12.4 MB so far", for a file still arriving.
    static QString sizeSoFar(qint64 bytes, const QLocale &locale);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Row makeRow(const NyroDownload &download);
    void sync();
    void refreshTimes();

    NyroStore *m_store;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_stack = nullptr;
    NyroEmptyState *m_noFiles = nullptr;
    QTimer *m_timesTimer = nullptr;
    QList<Row> m_rows;
};
