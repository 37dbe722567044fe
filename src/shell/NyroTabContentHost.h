#pragma once

#include "core/NyroRecords.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class NyroStore;
class NyroCrossFade;

// The content area of the expanded panel: the view of the store's selected tab. A change of tab
// cross-fades from the old view to the new one over the tab switch animation; the new view is built at
// once, the old view's picture is taken in the next pass of the event loop and the new one's in the pass
// after, when the fade begins and the old view is destroyed (its resources, such as the camera, end
// with it). While the panel rests open, the other tabs are drawn once each, unseen, so that the first
// switch to one does not wait for its fonts and glyphs.
class NyroTabContentHost : public QWidget {
    Q_OBJECT
public:
    explicit NyroTabContentHost(NyroStore *store, QWidget *parent = nullptr);

    QWidget *currentView() const { return m_current; }
    NyroTab currentTab() const { return m_tab; }
    // Whether a fade is in flight or about to begin.
    bool isFading() const;
    // Ends a fade in flight (or about to begin), showing the new view.
    void settle();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void show(NyroTab tab, bool animated);
    // One step towards the fade, or every step left when `allAtOnce`.
    void startFade(bool allAtOnce);
    void retire(QWidget *view);
    void warmNext();

    NyroStore *m_store;
    NyroTab m_tab;
    QPointer<QWidget> m_current;
    // The view on screen while the new one waits for its fade to begin.
    QPointer<QWidget> m_outgoing;
    std::optional<QPixmap> m_before; // the outgoing view's picture, once taken
    QTimer m_fadeStart;
    NyroCrossFade *m_fade;
    QTimer m_warm;
    // A tab's view built to be drawn once in the next pass, then dropped.
    QPointer<QWidget> m_warming;
    NyroTab m_warmingTab = NyroTab::media;
};
