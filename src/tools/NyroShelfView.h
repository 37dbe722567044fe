#pragma once

#include <QWidget>

class NyroStore;

// Placeholder until the tab is built.
class NyroShelfView : public QWidget {
    Q_OBJECT
public:
    explicit NyroShelfView(NyroStore *store, QWidget *parent = nullptr);

private:
    NyroStore *m_store;
};
