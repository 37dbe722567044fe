#pragma once

#include "core/NyroRecords.h"

#include <QPointer>
#include <QWidget>

class NyroStore;
class NyroCrossFade;

// The content area of the expanded panel: the view of the store's selected tab. A change of tab
// cross-fades from the old view to the new one over the tab switch animation; the old view is
// destroyed at once (its resources, such as the camera, end with it).
class NyroTabContentHost : public QWidget {
    Q_OBJECT
public:
    explicit NyroTabContentHost(NyroStore *store, QWidget *parent = nullptr);

    QWidget *currentView() const { return m_current; }
    NyroTab currentTab() const { return m_tab; }
    bool isFading() const;
    // Ends a fade in flight, showing the new view.
    void settle();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void show(NyroTab tab, bool animated);

    NyroStore *m_store;
    NyroTab m_tab;
    QPointer<QWidget> m_current;
    NyroCrossFade *m_fade;
};
