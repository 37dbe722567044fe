#pragma once

#include "core/NyroRecords.h"

#include <QDate>
#include <QLocale>
#include "ui/NyroLiquidBackdrop.h"

#include <QWidget>

class NyroStore;
class NyroPreviewMusicCard;
class NyroQuickCard;
class NyroSurfaceButton;
class NyroSymbolView;
class NyroPanelOutline;

// What the panel shows while it previews: a row of cards (music, focus, shelf, calendar) and a
// link bar (mark, six tab links, pin, close), on glass hanging below the notch. Every card and
// link opens the expanded panel at its tab.
//
//   ┌────────────────────────────── 820 × 165 ──────────────────────────────┐
//   │ 13                                                                     │
//   │   [music 280] 10 [focus 147] 10 [shelf 134] 10 [calendar 175]  (86)    │
//   │ 16 ⬡ NYRO  (Music)(Shelf)(Notes)(To-dos)(Downloads)(More) ···  📌  ⌃ 16│
//   ╰───────────────────────────────────────────────────────────────────────╯
class NyroPreviewView : public QWidget {
    Q_OBJECT
public:
    static constexpr int previewWidth = 820;
    static constexpr int previewHeight = 165;
    static constexpr double cornerRadius = 22;
    static constexpr double outlineWidth = 0.75;

    explicit NyroPreviewView(NyroStore *store, QWidget *parent = nullptr);

    // The stroke round the preview's outline.
    static QBrush outlineBrush();
    // The calendar card's caption: "N upcoming" through the text lookup.
    static QString upcomingCaption(int count);
    // Abbreviated weekday and day of the month.
    static QString calendarValue(const QDate &date, const QLocale &locale);

    NyroPreviewMusicCard *musicCard() const { return m_music; }
    NyroQuickCard *focusCard() const { return m_focus; }
    NyroQuickCard *shelfCard() const { return m_shelf; }
    NyroQuickCard *calendarCard() const { return m_calendar; }
    NyroSurfaceButton *pinButton() const { return m_pin; }
    NyroSurfaceButton *closeButton() const { return m_close; }
    QList<NyroSurfaceButton *> links() const { return m_links; }

    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    NyroSurfaceButton *quickLink(const QString &title, const QString &symbol, NyroTab tab);
    NyroSurfaceButton *barButton(const QString &symbol);

    NyroStore *m_store;
    NyroPreviewMusicCard *m_music;
    NyroQuickCard *m_focus;
    NyroQuickCard *m_shelf;
    NyroQuickCard *m_calendar;
    QList<NyroSurfaceButton *> m_links;
    NyroSurfaceButton *m_pin;
    NyroSurfaceButton *m_close;
    NyroPanelOutline *m_outline;
    NyroBackdropCache m_backdrop{false};
};
