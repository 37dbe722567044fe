#pragma once

#include "core/NyroRecords.h"

#include <QPointer>
#include <QWidget>

class NyroStore;
class QGraphicsOpacityEffect;
class QVariantAnimation;

// The content area of the expanded panel: the view of the store's selected tab. A change of tab
// cross-fades the old view out and the new one in over the tab switch animation; the old view is
// destroyed when the fade ends.
class NyroTabContentHost : public QWidget {
    Q_OBJECT
public:
    explicit NyroTabContentHost(NyroStore *store, QWidget *parent = nullptr);

    QWidget *currentView() const { return m_current; }
    NyroTab currentTab() const { return m_tab; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void show(NyroTab tab, bool animated);
    void finishFade();

    NyroStore *m_store;
    NyroTab m_tab;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_leaving;
    QVariantAnimation *m_fade;
};
