#pragma once

#include <QWidget>

class NyroStore;

// Placeholder until the tab is built.
class NyroMusicView : public QWidget {
    Q_OBJECT
public:
    explicit NyroMusicView(NyroStore *store, QWidget *parent = nullptr);

private:
    NyroStore *m_store;
};
