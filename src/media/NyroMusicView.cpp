#include "media/NyroMusicView.h"

NyroMusicView::NyroMusicView(NyroStore *store, QWidget *parent) : QWidget(parent), m_store(store) {}
