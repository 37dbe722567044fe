#pragma once

#include <QWidget>

class NyroStore;

// Placeholder root view until the panel's views land.
class NyroRootView : public QWidget {
    Q_OBJECT
public:
    explicit NyroRootView(NyroStore *store, QWidget *parent = nullptr);

private:
    NyroStore *m_store;
};
